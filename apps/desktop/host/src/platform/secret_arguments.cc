/*
 * Wipes secrets inside a parsed JSON payload, reaching the stored strings by reference so that the
 * zeros land on the payload's own text and not on a copy.
 */
#include "platform/secret_arguments.h"

#include "crypto/secret_bytes.h"

namespace velmora {

void scrub_text_values(Json& value) {
  if (value.is_string()) {
    vault_sync::secure_zero(value.get_ref<std::string&>());
  } else if (value.is_structured()) {
    for (auto& item : value) scrub_text_values(item);
  }
}

void scrub_secret_arguments(Json& args, const std::vector<std::string>& keys) {
  if (!args.is_object()) return;
  for (const std::string& key : keys) {
    const auto found = args.find(key);
    // A key that is absent or holds something other than text is skipped.
    if (found != args.end() && found->is_string()) vault_sync::secure_zero(found->get_ref<std::string&>());
  }
}

}  // namespace velmora
