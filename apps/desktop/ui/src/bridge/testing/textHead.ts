// How the host turns a file's bytes into text, for the test doubles: a head is never cut inside a UTF-8 sequence,
// and bytes that are not UTF-8 are told where they stand.

/** The length of `bytes` without a last UTF-8 sequence cut short. */
export function withoutCutSequence(bytes: Uint8Array): number {
  for (let back = 1; back <= 4 && back <= bytes.length; back++) {
    const byte = bytes[bytes.length - back];
    if ((byte & 0xc0) === 0x80) continue;
    const wanted = byte >= 0xf8 ? 1 : byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    return back < wanted ? bytes.length - back : bytes.length;
  }
  return bytes.length;
}

/** The length of the UTF-8 sequence at `i`, or 0 and the length of its ill-formed part. */
function sequenceLength(bytes: Uint8Array, i: number): [number, number] {
  const c = bytes[i];
  if (c < 0x80) return [1, 1];
  let need: number;
  let lo = 0x80;
  let hi = 0xbf;
  if (c >= 0xc2 && c <= 0xdf) need = 2;
  else if (c >= 0xe0 && c <= 0xef) {
    need = 3;
    if (c === 0xe0) lo = 0xa0;
    if (c === 0xed) hi = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    need = 4;
    if (c === 0xf0) lo = 0x90;
    if (c === 0xf4) hi = 0x8f;
  } else return [0, 1];
  for (let k = 1; k < need; k++) {
    if (i + k >= bytes.length) return [0, k];
    const b = bytes[i + k];
    if (b < (k === 1 ? lo : 0x80) || b > (k === 1 ? hi : 0xbf)) return [0, k];
  }
  return [need, need];
}

/** Where `bytes` (after a byte-order mark) stop being UTF-8, in the host's words; undefined when they do not. */
export function utf8Trouble(bytes: Uint8Array): string | undefined {
  const start = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  for (let i = start; i < bytes.length; ) {
    const [length, bad] = sequenceLength(bytes, i);
    if (length > 0) {
      i += length;
      continue;
    }
    const incomplete = i + bad >= bytes.length && bytes[i] >= 0xc2 && bytes[i] <= 0xf4;
    return incomplete ? `incomplete utf-8 byte sequence from index ${i - start}` : `invalid utf-8 sequence of ${bad} bytes from index ${i - start}`;
  }
  return undefined;
}
