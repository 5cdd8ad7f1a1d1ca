/*
 * Computes an Argon2id tag through libargon2's context call, which takes a secret and associated
 * data besides password and salt. Lengths are checked first, then the context borrows the caller's
 * buffers for the one call. A failure of either step ends in the same place, where the output is
 * wiped and the library's text for the code is returned.
 */
#include "crypto/argon2id.h"

#include <argon2.h>

#include <limits>

#include "crypto/secret_bytes.h"

namespace vault_sync {
namespace {

// This is 4294967295; a length one higher would become 0 in the casts to 32 bits below.
constexpr std::size_t kMaxLength = std::numeric_limits<std::uint32_t>::max();

// libargon2 takes lengths as 32-bit numbers: refuse longer inputs with its own texts instead of truncating them.
int check_lengths(const Argon2idInput& input, std::size_t out_size) {
  if (input.password.size() > kMaxLength) return ARGON2_PWD_TOO_LONG;
  if (input.salt.size() > kMaxLength) return ARGON2_SALT_TOO_LONG;
  if (input.secret.size() > kMaxLength) return ARGON2_SECRET_TOO_LONG;
  if (input.associated_data.size() > kMaxLength) return ARGON2_AD_TOO_LONG;
  if (out_size > kMaxLength) return ARGON2_OUTPUT_TOO_LONG;
  return ARGON2_OK;
}

// libargon2's context wants mutable pointers although it only reads the inputs.
std::uint8_t* mutable_data(std::span<const std::uint8_t> bytes) {
  // An empty span may still carry a pointer, so an absent input is passed uniformly as null with
  // length 0.
  return bytes.empty() ? nullptr : const_cast<std::uint8_t*>(bytes.data());
}

}  // namespace

std::string argon2id_hash(const Argon2idParams& params, const Argon2idInput& input, std::span<std::uint8_t> out) {
  int result = check_lengths(input, out.size());
  if (result == ARGON2_OK) {
    // Value-initialised so that the allocator callbacks stay null, which makes the library
    // allocate and free its working memory itself.
    argon2_context context{};
    context.out = out.data();
    context.outlen = static_cast<std::uint32_t>(out.size());
    context.pwd = mutable_data(input.password);
    context.pwdlen = static_cast<std::uint32_t>(input.password.size());
    context.salt = mutable_data(input.salt);
    context.saltlen = static_cast<std::uint32_t>(input.salt.size());
    context.secret = mutable_data(input.secret);
    context.secretlen = static_cast<std::uint32_t>(input.secret.size());
    context.ad = mutable_data(input.associated_data);
    context.adlen = static_cast<std::uint32_t>(input.associated_data.size());
    context.t_cost = params.passes;
    context.m_cost = params.memory_kib;
    context.lanes = params.lanes;
    context.threads = params.lanes;
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;  // never clear the caller's password or secret
    result = argon2_ctx(&context, Argon2_id);
  }
  if (result != ARGON2_OK) {
    secure_zero(out.data(), out.size());
    return argon2_error_message(result);
  }
  return {};
}

}  // namespace vault_sync
