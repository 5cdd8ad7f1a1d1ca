// Write→read round trips over random records: every writer's text reads back to an equal record.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include "records/manifest.h"
#include "records/pairing_records.h"
#include "records/sync_config.h"
#include "records/sync_state.h"
#include "records/utc_time.h"
#include "records/utf8.h"
#include "records/wrapped_key.h"

#include <cstdlib>

namespace vault_sync {
namespace {

// A fixed seed keeps the suite deterministic; RC_PARAMS set in the environment still wins.
const bool kSeeded = [] { return setenv("RC_PARAMS", "seed=20261216", 0) == 0; }();


// Valid UTF-8 text weighted towards the characters that need escaping: controls, quotes, backslashes, DEL and
// characters beyond ASCII (two, three and four bytes long).
rc::Gen<std::string> text() {
  // `oneOf` gives its five ranges equal weight, so about one character in five is a control. Upper
  // bounds of `inRange` are exclusive: the last range ends at 0x10FFFF. The gap from 0xD800 to
  // 0xDFFF leaves out the surrogates, which have no valid UTF-8 form.
  const auto code_point = rc::gen::oneOf(
      rc::gen::inRange<std::uint32_t>(0, 0x20), rc::gen::element<std::uint32_t>('"', '\\', '/', 0x7F),
      rc::gen::inRange<std::uint32_t>(0x20, 0x7F), rc::gen::inRange<std::uint32_t>(0x80, 0xD800),
      rc::gen::inRange<std::uint32_t>(0xE000, 0x110000));
  return rc::gen::map(rc::gen::container<std::vector<std::uint32_t>>(code_point), [](const auto& cps) {
    std::string s;
    for (const auto cp : cps) append_utf8(s, cp);
    return s;
  });
}

rc::Gen<UtcTime> utc_time() {
  const std::int64_t min = days_from_civil(kMinUtcYear, 1, 1) * 86400;
  // The last second of `kMaxUtcYear`: the first second of the year after it, less one.
  const std::int64_t max = days_from_civil(kMaxUtcYear + 1, 1, 1) * 86400 - 1;
  // One uniform draw would give a whole number of microseconds about once in a thousand tries, so
  // fractions with trailing zeros get generators of their own. For example, n = 7 becomes
  // 7,000,000 ns in the millisecond branch and 7,000 ns in the microsecond branch.
  const auto nanos = rc::gen::oneOf(rc::gen::just<std::uint32_t>(0),
                                    rc::gen::map(rc::gen::inRange<std::uint32_t>(0, 1000),
                                                 [](std::uint32_t n) { return n * 1'000'000; }),
                                    rc::gen::map(rc::gen::inRange<std::uint32_t>(0, 1'000'000),
                                                 [](std::uint32_t n) { return n * 1'000; }),
                                    rc::gen::inRange<std::uint32_t>(0, 1'000'000'000));
  // `max + 1` makes `max` itself reachable, as the upper bound is exclusive. The listed values
  // force both ends of the range and the two seconds on either side of the epoch, -1 and 0, where
  // rounding of negative seconds would go wrong.
  const auto seconds = rc::gen::oneOf(rc::gen::inRange<std::int64_t>(min, max + 1),
                                      rc::gen::elementOf(std::vector<std::int64_t>{min, max, -1, 0, 253402300799, 253402300800}),
                                      rc::gen::inRange<std::int64_t>(0, 4102444800));
  return rc::gen::apply([](std::int64_t s, std::uint32_t n) { return UtcTime{s, n}; }, seconds, nanos);
}

rc::Gen<ManifestEntry> manifest_entry() {
  return rc::gen::apply(
      [](std::string path, bool append, std::string hash, UtcTime modified, std::string device, std::uint32_t v) {
        // Path, hash and device are arbitrary texts, so the hash is hardly ever shaped like a
        // digest. The round trip therefore requires the reader to accept whatever string stands
        // there.
        return ManifestEntry{std::move(path), append ? Zone::AppendOnly : Zone::Mutable, std::move(hash), modified,
                             std::move(device), v};
      },
      text(), rc::gen::arbitrary<bool>(), text(), utc_time(), text(), rc::gen::arbitrary<std::uint32_t>());
}

rc::Gen<Manifest> manifest() {
  // The map key is drawn apart from the entry's own path, so the two usually differ and nothing in
  // the round trip may count on their being equal.
  return rc::gen::map(rc::gen::container<std::unordered_map<std::string, ManifestEntry>>(text(), manifest_entry()),
                      [](auto files) { return Manifest{std::move(files)}; });
}

RC_GTEST_PROP(RecordRoundTrip, UtcTime, ()) {
  // Dereferencing a generator inside a property draws a value and records it, so that RapidCheck
  // can shrink and print it when an assertion fails.
  const UtcTime t = *utc_time();
  const auto read = parse_utc_time(format_utc_time(t));
  RC_ASSERT(read.ok());
  RC_ASSERT(read.value() == t);
}

RC_GTEST_PROP(RecordRoundTrip, SyncConfig, ()) {
  // Braced initialisers are evaluated from left to right, so the draws happen in a fixed order and
  // a given seed gives the same config again.
  const SyncConfig c{*text(), *text(), *text(), *text(), *rc::gen::arbitrary<std::uint64_t>(),
                     *rc::gen::arbitrary<std::uint64_t>()};
  const auto read = sync_config_from_json(serialize_sync_config(c));
  RC_ASSERT(read.ok());
  RC_ASSERT(read.value() == c);
}

RC_GTEST_PROP(RecordRoundTrip, WrappedKey, ()) {
  WrappedKey k;
  const auto salt = *rc::gen::container<std::vector<std::uint8_t>>(32, rc::gen::arbitrary<std::uint8_t>());
  const auto nonce = *rc::gen::container<std::vector<std::uint8_t>>(24, rc::gen::arbitrary<std::uint8_t>());
  // `std::copy` checks no bounds: the 32 and 24 drawn above must match the sizes of the two
  // destinations. The ciphertext has no fixed size and may be empty.
  std::copy(salt.begin(), salt.end(), k.argon2_salt.begin());
  std::copy(nonce.begin(), nonce.end(), k.nonce.begin());
  k.ciphertext = *rc::gen::arbitrary<std::vector<std::uint8_t>>();
  const auto read = wrapped_key_from_json(serialize_wrapped_key(k));
  RC_ASSERT(read.ok());
  RC_ASSERT(read.value() == k);
}

RC_GTEST_PROP(RecordRoundTrip, Manifest, ()) {
  const Manifest m = *manifest();
  const std::string text = serialize_manifest(m);
  const auto read = manifest_from_json(text);
  RC_ASSERT(read.ok());
  RC_ASSERT(read.value() == m);
  // The entries sit in an unordered map, and equal maps may iterate in different orders. Comparing
  // lengths still catches a lost or added byte without depending on that order.
  RC_ASSERT(serialize_manifest(read.value()).size() == text.size());
}

RC_GTEST_PROP(RecordRoundTrip, SyncState, ()) {
  SyncState s;
  s.device_id = *text();
  s.last_synced_manifest = *manifest();
  // About half of the runs leave the time at its default, so a state without a sync time is
  // covered as well.
  if (*rc::gen::arbitrary<bool>()) s.last_sync_time = *utc_time();
  s.shard_etags = *rc::gen::container<std::unordered_map<std::string, std::string>>(text(), text());
  const auto read = sync_state_from_json(serialize_sync_state(s));
  RC_ASSERT(read.ok());
  RC_ASSERT(read.value() == s);
}

RC_GTEST_PROP(RecordRoundTrip, PairingPayload, ()) {
  const PairingPayload p{*rc::gen::arbitrary<std::uint8_t>(),
                         *text(),
                         {*text(), *text(), *text(), *text()},
                         *text(),
                         *rc::gen::arbitrary<std::uint64_t>(),
                         *rc::gen::arbitrary<std::int64_t>()};
  const auto compact = pairing_payload_from_json(serialize_pairing_payload(p));
  RC_ASSERT(compact.ok());
  RC_ASSERT(compact.value() == p);
  // The second way goes through a JSON value and its dump instead of the direct writer. One reader
  // must get the same payload from both texts, even if their keys come in a different order.
  const auto sorted = pairing_payload_from_json(pairing_payload_to_value(p).dump());
  RC_ASSERT(sorted.ok());
  RC_ASSERT(sorted.value() == p);
}

}  // namespace
}  // namespace vault_sync
