#pragma once
// libsodium must be initialised once per process before its random generator and ciphers are used. Every crypto
// function of this library calls this first; it is cheap after the first call and safe from any thread.

namespace vault_sync {

void ensure_sodium_initialised();

}  // namespace vault_sync
