/*
 * Merges three front matters key by key and returns the surviving blocks as text. The entries of
 * all three texts give one ordered list of keys, and merge_key decides from a key's three optional
 * blocks whether it is kept, dropped or combined. Blocks are compared as exact text, so a change
 * of spacing or quoting alone counts as a change.
 */
#include "merge/front_matter_merge.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "merge/front_matter.h"
#include "merge/text_lines.h"

namespace vault_sync {
namespace {

using Block = std::optional<std::string>;
using Entries = std::vector<FrontMatterEntry>;

// The block of the first entry with `key`, if any.
Block first_block(const Entries& entries, std::string_view key) {
  for (const FrontMatterEntry& entry : entries) {
    if (entry.key == key) return entry.block;
  }
  return std::nullopt;
}

void add_key(std::vector<std::string>& keys, const std::string& key) {
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

// Items are compared as raw text, so a quoted "x" and a bare x are two different items.
bool contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Both sides changed the key's value, differently. `base` is absent when the key is new on both sides.
std::string merge_both_changed(const std::string& key, const Block& base, const std::string& local,
                               const std::string& remote, bool local_newer) {
  const auto local_list = parse_front_matter_list(local);
  const auto remote_list = parse_front_matter_list(remote);
  if (!local_list || !remote_list) return local_newer ? local : remote;

  std::vector<std::string> base_list;
  // A base that is absent or not a plain list counts as empty: the items of both sides then all
  // pass as added, and none is taken as removed.
  if (base) base_list = parse_front_matter_list(*base).value_or(std::vector<std::string>{});

  std::vector<std::string> merged;
  auto add = [&merged](const std::string& item) {
    if (!contains(merged, item)) merged.push_back(item);
  };
  // A base item missing on either side was removed there and is dropped. With base [a, b], local
  // [a, c] and remote [a, b, d], this loop keeps a, and the next two add c and d.
  for (const std::string& item : base_list) {
    if (contains(*local_list, item) && contains(*remote_list, item)) add(item);
  }
  for (const std::string& item : *local_list) {
    // Base items were settled by the loop above; adding them here would bring back an item the
    // other side removed.
    if (!contains(base_list, item)) add(item);
  }
  for (const std::string& item : *remote_list) {
    if (!contains(base_list, item)) add(item);
  }

  // In YAML a bare "key:" is null, so the empty list is written out.
  if (merged.empty()) return key + ": []";
  std::string block = key + ":";
  for (const std::string& item : merged) {
    block += "\n  - ";
    block += item;
  }
  return block;
}

Block merge_key(const std::string& key, const Block& base, const Block& local, const Block& remote,
                bool local_newer) {
  if (!local && !remote) return std::nullopt;
  if (!local) {
    if (!base) return remote;
    // Remote is set here, because the case of both sides being absent has already returned.
    if (*remote == *base) return std::nullopt;
    return local_newer ? std::nullopt : remote;
  }
  if (!remote) {
    if (!base) return local;
    if (*local == *base) return std::nullopt;
    return local_newer ? local : std::nullopt;
  }
  // Tested before the base is consulted, so that "tags: [a]" added alike on both sides keeps its
  // inline form instead of being rewritten by the list merge.
  if (*local == *remote) return local;
  if (!base) return merge_both_changed(key, std::nullopt, *local, *remote, local_newer);
  if (*local == *base) return remote;
  if (*remote == *base) return local;
  return merge_both_changed(key, base, *local, *remote, local_newer);
}

}  // namespace

std::string merge_front_matter(std::string_view base_text, std::string_view local_text,
                               std::string_view remote_text, bool local_newer) {
  const Entries base = parse_front_matter(base_text);
  const Entries local = parse_front_matter(local_text);
  const Entries remote = parse_front_matter(remote_text);

  std::vector<std::string> keys;
  for (const Entries* side : {&base, &local, &remote}) {
    for (const FrontMatterEntry& entry : *side) add_key(keys, entry.key);
  }

  LineWriter out;
  for (const std::string& key : keys) {
    const Block merged =
        merge_key(key, first_block(base, key), first_block(local, key), first_block(remote, key), local_newer);
    if (merged) out.add(*merged);
  }
  return std::move(out).text();
}

}  // namespace vault_sync
