#!/usr/bin/env python3
"""Writes the key-file and stored-object fixtures of the crypto tests, computed without the library under test.

Key derivation runs the Debian `argon2` command-line tool; XChaCha20-Poly1305 is written out below in plain Python
from its definition (HChaCha20 subkey, ChaCha20 with a 12-byte nonce of four zero bytes and nonce bytes 16..23,
Poly1305 over the padded ciphertext and the lengths); gzip is Python's own module. Inputs are fixed, so running the
script again reproduces the files byte for byte.  Usage: python3 make_fixtures.py (from any folder).

The tests also use it the other way round, to open objects that the library sealed:
    python3 make_fixtures.py --open-object KEY_HEX OBJECT_FILE   (writes the plaintext to standard output)
"""
import base64
import gzip
import io
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
MASK32 = 0xFFFFFFFF


def rotl(v, n):
    return ((v << n) & MASK32) | (v >> (32 - n))


def quarter(s, a, b, c, d):
    s[a] = (s[a] + s[b]) & MASK32; s[d] = rotl(s[d] ^ s[a], 16)
    s[c] = (s[c] + s[d]) & MASK32; s[b] = rotl(s[b] ^ s[c], 12)
    s[a] = (s[a] + s[b]) & MASK32; s[d] = rotl(s[d] ^ s[a], 8)
    s[c] = (s[c] + s[d]) & MASK32; s[b] = rotl(s[b] ^ s[c], 7)


def rounds(s):
    for _ in range(10):
        quarter(s, 0, 4, 8, 12); quarter(s, 1, 5, 9, 13); quarter(s, 2, 6, 10, 14); quarter(s, 3, 7, 11, 15)
        quarter(s, 0, 5, 10, 15); quarter(s, 1, 6, 11, 12); quarter(s, 2, 7, 8, 13); quarter(s, 3, 4, 9, 14)


CONSTANTS = [0x61707865, 0x3320646E, 0x79622D32, 0x6B206574]


def hchacha20(key, nonce16):
    s = CONSTANTS + list(struct.unpack('<8I', key)) + list(struct.unpack('<4I', nonce16))
    rounds(s)
    return struct.pack('<8I', *(s[0:4] + s[12:16]))


def chacha20_block(key, counter, nonce12):
    init = CONSTANTS + list(struct.unpack('<8I', key)) + [counter] + list(struct.unpack('<3I', nonce12))
    s = list(init)
    rounds(s)
    return struct.pack('<16I', *[(x + y) & MASK32 for x, y in zip(s, init)])


def chacha20_xor(key, counter, nonce12, data):
    out = bytearray()
    for i in range(0, len(data), 64):
        block = chacha20_block(key, counter + i // 64, nonce12)
        out += bytes(a ^ b for a, b in zip(data[i:i + 64], block))
    return bytes(out)


def poly1305(key, msg):
    r = int.from_bytes(key[:16], 'little') & 0x0FFFFFFC0FFFFFFC0FFFFFFC0FFFFFFF
    s = int.from_bytes(key[16:], 'little')
    p = (1 << 130) - 5
    acc = 0
    for i in range(0, len(msg), 16):
        chunk = msg[i:i + 16]
        acc = (acc + int.from_bytes(chunk + b'\x01', 'little')) * r % p
    return ((acc + s) & ((1 << 128) - 1)).to_bytes(16, 'little')


def pad16(b):
    return b'\x00' * (-len(b) % 16)


def xchacha20poly1305_seal(key, nonce24, plaintext, aad=b''):
    subkey = hchacha20(key, nonce24[:16])
    nonce12 = b'\x00' * 4 + nonce24[16:]
    otk = chacha20_block(subkey, 0, nonce12)[:32]
    ct = chacha20_xor(subkey, 1, nonce12, plaintext)
    mac_data = aad + pad16(aad) + ct + pad16(ct) + struct.pack('<QQ', len(aad), len(ct))
    return ct + poly1305(otk, mac_data)


def xchacha20poly1305_open(key, nonce24, sealed, aad=b''):
    if len(sealed) < 16:
        raise ValueError('shorter than the tag')
    subkey = hchacha20(key, nonce24[:16])
    nonce12 = b'\x00' * 4 + nonce24[16:]
    ct = sealed[:-16]
    otk = chacha20_block(subkey, 0, nonce12)[:32]
    mac_data = aad + pad16(aad) + ct + pad16(ct) + struct.pack('<QQ', len(aad), len(ct))
    if poly1305(otk, mac_data) != sealed[-16:]:
        raise ValueError('tag does not verify')
    return chacha20_xor(subkey, 1, nonce12, ct)


def open_object(key, data):
    """The plaintext of a stored object in either form."""
    if len(data) > 1 and data[0] in (1, 2):
        payload = xchacha20poly1305_open(key, data[1:25], data[25:])
        return gzip.decompress(payload) if data[0] == 2 else payload
    return xchacha20poly1305_open(key, data[:24], data[24:])


def self_check():
    # XChaCha20-Poly1305 test vector of the IRTF draft (section A.3.1).
    pt = (b"Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, "
          b"sunscreen would be it.")
    sealed = xchacha20poly1305_seal(bytes(range(0x80, 0xA0)), bytes(range(0x40, 0x58)), pt,
                                    bytes.fromhex('50515253c0c1c2c3c4c5c6c7'))
    assert sealed[-16:].hex() == 'c0875924c1c7987947deafd8780acf49', sealed[-16:].hex()
    assert sealed[:8].hex() == 'bd6d179d3e83d43b', sealed[:8].hex()


def argon2id(passphrase, salt):
    assert len(salt) == 32 and salt.isascii() and passphrase
    out = subprocess.run(['argon2', salt.decode(), '-id', '-t', '3', '-k', '65536', '-p', '4', '-l', '32', '-r'],
                         input=passphrase, capture_output=True, check=True).stdout
    return bytes.fromhex(out.decode().strip())


def gzip_level6(data):
    # GzipFile writes the operating-system byte 255 and, with mtime 0, a zero time; gzip.compress(mtime=0) would
    # take zlib's own wrapper and write this machine's code instead.
    buf = io.BytesIO()
    with gzip.GzipFile(fileobj=buf, mode='wb', compresslevel=6, mtime=0) as f:
        f.write(data)
    return buf.getvalue()


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def main():
    self_check()

    # sync.key: a master key wrapped under a passphrase with non-ASCII characters.
    passphrase = 'Grüße, Velmora ☃ 2026'.encode()
    salt = b'velmora-fixture-salt-0123456789a'
    wrap_nonce = bytes(range(0xA0, 0xB8))
    master_key = bytes(range(0x10, 0x30))
    wrapping_key = argon2id(passphrase, salt)
    sealed_key = xchacha20poly1305_seal(wrapping_key, wrap_nonce, master_key)
    write('sync.key', ('{\n  "argon2_salt": "%s",\n  "nonce": "%s",\n  "ciphertext": "%s"\n}'
                       % (salt.hex(), wrap_nonce.hex(), base64.b64encode(sealed_key).decode())).encode())
    write('wrapping-key.hex', wrapping_key.hex().encode())

    # A wrapped "master key" of 33 bytes: authenticates, wrong length.
    sealed_long = xchacha20poly1305_seal(wrapping_key, wrap_nonce, master_key + b'\x00')
    write('sync-33-bytes.key', ('{\n  "argon2_salt": "%s",\n  "nonce": "%s",\n  "ciphertext": "%s"\n}'
                                % (salt.hex(), wrap_nonce.hex(), base64.b64encode(sealed_long).decode())).encode())

    # Stored objects under the same master key.
    short = b'# Short note\n\nUnder the compression threshold.\n'
    long_text = ('---\nid: fixture\ntitle: "Long note"\n---\n\n' +
                 ''.join('Line %03d of a note long enough to be compressed before sealing.\n' % i
                         for i in range(12))).encode()
    assert len(short) <= 256 < len(long_text)
    write('plain-short.txt', short)
    write('plain-long.txt', long_text)
    nonce1 = bytes(range(0x01, 0x19))
    nonce2 = bytes(range(0x31, 0x49))
    legacy_nonce = bytes(range(0x61, 0x79))
    write('object-v1.bin', b'\x01' + nonce1 + xchacha20poly1305_seal(master_key, nonce1, short))
    gz = gzip_level6(long_text)
    assert gz[:10] == bytes.fromhex('1f8b08000000000000ff')
    write('plain-long.gz', gz)
    write('object-v2.bin', b'\x02' + nonce2 + xchacha20poly1305_seal(master_key, nonce2, gz))
    write('object-legacy.bin', legacy_nonce + xchacha20poly1305_seal(master_key, legacy_nonce, short))


if __name__ == '__main__':
    import sys
    if len(sys.argv) == 4 and sys.argv[1] == '--open-object':
        with open(sys.argv[3], 'rb') as f:
            sys.stdout.buffer.write(open_object(bytes.fromhex(sys.argv[2]), f.read()))
    else:
        main()
