/*
 * Runs the shared store contract against the in-memory store, then checks that an injected failure
 * text comes back from load, store and remove.
 */
#include "platform/fake/memory_credential_store.h"

#include "platform/credential_store_contract.h"

namespace velmora::platform {
namespace {

INSTANTIATE_TEST_SUITE_P(Memory, CredentialStoreContract,
                         ::testing::Values(CredentialStoreFactory{
                             "Memory", [] { return std::make_unique<fake::MemoryCredentialStore>(); }}),
                         [](const auto& info) { return info.param.name; });

TEST(MemoryCredentialStore, FailureTextAppliesToEveryCall) {
  fake::MemoryCredentialStore store;
  // Planted before the failure is set, so the last check can tell whether the failed store or
  // remove changed the entry: it must still be "x", not "y" or absent.
  store.plant("s", "a", "x");
  store.fail_with("Couldn't access platform secure storage: test");
  EXPECT_EQ(store.load("s", "a").error(), "Couldn't access platform secure storage: test");
  EXPECT_EQ(store.store("s", "a", "y").error(), "Couldn't access platform secure storage: test");
  EXPECT_EQ(store.remove("s", "a").error(), "Couldn't access platform secure storage: test");
  EXPECT_EQ(store.peek("s", "a"), "x");
}

}  // namespace
}  // namespace velmora::platform
