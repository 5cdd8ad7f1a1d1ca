/*
 * Tests the signing code from its parts up to whole headers: encoding, hashes, timestamps, the
 * canonical text and at last complete Authorization values. The inputs are fixed except for one
 * reading of the clock, so a failure in an early test points to the stage behind a wrong signature
 * in the last one.
 */
#include "store/sigv4.h"

#include <gtest/gtest.h>

#include <string>

namespace vault_sync {
namespace {

// The encoder works on bytes and knows neither UTF-8 nor existing escapes: a lone 0xFF is
// accepted, and the percent sign of "%41" becomes "%25". A slash is encoded as well, which is why
// paths go through `canonical_uri`.
TEST(UriEncode, KeepsOnlyTheUnreservedSet) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"sha256:ab", "sha256%3Aab"}, {"a b", "a%20b"},      {"\xC3\xA9", "%C3%A9"},
      {"~-._", "~-._"},             {"a/b", "a%2Fb"},      {"a+b=c%41", "a%2Bb%3Dc%2541"},
      {"\xFF", "%FF"},              {"AZaz09", "AZaz09"},  {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(uri_encode(c.in), c.out) << c.in;
}

// Doubled slashes and dot segments must come out as they went in, because S3 keys are plain text
// and tidying the path would name a different object.
TEST(CanonicalUri, EncodesEachSegmentAndKeepsEverySlash) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"/bkt/content/sha256:ab", "/bkt/content/sha256%3Aab"},
      {"/bkt/", "/bkt/"},
      {"/bkt//x", "/bkt//x"},
      {"/bkt/a+b", "/bkt/a%2Bb"},
      {"/bkt/./../x", "/bkt/./../x"},
      {"/bkt/%41", "/bkt/%2541"},
  };
  for (const auto& c : cases) EXPECT_EQ(canonical_uri(c.in), c.out) << c.in;
}

TEST(Hashes, AreLowerCaseHexAndLongKeysAreHashedFirst) {
  // Ties the constant in the header to what the hash function really returns for empty input.
  EXPECT_EQ(sha256_hex(std::string_view("")), kEmptyPayloadHash);
  // RFC 4231 test case 6: a 131-byte key.
  const std::string long_key(131, '\xAA');
  // 131 bytes exceed SHA-256's 64-byte block, so the key is replaced by its hash before use.
  EXPECT_EQ(signature_hex(hmac_sha256(long_key, "Test Using Larger Than Block-Size Key - Hash Key First")),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  // RFC 4231 test case 2: a short key used as it is.
  EXPECT_EQ(signature_hex(hmac_sha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(AmzTimestamps, BothFormsComeFromOneInstant) {
  using namespace std::chrono;
  // 2026-12-16T23:59:59Z and the second after it.
  const system_clock::time_point last_second{seconds{1797465599}};
  auto t = amz_timestamps_at(last_second);
  EXPECT_EQ(t.date_stamp, "20261216");
  EXPECT_EQ(t.amz_date, "20261216T235959Z");
  // One second later both forms must move to the next day together; a scope date that lagged
  // behind `amz_date` would make the signature invalid.
  t = amz_timestamps_at(last_second + seconds{1});
  EXPECT_EQ(t.date_stamp, "20261217");
  EXPECT_EQ(t.amz_date, "20261217T000000Z");
  // The real clock allows just checks of shape: the first eight characters are the date, and eight
  // digits, "T", six digits and "Z" make 16.
  t = amz_timestamps();
  EXPECT_EQ(t.amz_date.substr(0, 8), t.date_stamp);
  EXPECT_EQ(t.amz_date.size(), 16u);
}

TEST(CanonicalRequest, GetHasAnEmptyQueryLineAndThreeSignedHeaders) {
  SigningInput in{.host = "h.example",
                  .access_key_id = "AK",
                  .secret_key = "SK",
                  .method = "GET",
                  .canonical_uri = "/bkt/k",
                  .canonical_query = "",
                  .payload_hash = kEmptyPayloadHash,
                  .amz_date = "20261216T000000Z",
                  .date_stamp = "20261216",
                  .content_type = std::nullopt};
  // The first blank line is the empty query, the second closes the header block. The payload hash
  // appears twice, as a header value and as the last line.
  EXPECT_EQ(canonical_request(in),
            "GET\n/bkt/k\n\nhost:h.example\nx-amz-content-sha256:" + std::string(kEmptyPayloadHash) +
                "\nx-amz-date:20261216T000000Z\n\nhost;x-amz-content-sha256;x-amz-date\n" +
                std::string(kEmptyPayloadHash));
  // The comma and blank that end the searched text make sure the list stops after x-amz-date.
  in.content_type = "application/octet-stream";
  EXPECT_NE(sign_request(in).find("SignedHeaders=content-type;host;x-amz-content-sha256;x-amz-date, "),
            std::string::npos);
}

// Expected values printed by botocore's signer (tests/support/sigv4_reference.py) for the same requests.
TEST(SignRequest, MatchesAnIndependentSigner) {
  // The slash and the plus sign must enter the key as they are, since a secret is never
  // URI-encoded.
  const std::string_view example_secret = "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";
  // With the "AWS4" prefix the first HMAC key has 74 bytes, more than the 64-byte block, so this
  // secret takes the path where the key is hashed first.
  const std::string long_secret(70, 's');
  // SigningInput holds only views, so computed texts need named variables; temporaries inside the
  // table would be gone before the loop signs them.
  const std::string put_hash = sha256_hex(std::string_view("hello"));
  const std::string content_uri = canonical_uri("/bkt/content/sha256:ab");
  // The query is signed as given, so it must already be canonical: names in sorted order and
  // values encoded. The token "a/b+c=" becomes "a%2Fb%2Bc%3D".
  const std::string list_query = "continuation-token=" + uri_encode("a/b+c=") + "&list-type=2";
  // The blank and the two bytes of the accented letter give a path ending in "a%20b%C3%A9.md".
  const std::string loopback_uri = canonical_uri("/velmora-test/notes/a b\xC3\xA9.md");
  const struct {
    const char* name;
    // The cases fill this by position, so their order depends on the order of the fields in
    // SigningInput.
    SigningInput input;
    std::string expected;
  } cases[] = {
      {"get content key",
       {"acct0123.r2.cloudflarestorage.com", "AKIDEXAMPLE", example_secret, "GET",
        content_uri, "", kEmptyPayloadHash, "20261216T235959Z", "20261216",
        std::nullopt},
       "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20261216/auto/s3/aws4_request, "
       "SignedHeaders=host;x-amz-content-sha256;x-amz-date, "
       "Signature=de7830961082be3b1fcda664782ff8c831b1553d0f2ea133e0496cf71071d8c8"},
      {"put with content type",
       {"acct0123.r2.cloudflarestorage.com", "AKIDEXAMPLE", example_secret, "PUT", "/bkt/manifests/m3", "",
        put_hash, "20261216T235959Z", "20261216", "application/octet-stream"},
       "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20261216/auto/s3/aws4_request, "
       "SignedHeaders=content-type;host;x-amz-content-sha256;x-amz-date, "
       "Signature=a46579213706220d6de60ea102b512232e7e734e907a916c8a301ebfbf649dd8"},
      {"list second page",
       {"acct0123.r2.cloudflarestorage.com", "AKIDEXAMPLE", example_secret, "GET", "/bkt/",
        list_query, kEmptyPayloadHash, "20261216T235959Z",
        "20261216", std::nullopt},
       "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20261216/auto/s3/aws4_request, "
       "SignedHeaders=host;x-amz-content-sha256;x-amz-date, "
       "Signature=b1db67f3f4517ded912516aec92518eae49937038694cf36505ff3aa247659dd"},
      {"head on loopback port with blank and utf-8",
       {"127.0.0.1:9000", "test", "secret", "HEAD", loopback_uri, "",
        kEmptyPayloadHash, "20261216T235959Z", "20261216", std::nullopt},
       "AWS4-HMAC-SHA256 Credential=test/20261216/auto/s3/aws4_request, "
       "SignedHeaders=host;x-amz-content-sha256;x-amz-date, "
       "Signature=675b8fd5cbe67cd97917612d03e40a2e514bad1de335649f9c02fc955c99aa39"},
      {"delete with a secret longer than 60 bytes",
       {"acct0123.r2.cloudflarestorage.com", "AKID", long_secret, "DELETE", "/bkt/x", "", kEmptyPayloadHash,
        "20261216T235959Z", "20261216", std::nullopt},
       "AWS4-HMAC-SHA256 Credential=AKID/20261216/auto/s3/aws4_request, "
       "SignedHeaders=host;x-amz-content-sha256;x-amz-date, "
       "Signature=b19a7fcd28881f31f455718ef65ecf7d09c0bba178a0c596002bfd33efa80a23"},
  };
  for (const auto& c : cases) EXPECT_EQ(sign_request(c.input), c.expected) << c.name;
}

}  // namespace
}  // namespace vault_sync
