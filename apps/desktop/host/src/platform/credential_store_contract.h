#pragma once
// The one contract every CredentialStore implementation passes, written once and instantiated per implementation
// (the in-memory double in the host tests, libsecret in the platform tests). Test-only header.
//
// Instantiate with a factory that returns a fresh store:
//   INSTANTIATE_TEST_SUITE_P(Memory, CredentialStoreContract, ::testing::Values(CredentialStoreFactory{...}));
// Each test works under accounts of its own with a random suffix and removes them, so a shared real keyring is
// left as it was.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "platform/credential_store.h"

namespace velmora::platform {

struct CredentialStoreFactory {
  std::string name;
  std::function<std::unique_ptr<CredentialStore>()> make;
};

inline std::string PrintToString(const CredentialStoreFactory& factory) { return factory.name; }

class CredentialStoreContract : public ::testing::TestWithParam<CredentialStoreFactory> {
 protected:
  void SetUp() override {
    store_ = GetParam().make();
    std::random_device random;
    suffix_ = std::to_string(random()) + std::to_string(random());
  }
  void TearDown() override {
    for (const auto& account : used_) (void)store_->remove(kService, account);
  }

  // A vault-path-like account unique to this test run.
  std::string account(const std::string& base) {
    used_.push_back(base + "-" + suffix_);
    return used_.back();
  }

  std::optional<std::string> loaded(const std::string& account_name) {
    auto result = store_->load(kService, account_name);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    return result.ok() ? *result : std::nullopt;
  }

  static constexpr const char* kService = "velmora-sync-contract";
  std::unique_ptr<CredentialStore> store_;
  std::string suffix_;
  std::vector<std::string> used_;
};

TEST_P(CredentialStoreContract, StoredSecretLoadsUnderTheSameAccountOnly) {
  const auto vault = account("/home/user/vault");
  const auto other_spelling = account("/home/user/vault/");
  ASSERT_TRUE(store_->store(kService, vault, "00112233").ok());
  EXPECT_EQ(loaded(vault), "00112233");
  EXPECT_EQ(loaded(other_spelling), std::nullopt);
  auto other_service = store_->load("velmora-other-service", vault);
  ASSERT_TRUE(other_service.ok());
  EXPECT_EQ(*other_service, std::nullopt);
}

TEST_P(CredentialStoreContract, StoreReplacesTheSecret) {
  const auto vault = account("C:\\Users\\me\\vault");
  ASSERT_TRUE(store_->store(kService, vault, "first").ok());
  ASSERT_TRUE(store_->store(kService, vault, "second").ok());
  EXPECT_EQ(loaded(vault), "second");
}

TEST_P(CredentialStoreContract, RemoveForgetsAndAbsentEntryCountsAsRemoved) {
  const auto vault = account("/vault with blanks/ünïcode");
  EXPECT_TRUE(store_->remove(kService, vault).ok()) << "nothing stored yet";
  ASSERT_TRUE(store_->store(kService, vault, "secret").ok());
  EXPECT_TRUE(store_->remove(kService, vault).ok());
  EXPECT_EQ(loaded(vault), std::nullopt);
  EXPECT_TRUE(store_->remove(kService, vault).ok()) << "second remove";
}

TEST_P(CredentialStoreContract, EmptyAccountIsAnAccountLikeAnyOther) {
  const std::string empty;
  used_.push_back(empty);
  ASSERT_TRUE(store_->store(kService, empty, "secret-of-empty").ok());
  EXPECT_EQ(loaded(empty), "secret-of-empty");
}

}  // namespace velmora::platform
