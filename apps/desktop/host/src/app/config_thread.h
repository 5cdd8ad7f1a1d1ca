#pragma once
// Building the application configuration on a thread of its own with a large stack.

#include <cstddef>
#include <functional>
#include <string>

#include "records/result.h"

namespace velmora {

inline constexpr std::size_t kConfigThreadStackBytes = 8 * 1024 * 1024;

// Runs `work` on a new thread whose stack is `stack_bytes` and waits for it to end. The error, when the thread
// cannot be created, is "unable to create thread with 8MiB stack: " and the system's text (the size in the text
// follows `stack_bytes`).
vault_sync::Result<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work);

}  // namespace velmora
