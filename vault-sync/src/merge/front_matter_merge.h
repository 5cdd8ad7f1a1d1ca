#pragma once
// The key-by-key three-way merge of a note's front matter.

#include <string>
#include <string_view>

namespace vault_sync {

// Merges the front matter texts (as `split_front_matter` gives them) of a note's base, local and remote versions
// into one, returned as the result's entry blocks joined with "\n" (no delimiter lines).
//
// Keys come in base order, then the local keys new to it, then the remote ones; only the first entry of a key
// counts. A key changed or added on one side takes that side's value; removed on one side and untouched on the
// other, it is left out. When both sides changed a key differently, two plain lists merge item by item (the base
// items both sides kept, then the items each side added, each item once, written as a block list "\n  - item"
// per item, or "key: []" when empty); any other value, and a removal against a change, goes to the newer side:
// the local one when `local_newer`, else the remote one. Never fails; pure and thread-safe.
std::string merge_front_matter(std::string_view base, std::string_view local, std::string_view remote,
                               bool local_newer);

}  // namespace vault_sync
