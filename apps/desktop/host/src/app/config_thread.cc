/*
 * Runs a callable on a POSIX thread with a chosen stack size and blocks until it ends, turning a
 * setup failure into a text.
 */
#include "app/config_thread.h"

#include <pthread.h>
#include <string.h>

namespace velmora {
namespace {

void* thread_main(void* arg) {
  (*static_cast<std::function<void()>*>(arg))();
  return nullptr;
}

// 8388608 gives "8MiB", while 1000 gives "1000 bytes".
std::string size_text(std::size_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + "MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

vault_sync::Result<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  const std::string prefix = "unable to create thread with " + size_text(stack_bytes) + " stack: ";
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return prefix + strerror(rc);
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread{};
  // The thread gets a pointer to the parameter `work`, which stays valid because this call joins
  // before it returns.
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, &work);
  pthread_attr_destroy(&attr);
  if (rc != 0) return prefix + strerror(rc);
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace velmora
