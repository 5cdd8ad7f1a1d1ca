#pragma once
// The platform services that the vault commands and the pages' platform commands use: the run-time file scope
// with its file service and the folder listings kept current under it, the native dialogs, the global shortcuts,
// the system opener and the windows. One instance lives for the whole run and is shared by both windows.
// Thread-safety is each member's own; the dialogs, shortcuts, opener and windows are main-thread only.

#include "files/file_scope.h"
#include "files/file_service.h"
#include "files/watched_listings.h"
#include "platform/dialogs.h"
#include "platform/folder_changes.h"
#include "platform/global_shortcuts.h"
#include "platform/opener.h"
#include "platform/windows.h"
#include "services/test_dialog_answers.h"

namespace velmora::services {

class HostServices {
 public:
  // `test_answers`, when given, is the dialogs wrapper of a test launch: it is used as the dialogs, and the
  // platform command that queues answers is offered to the pages. All references must outlive this object.
  HostServices(platform::Dialogs& dialogs, platform::GlobalShortcuts& shortcuts, platform::Opener& opener,
               platform::Windows& windows, platform::FolderChanges& folder_changes,
               TestDialogAnswers* test_answers = nullptr)
      : watched_listings_(scope_, folder_changes),
        dialogs_(test_answers ? *test_answers : dialogs),
        shortcuts_(shortcuts),
        opener_(opener),
        windows_(windows),
        test_answers_(test_answers) {}
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;

  files::FileScope& scope() { return scope_; }
  const files::FileService& files() const { return files_; }
  // The folder listings that the pages' change poll and reloads ask for, kept current from change notices.
  files::WatchedListings& watched_listings() { return watched_listings_; }
  platform::Dialogs& dialogs() const { return dialogs_; }
  platform::GlobalShortcuts& shortcuts() const { return shortcuts_; }
  platform::Opener& opener() const { return opener_; }
  platform::Windows& windows() const { return windows_; }
  // Only in test launches; nullptr otherwise.
  TestDialogAnswers* test_answers() const { return test_answers_; }

 private:
  files::FileScope scope_;
  files::FileService files_{scope_};
  files::WatchedListings watched_listings_;
  platform::Dialogs& dialogs_;
  platform::GlobalShortcuts& shortcuts_;
  platform::Opener& opener_;
  platform::Windows& windows_;
  TestDialogAnswers* test_answers_;
};

}  // namespace velmora::services
