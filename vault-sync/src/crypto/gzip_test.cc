/*
 * Checks the gzip functions against fixed bytes, against Python's gzip module in both directions,
 * and against damaged, concatenated and oversized streams. Streams made here come from the local
 * compress helper, which turns a failed compression into a test failure and an empty vector. Each
 * damaged stream goes both to gzip_decompress in one call and to GzipInflater byte by byte, and
 * the two must report the same text.
 */
#include "crypto/gzip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "crypto/random.h"
#include "crypto/testdata/fixtures.h"

namespace vault_sync {
namespace {

using testdata::read_fixture;

const std::vector<std::uint8_t> kHeader = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff};

// EXPECT rather than ASSERT, because ASSERT returns without a value and so fits only void
// functions; the empty vector lets the calling test go on to its own checks.
std::vector<std::uint8_t> compress(std::span<const std::uint8_t> data) {
  auto gz = gzip_compress(data);
  EXPECT_TRUE(gz.ok());
  return gz.ok() ? std::move(gz).value() : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> le32(std::uint32_t v) {
  // The casts keep the low eight bits of each shift: 100000 is 0x000186a0 and gives a0 86 01 00,
  // the byte order of the trailer's length.
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

TEST(Gzip, HeaderIsFixedAndTrailerHoldsSize) {
  for (std::size_t size : {0u, 1u, 257u, 100000u}) {
    std::vector<std::uint8_t> data(size);
    fill_random(data);
    const auto gz = compress(data);
    // Ten header bytes and eight trailer bytes are there even for empty input; the check also
    // keeps the iterator arithmetic below inside the vector.
    ASSERT_GE(gz.size(), 18u);
    EXPECT_EQ(std::vector(gz.begin(), gz.begin() + 10), kHeader) << size;
    EXPECT_EQ(std::vector(gz.end() - 4, gz.end()), le32(static_cast<std::uint32_t>(size))) << size;
    auto back = gzip_decompress(gz);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->value_or(std::vector<std::uint8_t>{}), data);
  }
}

TEST(Gzip, LargeCompressibleInputRoundTrips) {
  std::vector<std::uint8_t> data(5 << 20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>("velmora\n"[i % 8]);
  const auto gz = compress(data);
  EXPECT_LT(gz.size(), data.size() / 100);
  auto back = gzip_decompress(gz);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->value_or(std::vector<std::uint8_t>{}), data);
}

// Python's gzip module wrote the fixture: we read theirs.
TEST(Gzip, ReadsPythonsStream) {
  auto back = gzip_decompress(read_fixture("plain-long.gz"));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->value_or(std::vector<std::uint8_t>{}), read_fixture("plain-long.txt"));
}

// And Python reads ours.
TEST(Gzip, PythonReadsOurStream) {
  const auto plain = read_fixture("plain-long.txt");
  const auto gz = compress(plain);
  const auto dir = std::filesystem::temp_directory_path() / ("velmora-gzip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before python3 opens it.
    std::ofstream(dir / "ours.gz", std::ios::binary).write(reinterpret_cast<const char*>(gz.data()), gz.size());
  }
  // The single quotes pass the Python program through the shell whole, double quotes included; the
  // input path arrives as sys.argv[1] and the shell redirects the output to theirs.txt.
  const std::string command = "python3 -c 'import gzip,sys; sys.stdout.buffer.write(gzip.decompress("
                              "open(sys.argv[1],\"rb\").read()))' " + (dir / "ours.gz").string() + " > " +
                              (dir / "theirs.txt").string();
  ASSERT_EQ(std::system(command.c_str()), 0) << "python3 is needed for this interoperability check";
  std::ifstream in(dir / "theirs.txt", std::ios::binary);
  const std::vector<std::uint8_t> theirs{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove_all(dir);
  EXPECT_EQ(theirs, plain);
}

TEST(Gzip, BrokenStreamsFailWithDecoderText) {
  const auto plain = read_fixture("plain-long.txt");
  const auto good = compress(plain);
  auto with = [&](auto change) {
    auto bytes = good;
    change(bytes);
    return bytes;
  };
  // The trailer is four CRC-32 bytes, then four length bytes. Cutting five bytes leaves three of
  // the CRC; size() - 8 is the CRC's first byte, and size() - 1 the length's highest, where
  // flipping bit 0 changes the stated length by 2^24. That case leaves the CRC right, so the
  // length check is the one that fails.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> stream;
    const char* text;
  } cases[] = {
      {"empty", {}, "unexpected end of gzip stream"},
      {"not gzip", testdata::bytes_of("plain text, not gzip"), "incorrect header check"},
      {"truncated", std::vector(good.begin(), good.end() - 5), "unexpected end of gzip stream"},
      {"header only", std::vector(good.begin(), good.begin() + 10), "unexpected end of gzip stream"},
      {"wrong crc", with([](auto& b) { b[b.size() - 8] ^= 0xff; }), "incorrect data check"},
      {"wrong size", with([](auto& b) { b[b.size() - 1] ^= 0x01; }), "incorrect length check"},
      {"bad method", with([](auto& b) { b[2] = 0x07; }), "unknown compression method"},
  };
  for (const auto& c : cases) {
    auto result = gzip_decompress(c.stream);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), c.text) << c.name;
    // The same text when the stream arrives a byte at a time.
    GzipInflater inflater;
    std::optional<std::string> failure;
    for (const std::uint8_t byte : c.stream) {
      auto fed = inflater.feed(std::span(&byte, 1), [](std::span<const std::uint8_t>) { return true; });
      if (!fed) {
        failure = fed.error();
        break;
      }
    }
    // A feed that merely lacks more input succeeds, so truncation shows only once the input has
    // run out. The empty stream, which never enters the loop, gets its text here too.
    if (!failure && !inflater.ended()) failure = "unexpected end of gzip stream";
    EXPECT_EQ(failure, std::optional<std::string>(c.text)) << c.name << ", fed in pieces";
  }
}

TEST(Gzip, AStreamFedInPiecesInflatesAsAWhole) {
  std::vector<std::uint8_t> data(300000);
  // The other 250000 bytes stay zero. At 300000 bytes the content needs at least five pieces of
  // 65536.
  fill_random(std::span(data).first(50000));
  auto gz = compress(data);
  gz.insert(gz.end(), {1, 2, 3});  // after the member: ignored
  // With one-byte pieces the three extra bytes arrive in feeds of their own after the member has
  // ended, and these must succeed too; gz.size() gives everything in a single feed.
  for (const std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(4096), gz.size()}) {
    GzipInflater inflater;
    std::vector<std::uint8_t> out;
    std::size_t largest = 0;
    for (std::size_t at = 0; at < gz.size(); at += piece) {
      auto fed = inflater.feed(std::span(gz).subspan(at, std::min(piece, gz.size() - at)),
                               [&](std::span<const std::uint8_t> bytes) {
                                 largest = std::max(largest, bytes.size());
                                 out.insert(out.end(), bytes.begin(), bytes.end());
                                 return true;
                               });
      ASSERT_TRUE(fed) << fed.error();
      ASSERT_TRUE(*fed);
    }
    EXPECT_TRUE(inflater.ended()) << piece;
    EXPECT_EQ(out, data) << piece;
    EXPECT_LE(largest, kInflatePieceBytes);
  }
}

TEST(Gzip, BytesAfterTheFirstMemberAreIgnored) {
  const auto plain = testdata::bytes_of("first member");
  auto gz = compress(plain);
  const auto second = compress(testdata::bytes_of("second member"));
  gz.insert(gz.end(), second.begin(), second.end());
  auto back = gzip_decompress(gz);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->value_or(std::vector<std::uint8_t>{}), plain);
}

// Content up to the limit comes back whole; one byte more gives none. A trailer that misstates the length (here
// a second member's) only costs a growth of the buffer.
TEST(Gzip, DecompressionStopsPastItsLimit) {
  std::vector<std::uint8_t> data(300000);
  fill_random(std::span(data).first(1000));
  const auto gz = compress(data);
  // Subtracting 1 from an unsigned 0 wraps to the largest std::size_t, which is the default limit.
  for (const std::size_t limit : {data.size(), data.size() + 1, std::size_t(0) - 1}) {
    auto back = gzip_decompress(gz, limit);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->value_or(std::vector<std::uint8_t>{}), data) << limit;
  }
  // Going over the limit is no failure: the Result is ok and the optional inside it is empty.
  for (const std::size_t limit : {data.size() - 1, std::size_t(0), std::size_t(70000)}) {
    auto back = gzip_decompress(gz, limit);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_FALSE(back->has_value()) << limit;
  }
  // The last four bytes now state 5, the length of "short", for 300000 bytes of content.
  auto misstated = gz;
  const auto small = compress(testdata::bytes_of("short"));
  misstated.insert(misstated.end(), small.begin(), small.end());
  auto back = gzip_decompress(misstated);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->value_or(std::vector<std::uint8_t>{}), data);
}

}  // namespace
}  // namespace vault_sync
