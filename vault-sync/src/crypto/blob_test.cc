/*
 * Checks the sealing and opening of stored objects against independently made fixtures, hand-built
 * objects and damaged copies. Most tests seal a plaintext with `seal`, then compare what
 * `decrypt_blob` gives back, or the failure text that `crypto_text` takes out; the later ones put
 * the streaming and capped openings through the same kinds of object. Fixture objects open under
 * `fixture_key`, while a test that seals its own keeps one key for sealing and opening. Several
 * tests edit bytes in place and so rely on the stored layout: version at byte 0, nonce from byte
 * 1, ciphertext and tag from byte 25.
 */
#include "crypto/blob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "crypto/gzip.h"
#include "crypto/random.h"
#include "crypto/testdata/fixtures.h"
#include "crypto/xchacha20poly1305.h"

namespace vault_sync {
namespace {

using testdata::read_fixture;

// Must match the library's text byte for byte, dash included. It lives at namespace scope, so the
// `c_str()` pointers kept in a case table below stay valid.
const std::string kCorrupted = "decryption failed \u2014 data corrupted or wrong key";

MasterKey fixture_key() {
  const auto bytes = testdata::fixture_master_key();
  return MasterKey(std::span<const std::uint8_t, 32>(bytes.data(), 32));
}

// Each call gives a different key, so a test has to hold on to the one it sealed with; a second
// call serves as a wrong key.
MasterKey random_key() {
  std::array<std::uint8_t, 32> bytes;
  fill_random(bytes);
  return MasterKey(bytes);
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed sealing is
// recorded and gives an empty vector, so a caller that indexes the result must allow for that.
std::vector<std::uint8_t> seal(const MasterKey& key, std::span<const std::uint8_t> plain) {
  auto object = encrypt_blob(key, plain);
  EXPECT_TRUE(object.ok());
  return object.ok() ? std::move(object).value() : std::vector<std::uint8_t>{};
}

// A result that opened gives "<opened>", which equals no failure text, so the caller's comparison
// fails readably instead of asking a successful result for its error.
std::string crypto_text(const Result<std::vector<std::uint8_t>>& result) {
  if (result.ok()) return "<opened>";
  EXPECT_EQ(result.error().kind(), SyncError::Crypto);
  return result.error().detail();
}

// Objects sealed by an independent implementation of the format, one per form.
TEST(Blob, OpensIndependentlySealedObjects) {
  const auto key = fixture_key();
  const struct {
    const char* object;
    const char* plain;
  } fixtures[] = {{"object-v1.bin", "plain-short.txt"},
                  {"object-v2.bin", "plain-long.txt"},
                  {"object-legacy.bin", "plain-short.txt"}};
  for (const auto& f : fixtures) {
    auto plain = decrypt_blob(key, read_fixture(f.object));
    ASSERT_TRUE(plain.ok()) << f.object << ": " << plain.error().display();
    EXPECT_EQ(*plain, read_fixture(f.plain)) << f.object;
  }
}

// And the independent implementation opens what we seal, both versions.
TEST(Blob, IndependentImplementationOpensOurObjects) {
  const auto key = fixture_key();
  testdata::ScratchFolder scratch;
  for (const char* plain_name : {"plain-short.txt", "plain-long.txt"}) {
    const auto plain = read_fixture(plain_name);
    const auto object = seal(key, plain);
    const auto object_file = scratch.path() / "object.bin";
    const auto plain_file = scratch.path() / "plain.out";
    testdata::write_text(object_file, std::string(object.begin(), object.end()));
    const std::string command = "python3 " + testdata::fixture_path("make_fixtures.py").string() +
                                " --open-object 101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f " +
                                object_file.string() + " > " + plain_file.string();
    // Stops here when the script fails, since the redirected output would then be missing or
    // incomplete and the comparison below would say nothing useful.
    ASSERT_EQ(std::system(command.c_str()), 0) << plain_name << ": python3 could not open our object";
    const std::string opened = testdata::read_text(plain_file);
    EXPECT_EQ(std::vector<std::uint8_t>(opened.begin(), opened.end()), plain) << plain_name;
  }
}

// The sizes 256 and 257 straddle kBlobCompressionThreshold: 256 bytes stay version 1 and give an
// object of 256 + 41 = 297 bytes, while 257 bytes become version 2. The size is checked for
// version 1 alone, because a gzip payload's length depends on the data.
TEST(Blob, ObjectLayoutAndCompressionThreshold) {
  const auto key = random_key();
  const struct {
    std::size_t size;
    std::uint8_t version;
  } cases[] = {{0, 1}, {1, 1}, {256, 1}, {257, 2}, {4096, 2}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> plain(c.size, 'a');
    const auto object = seal(key, plain);
    ASSERT_FALSE(object.empty());
    EXPECT_EQ(object[0], c.version) << c.size;
    if (c.version == 1) {
      EXPECT_EQ(object.size(), c.size + 41) << c.size;
    }
    auto back = decrypt_blob(key, object);
    ASSERT_TRUE(back.ok()) << c.size;
    EXPECT_EQ(*back, plain) << c.size;
  }
}

TEST(Blob, IncompressibleLargePlaintextIsStillCompressed) {
  const auto key = random_key();
  std::vector<std::uint8_t> plain(1000);
  fill_random(plain);
  const auto object = seal(key, plain);
  EXPECT_EQ(object[0], 2);
  // Random bytes do not shrink, and the gzip header and trailer add 18 bytes, so the object
  // outgrows the 1041 bytes that a version-1 object of this plaintext would take.
  EXPECT_GT(object.size(), plain.size() + 41);
  auto back = decrypt_blob(key, object);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, plain);
}

// The payload of a version-2 object is a gzip stream with the fixed header; version-1 payloads are the plaintext.
TEST(Blob, PayloadIsTheGzipStreamForVersionTwo) {
  const auto key = random_key();
  const auto plain = read_fixture("plain-long.txt");
  auto object = seal(key, plain);
  object[0] = 1;  // the version byte is not authenticated: the payload opens as it is
  auto payload = decrypt_blob(key, object);
  ASSERT_TRUE(payload.ok());
  // These are the header fields `gzip_append` fixes: no flags, time 0 and operating system 255
  // (the closing 0xff), so neither the clock nor the platform shows in the payload.
  const std::vector<std::uint8_t> header = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff};
  EXPECT_EQ(std::vector(payload->begin(), payload->begin() + 10), header);
}

TEST(Blob, SamePlaintextSealsDifferently) {
  const auto key = random_key();
  const auto plain = testdata::bytes_of("same bytes");
  const auto a = seal(key, plain), b = seal(key, plain);
  EXPECT_NE(a, b);
  EXPECT_EQ(*decrypt_blob(key, a), plain);
  EXPECT_EQ(*decrypt_blob(key, b), plain);
}

// Pairs each minimum length with the size just below it: 40 bytes are too few for a versioned
// object and 39 for the older form, whereas 41 and 40 are long enough to reach the tag check,
// which the zero bytes then fail. A single byte is refused whatever its value.
TEST(Blob, ShortObjectsAreRefusedBeforeDecryption) {
  const auto key = random_key();
  const struct {
    std::size_t size;
    std::uint8_t first;
    const char* text;
  } cases[] = {
      {0, 0, "ciphertext too short"},   {1, 1, "ciphertext too short"},  {1, 9, "ciphertext too short"},
      {40, 1, "ciphertext too short"},  {40, 2, "ciphertext too short"}, {39, 7, "ciphertext too short"},
      {40, 7, kCorrupted.c_str()},      {41, 1, kCorrupted.c_str()},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> object(c.size, 0);
    if (c.size > 0) object[0] = c.first;
    EXPECT_EQ(crypto_text(decrypt_blob(key, object)), c.text) << c.size << " bytes, first " << int(c.first);
  }
}

TEST(Blob, EmptyLegacyObjectOpensToNothing) {
  const auto key = random_key();
  std::array<std::uint8_t, 24> nonce;
  // The first nonce byte must be neither 1 nor 2, or the object would be read as versioned. The
  // object is built by hand because `encrypt_blob` never writes the older form.
  nonce.fill(0x33);
  std::vector<std::uint8_t> object(nonce.begin(), nonce.end());
  object.resize(40);  // nonce and the tag of an empty plaintext
  xchacha20poly1305_seal(key, nonce, {}, {}, std::span(object).subspan(24));
  auto plain = decrypt_blob(key, object);
  ASSERT_TRUE(plain.ok());
  EXPECT_TRUE(plain->empty());
}

// Starts at byte 1 because byte 0 is not authenticated and changing it selects another form.
// Nonce, ciphertext and tag are all covered. For the version-2 object, getting the corruption text
// rather than a decompression one shows that the tag is checked before gzip decoding.
TEST(Blob, EveryChangedByteAfterTheVersionFails) {
  const auto key = fixture_key();
  for (const char* name : {"object-v1.bin", "object-v2.bin"}) {
    const auto object = read_fixture(name);
    for (std::size_t i = 1; i < object.size(); ++i) {
      auto tampered = object;
      tampered[i] ^= 0x80;
      EXPECT_EQ(crypto_text(decrypt_blob(key, tampered)), kCorrupted) << name << " byte " << i;
    }
  }
  EXPECT_EQ(crypto_text(decrypt_blob(random_key(), read_fixture("object-v1.bin"))), kCorrupted) << "other key";
}

TEST(Blob, VersionByteDecidesTheForm) {
  const auto key = fixture_key();
  // A version-1 object relabelled 2 authenticates, then its payload is no gzip stream.
  auto v1 = read_fixture("object-v1.bin");
  v1[0] = 2;
  EXPECT_EQ(crypto_text(decrypt_blob(key, v1)), "decompression failed: incorrect header check");
  // A version-2 object relabelled 1 gives the gzip stream itself.
  auto v2 = read_fixture("object-v2.bin");
  v2[0] = 1;
  auto gz = decrypt_blob(key, v2);
  ASSERT_TRUE(gz.ok());
  EXPECT_EQ(*gz, read_fixture("plain-long.gz"));
  // An older-form object whose nonce begins with 1 is read as versioned and does not authenticate.
  std::vector<std::uint8_t> legacy = read_fixture("object-legacy.bin");
  legacy[0] = 1;
  EXPECT_EQ(crypto_text(decrypt_blob(key, legacy)), kCorrupted);
  // Any other first byte is the older form, with no second attempt.
  auto unknown = read_fixture("object-v1.bin");
  // Read as the older form, the nonce starts one byte too early and the real nonce's last byte
  // counts as ciphertext, so the tag cannot verify.
  unknown[0] = 3;
  EXPECT_EQ(crypto_text(decrypt_blob(key, unknown)), kCorrupted);
}

TEST(Blob, PlaintextIsHandedOnInBoundedPiecesAfterTheTagVerifies) {
  const auto key = random_key();
  const std::vector<std::uint8_t> zeros(8 << 20, 0);  // a small object that expands a thousandfold
  const auto object = seal(key, zeros);
  ASSERT_LT(object.size(), 64u << 10);

  std::size_t total = 0, largest = 0, pieces = 0;
  const ByteSink count = [&](std::span<const std::uint8_t> piece) -> Result<void> {
    total += piece.size();
    largest = std::max(largest, piece.size());
    ++pieces;
    return {};
  };
  ASSERT_TRUE(decrypt_blob_into(key, object, count));
  EXPECT_EQ(total, zeros.size());
  EXPECT_LE(largest, kInflatePieceBytes);

  // The sink's own error ends the opening, unchanged.
  pieces = 0;
  // An I/O error differs in kind from the Crypto errors of the opening itself, so a sink error
  // that got rewrapped would show in the comparison.
  const SyncError full = SyncError::io(std::make_error_code(std::errc::no_space_on_device));
  auto stopped = decrypt_blob_into(key, object, [&](std::span<const std::uint8_t>) -> Result<void> {
    ++pieces;
    return full;
  });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), full);
  // One call means that the opening stops at the first refused piece, although 8 MiB of output
  // would need more.
  EXPECT_EQ(pieces, 1u);

  // Nothing reaches the sink from an object that does not authenticate.
  auto tampered = object;
  // The last byte belongs to the tag, so the ciphertext is intact and a sink fed before
  // verification would have received pieces.
  tampered.back() ^= 1;
  pieces = 0;
  EXPECT_FALSE(decrypt_blob_into(key, tampered, count));
  EXPECT_EQ(pieces, 0u);

  // A limit on what is held in memory.
  const SyncError too_large = SyncError::manifest("too large");
  // The limit is inclusive: 8388607 refuses these 8388608 bytes with the caller's own error, and
  // 8388608 lets them through.
  auto capped = decrypt_blob_at_most(key, object, (8 << 20) - 1, too_large);
  ASSERT_FALSE(capped);
  EXPECT_EQ(capped.error(), too_large);
  auto exact = decrypt_blob_at_most(key, object, 8 << 20, too_large);
  ASSERT_TRUE(exact);
  EXPECT_EQ(*exact, zeros);
}

TEST(Blob, DisplayTextCarriesCryptoPrefix) {
  const auto result = decrypt_blob(random_key(), std::vector<std::uint8_t>{});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().display(), "crypto: ciphertext too short");
}

// An object read in pieces (from a file) opens to what it opens to in memory, with the same failures, in every
// form: plain, compressed (over several reading pieces too), the older form, and broken ones.
TEST(Blob, AnObjectReadInPiecesOpensAsItDoesInMemory) {
  const auto key = random_key();
  // The extra 5 bytes keep the length off a multiple of the piece size, and random content keeps
  // the payload this long after gzip, so a short last piece follows several full ones.
  std::vector<std::uint8_t> incompressible(3 * kXChaChaStreamPieceBytes + 5);
  fill_random(incompressible);
  std::vector<std::vector<std::uint8_t>> objects = {
      seal(key, testdata::bytes_of("")),
      seal(key, testdata::bytes_of("a short plain note")),
      seal(key, std::vector<std::uint8_t>(300000, 'z')),
      seal(key, incompressible),
  };
  auto bad_gzip = seal(key, std::vector<std::uint8_t>(5000, 'y'));
  {
    // A compressed payload cut short inside: resealed so that it authenticates.
    auto opened = xchacha20poly1305_open(key, std::span<const std::uint8_t, 24>(bad_gzip.data() + 1, 24),
                                         std::span(bad_gzip).subspan(25), {});
    ASSERT_TRUE(opened);
    // Half of the gzip stream is resealed under the nonce already in the object, with byte 0 still
    // 2. The tag therefore verifies and the failure comes from the decoder, possibly after some
    // plaintext has reached the sink.
    opened->resize(opened->size() / 2);
    bad_gzip.resize(25 + opened->size() + kXChaChaTagSize);
    xchacha20poly1305_seal(key, std::span<const std::uint8_t, 24>(bad_gzip.data() + 1, 24), *opened, {},
                           std::span(bad_gzip).subspan(25));
  }
  objects.push_back(bad_gzip);
  // Index 3 is the incompressible object, so the list order above matters; its middle byte lies
  // well inside the ciphertext.
  auto tampered = objects[3];
  tampered[tampered.size() / 2] ^= 0x10;
  objects.push_back(tampered);
  // The last two objects are too short to open: a lone version byte, and 40 bytes beginning with
  // version 1, one fewer than the versioned minimum.
  objects.push_back({kBlobVersionGzip});
  objects.push_back(std::vector<std::uint8_t>(40, kBlobVersionPlain));
  const auto fixture = fixture_key();
  const std::vector<std::vector<std::uint8_t>> fixtures = {
      read_fixture("object-legacy.bin"), read_fixture("object-v1.bin"), read_fixture("object-v2.bin")};

  const auto open_both = [](const MasterKey& k, const std::vector<std::uint8_t>& object) {
    std::vector<std::uint8_t> whole, pieces;
    const auto whole_result = decrypt_blob_into(k, object, [&](std::span<const std::uint8_t> b) -> Result<void> {
      whole.insert(whole.end(), b.begin(), b.end());
      return {};
    });
    const auto piece_result = decrypt_stored_object_into(
        k, object.size(),
        [&](std::uint64_t offset, std::span<std::uint8_t> into) -> Result<void> {
          // Copies without a bounds check, so it relies on the opening asking for ranges within
          // the size it was given.
          std::copy_n(object.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
          return {};
        },
        [&](std::span<const std::uint8_t> b) -> Result<void> {
          pieces.insert(pieces.end(), b.begin(), b.end());
          return {};
        });
    EXPECT_EQ(whole_result.ok(), piece_result.ok()) << object.size();
    if (!whole_result.ok() && !piece_result.ok()) EXPECT_EQ(piece_result.error(), whole_result.error());
    // Plaintext is compared on success alone: after a failure the two ways may have handed on
    // different amounts before finding the damage.
    if (whole_result.ok()) EXPECT_EQ(pieces, whole) << object.size();
  };
  for (const auto& object : objects) open_both(key, object);
  for (const auto& object : fixtures) open_both(fixture, object);

  // A read that fails ends the opening with its error.
  const SyncError broken = SyncError::io(std::make_error_code(std::errc::io_error));
  // Just the size of `objects[1]` is used: 18 + 41 = 59 bytes, long enough that the opening has to
  // read instead of refusing the object as too short.
  auto unread = decrypt_stored_object_into(
      key, objects[1].size(), [&](std::uint64_t, std::span<std::uint8_t>) -> Result<void> { return broken; },
      [](std::span<const std::uint8_t>) -> Result<void> { return {}; });
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error(), broken);
}

}  // namespace
}  // namespace vault_sync
