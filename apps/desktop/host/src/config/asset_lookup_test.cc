/*
 * Exercises path normalisation, the fallback chain, decompression and the error texts against
 * small tables holding real brotli streams. The helper class owns the streams, paths and types,
 * while the entries it passes to a table only view them, so it must outlive the tables made from
 * it. The fixture's table contains "/index.html", which catches unknown routes; the error test
 * leaves that file out so that lookups can fail.
 */
#include "config/asset_lookup.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>

namespace velmora {
namespace {

// A small table in the shape the build makes: brotli streams, shared contents stored once.
class AssetTable {
 public:
  void add(const std::string& path, const std::string& contents, const std::string& content_type) {
    // The buffer starts at the largest size the encoder may need and is cut to the real length
    // once that is known.
    auto& stream = streams_.emplace_back(BrotliEncoderMaxCompressedSize(contents.size()) + 16, 0);
    std::size_t size = stream.size();
    // `size` goes in as the room available and comes back as the number of bytes written.
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, contents.size(),
                          reinterpret_cast<const std::uint8_t*>(contents.data()), &size, stream.data());
    // This must come before the entry is made, because the entry's span takes its length from the
    // vector at that moment.
    stream.resize(size);
    paths_.push_back(path);
    types_.push_back(content_type);
    // The entry views the strings just stored in the deques, not the arguments, which may be gone
    // after the call.
    files_.push_back(EmbeddedFile{paths_.back(), stream, contents.size(), types_.back()});
  }
  // Points `path` at the stream of `existing` (identical contents stored once).
  void alias(const std::string& path, const std::string& existing) {
    for (const auto& f : files_) {
      if (f.path == existing) {
        paths_.push_back(path);
        files_.push_back(EmbeddedFile{paths_.back(), f.brotli, f.raw_size, f.content_type});
      }
    }
  }
  // The table gets a copy of the entries, so a later change through files() shows only in a table
  // made afterwards. "/index.html" is listed with no inline-script hashes of its own.
  EmbeddedFileTable table(std::vector<std::string> hashes) const {
    return EmbeddedFileTable(files_, std::move(hashes), {{"/index.html", {}}});
  }
  std::vector<EmbeddedFile>& files() { return files_; }

 private:
  // Deques leave existing elements in place when they grow at the end. In a vector, growth would
  // move the strings, and views of short ones, whose characters can sit inside the string object,
  // would dangle.
  std::deque<std::vector<std::uint8_t>> streams_;
  std::deque<std::string> paths_, types_;
  std::vector<EmbeddedFile> files_;
};

constexpr const char* kPolicy = "default-src 'self'; script-src 'self'";
// A SHA-256 digest has 32 bytes, which base64 writes as 43 characters and one "=", so these have
// the length of real hashes.
const std::string kHashA = "'sha256-" + std::string(43, 'A') + "='";
const std::string kHashB = "'sha256-" + std::string(43, 'B') + "='";

class AssetLookupTest : public ::testing::Test {
 protected:
  AssetLookupTest() {
    assets_.add("/index.html", "<!doctype html><div id=root></div>", "text/html");
    assets_.add("/assets/index-Ab12_-x9.js", "console.log(1)", "text/javascript");
    assets_.add("/assets/a b.js", "space", "text/javascript");
    assets_.add("/about.html", "about", "text/html");
    assets_.add("/docs/index.html", "docs", "text/html");
    // The length is given because the contents hold a zero byte; without it the string would end
    // after "wOF2".
    assets_.add("/fonts/inter-latin-400-normal.woff2", std::string("wOF2\0\1", 6), "font/woff2");
    assets_.alias("/fonts/inter-latin-500-normal.woff2", "/fonts/inter-latin-400-normal.woff2");
    assets_.alias("/fonts/inter-latin-600-normal.woff2", "/fonts/inter-latin-400-normal.woff2");
    // Made last, since files added after this call would not be in the table.
    table_ = assets_.table({kHashA, kHashB});
  }

  // Declared before the table, and so destroyed after it, because the table's entries view this
  // object's storage.
  AssetTable assets_;
  EmbeddedFileTable table_;
};

TEST_F(AssetLookupTest, FollowsTheFallbackChain) {
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/index-Ab12_-x9.js", "/assets/index-Ab12_-x9.js"},
      {"/assets/index-Ab12_-x9.js/", "/assets/index-Ab12_-x9.js"},  // one trailing "/" is dropped
      {"/assets/a%20b.js", "/assets/a b.js"},                          // percent-decoded
      {"/about", "/about.html"},                                       // path + ".html"
      {"/docs", "/docs/index.html"},                                   // path + "/index.html"
      {"/docs/", "/docs/index.html"},
      {"/vault/insights/some-note", "/index.html"},  // any unknown route shows the document
      {"/assets/missing.js", "/index.html"},
      {"/../../etc/passwd", "/index.html"},  // keys are looked up exactly; nothing outside the table is reachable
  };
  for (const auto& [request, served] : cases) {
    const auto asset = serve_asset(table_, kPolicy, request);
    // An ASSERT rather than an EXPECT, so that the next line does not read the value of a failed
    // result.
    ASSERT_TRUE(asset.ok()) << request;
    EXPECT_EQ(asset->key, served) << request;
  }
}

TEST_F(AssetLookupTest, AnswersBytesTypeAndThePolicyOnlyForDocuments) {
  const auto document = serve_asset(table_, kPolicy, "/");
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(document->bytes, "<!doctype html><div id=root></div>");
  EXPECT_EQ(document->content_type, "text/html");
  // The document has no hashes of its own, so the two global ones follow 'self' in the order they
  // were given.
  EXPECT_EQ(document->content_security_policy,
            "default-src 'self'; script-src 'self' " + kHashA + " " + kHashB);

  const auto script = serve_asset(table_, kPolicy, "/assets/index-Ab12_-x9.js");
  ASSERT_TRUE(script.ok());
  EXPECT_EQ(script->bytes, "console.log(1)");
  EXPECT_EQ(script->content_type, "text/javascript");
  EXPECT_FALSE(script->content_security_policy);
}

TEST_F(AssetLookupTest, IdenticalFontsServeIdenticalBytes) {
  const auto w400 = serve_asset(table_, kPolicy, "/fonts/inter-latin-400-normal.woff2");
  const auto w500 = serve_asset(table_, kPolicy, "/fonts/inter-latin-500-normal.woff2");
  const auto w600 = serve_asset(table_, kPolicy, "/fonts/inter-latin-600-normal.woff2");
  ASSERT_TRUE(w400.ok() && w500.ok() && w600.ok());
  EXPECT_EQ(w400->bytes, std::string("wOF2\0\1", 6));
  EXPECT_EQ(w400->bytes, w500->bytes);
  EXPECT_EQ(w400->bytes, w600->bytes);
}

TEST(AssetLookupErrors, MissingDocumentAndDamagedStream) {
  AssetTable assets;
  assets.add("/app.js", "x", "text/javascript");
  const auto table = assets.table({});
  // None of the four keys exists, as the table holds just "/app.js". The message shows the path
  // without its outer slashes.
  const auto missing = serve_asset(table, kPolicy, "/some/route/");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "asset not found: some/route");
  // An empty path is replaced by "index.html" before the lookup, which is why the message names
  // that file.
  EXPECT_EQ(serve_asset(table, kPolicy, "").error(), "asset not found: index.html");

  // The contents are one byte, "x". Decompression yields 1 byte where 7 are recorded, and that
  // mismatch is reported as damage.
  assets.files()[0].raw_size = 7;  // the stream no longer matches its recorded size
  const auto damaged = serve_asset(assets.table({}), kPolicy, "/app.js");
  ASSERT_FALSE(damaged.ok());
  EXPECT_EQ(damaged.error(), "embedded file is damaged: /app.js");
}

TEST(AssetKey, NormalisesRequestPaths) {
  EXPECT_EQ(asset_key("/"), "/index.html");
  // No fallback takes place here: the key is just the normalised path, whether or not such a file
  // exists.
  EXPECT_EQ(asset_key("/fonts/"), "/fonts");
  // Each escape gives one byte, and the three bytes together form a single UTF-8 character.
  EXPECT_EQ(asset_key("/%E2%9C%93.js"), "/\xE2\x9C\x93.js");
  EXPECT_EQ(asset_key("/100%"), "/100%");      // a malformed escape stays
  EXPECT_EQ(asset_key("/%zz.js"), "/%zz.js");
}

}  // namespace
}  // namespace velmora
