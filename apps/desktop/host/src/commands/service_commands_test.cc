/*
 * Runs the platform commands against fake services and real temporary files, and checks their
 * answers and error texts to the letter. Most calls go through the fixture's `call`, as the main
 * window unless a label is given, so the window permissions are tested along with the handlers.
 * The file tests work under one granted folder and set file times by hand, which keeps times,
 * digests and stamps under the test's control. The test-only command is run straight from a table
 * built for an app with queued answers, and a second group covers the window commands.
 */
#include "commands/service_commands.h"

#include "commands/file_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>

#include "commands/command_test_fixture.h"
#include "files/temp_dir_for_test.h"

namespace velmora {
namespace {

// Grants the file scope to the folder "v" alone: paths made with v() lie inside it, and other
// paths under tmp_ serve as the refused ones.
class ServiceCommandsTest : public CommandTestFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(app_.services.scope().grant_folder(tmp_ / "v").ok()); }
  std::string v(const std::string& relative) const { return tmp_ / ("v/" + relative); }
  files::TempDir tmp_;
};

// The capture window can write, read, test for existence and make folders; the other file commands
// listed here are refused to it.
TEST_F(ServiceCommandsTest, EachWindowReachesExactlyItsFileCommands) {
  tmp_.write("v/feed/a.md", "a");
  const std::string refused = " not allowed in window floating-capture";
  EXPECT_EQ(*call("fs.write_text_file", {{"path", v("feed/b.md")}, {"contents", "b"}}, kFloatingWindowLabel),
            Json(nullptr));
  EXPECT_EQ(*call("fs.read_text_file", {{"path", v("feed/b.md")}}, kFloatingWindowLabel), Json("b"));
  EXPECT_EQ(*call("fs.exists", {{"path", v("feed")}}, kFloatingWindowLabel), Json(true));
  // The parent "x" does not exist yet, so this passes only if "recursive" creates both levels.
  EXPECT_EQ(*call("fs.mkdir", {{"path", v("x/y")}, {"recursive", true}}, kFloatingWindowLabel), Json(nullptr));
  // Several of these commands need arguments other than "path". Getting the refusal instead of an
  // argument error shows that the window is checked before the arguments are read.
  for (const char* name : {"fs.read_dir", "fs.read_text_files", "fs.list_files", "fs.stamp_folders", "fs.find_files", "fs.remove", "fs.stat", "fs.copy_file"}) {
    EXPECT_EQ(call(name, {{"path", v("feed/a.md")}}, kFloatingWindowLabel).error(),
              std::string("Command ") + name + refused);
  }
  for (const char* name : {"dialog.message", "global_shortcut.register", "global_shortcut.unregister",
                           "opener.open_url"}) {
    EXPECT_EQ(call(name, Json::object(), kFloatingWindowLabel).error(), std::string("Command ") + name + refused);
  }
  // A label without any permissions is refused even a command that only reads.
  EXPECT_EQ(call("fs.read_dir", {{"path", v("feed")}}, "elsewhere").error(),
            "Command fs.read_dir not allowed in window elsewhere");
}

// Checks the run mode recorded in the table instead of measuring time, then reads a named pipe to
// see that it is refused.
TEST_F(ServiceCommandsTest, ReadingAFileNeverHoldsUpTheWindowsAndAPipeIsRefused) {
  // Whatever waits on the disk runs as a task, never on the thread of the window loop: a copy reads a file of any
  // size (a conflict copy of a large file, or a huge sparse file put in its place).
  for (const char* name : {"fs.read_text_file", "fs.read_text_files", "fs.list_files", "fs.stamp_folders", "fs.find_files",
                           "fs.copy_file"}) {
    const CommandEntry* entry = platform_.find(name);
    // Stops the test here if the command is missing, since the next line dereferences the entry.
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->mode, RunMode::Task) << name;
  }
  tmp_.write("v/settings.json", "{}");
  // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody does
  // here; a reader that did not refuse it would hang.
  ASSERT_EQ(::mkfifo(v("themes.json").c_str(), 0600), 0);
  EXPECT_EQ(call("fs.read_text_file", {{"path", v("themes.json")}}).error(), "Invalid argument (os error 22)");
}

// Compares whole JSON texts, so the order of the members counts as well as their values.
TEST_F(ServiceCommandsTest, FileCommandsAnswerTheInterfaceShapes) {
  tmp_.write("v/feed/a.md", "12345");
  tmp_.write("v/feed/sub/b.md", "");
  // The first entry is the access time, the second the modification time. Its 123,456,789
  // nanoseconds are cut to 123 milliseconds, giving 1700000000123.
  const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, v("feed/a.md").c_str(), times, 0), 0);
  // Set after b.md was written, because creating a file in a folder moves the folder's own
  // modification time.
  ASSERT_EQ(::utimensat(AT_FDCWD, v("feed/sub").c_str(), times, 0), 0);
  Json entries = *call("fs.read_dir", {{"path", v("feed")}});
  // A folder is read in no promised order, so the entries are sorted before the texts are
  // compared.
  std::sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) { return a["name"] < b["name"]; });
  EXPECT_EQ(entries.dump(),
            R"([{"name":"a.md","isDirectory":false,"isFile":true,"isSymlink":false,"mtime":1700000000123,"size":5},)"
            R"({"name":"sub","isDirectory":true,"isFile":false,"isSymlink":false,"mtime":1700000000123,"size":null}])");
  const Json info = *call("fs.stat", {{"path", v("feed/a.md")}});
  EXPECT_EQ(info["size"], 5);
  EXPECT_EQ(info["isFile"], true);
  EXPECT_TRUE(info["mtime"].is_number_integer());
  EXPECT_EQ(call("fs.read_text_file", {{"path", v("none.md")}}).error(), "No such file or directory (os error 2)");
  // This file does not exist either, yet the answer is the scope's refusal: the scope is checked
  // before the disk, and the caller does not learn whether the file is there.
  EXPECT_EQ(call("fs.read_text_file", {{"path", tmp_ / "elsewhere.md"}}).error(),
            "path not allowed by the file scope: " + (tmp_ / "elsewhere.md"));
  EXPECT_EQ(*call("fs.remove", {{"path", v("feed/a.md")}}), Json(nullptr));
  EXPECT_EQ(*call("fs.exists", {{"path", v("feed/a.md")}}), Json(false));
}

// Mixes a readable, a refused, a missing and an oversized file in one call: a failure fills its
// own row with null and leaves the others alone.
TEST_F(ServiceCommandsTest, ABatchedReadAnswersEachFileInOrderUnderTheScope) {
  tmp_.write("v/a.md", "alpha");
  tmp_.write("v/big.md", std::string(40, 'b'));
  // The file does exist, so its error can come only from the scope.
  tmp_.write("elsewhere.md", "secret");
  const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 7'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, v("a.md").c_str(), times, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, v("big.md").c_str(), times, 0), 0);
  // With these limits the 5 bytes of a.md come whole, while the 40 bytes of big.md exceed 32 and
  // are cut to the first 8. Its size is still given as 40, so the caller can tell how much is left
  // out.
  const Json answer = *call("fs.read_text_files", {{"paths", {v("a.md"), tmp_ / "elsewhere.md", v("none.md"), v("big.md")}},
                                                   {"wholeLimit", 32},
                                                   {"headLimit", 8}});
  // Column by column, the unread files null with their errors by index, the large one cut to its head.
  EXPECT_EQ(answer, Json({{"texts", {"alpha", nullptr, nullptr, "bbbbbbbb"}},
                          {"sizes", {5, nullptr, nullptr, 40}},
                          {"mtimes", {1700000000007, nullptr, nullptr, 1700000000007}},
                          {"whole", {true, false, false, false}},
                          {"errors",
                           {{"1", "path not allowed by the file scope: " + (tmp_ / "elsewhere.md")},
                            {"2", "No such file or directory (os error 2)"}}},
                          {"notUtf8", Json::object()}}));
  // E9 is "é" in Latin-1 but starts an unfinished sequence in UTF-8. It is replaced by U+FFFD (EF
  // BF BD), and the bad byte is reported at index 3, after "caf". The text still arrives;
  // "notUtf8" tells the caller that writing it back would change the file.
  tmp_.write("v/latin1.md", "caf\xE9.");
  const Json latin1 = *call("fs.read_text_files", {{"paths", {v("latin1.md")}}, {"wholeLimit", 32}, {"headLimit", 8}});
  EXPECT_EQ(latin1["texts"][0], "caf\xEF\xBF\xBD.");
  EXPECT_EQ(latin1["notUtf8"], Json({{"0", "invalid utf-8 sequence of 1 bytes from index 3"}}));
  // An empty list is a valid request and gives empty columns.
  EXPECT_EQ(call("fs.read_text_files", {{"paths", Json::array()}, {"wholeLimit", 1}, {"headLimit", 1}})->at("texts"),
            Json::array());
  // One entry of the wrong type refuses the whole call, unlike a file that cannot be read, which
  // costs only its own row.
  EXPECT_EQ(call("fs.read_text_files", {{"paths", {v("a.md"), 3}}, {"wholeLimit", 1}, {"headLimit", 1}}).error(),
            "invalid args `paths` for command `fs.read_text_files`: invalid type: integer `3`, expected a string");
  EXPECT_EQ(call("fs.read_text_files", {{"paths", v("a.md")}, {"wholeLimit", 1}, {"headLimit", 1}}).error(),
            "invalid args `paths` for command `fs.read_text_files`: invalid type: string \"" + v("a.md") +
                "\", expected a sequence");
}

// An answer may cover fewer paths than were asked for. The length of its columns tells the caller
// where to go on.
TEST_F(ServiceCommandsTest, ABatchedReadAnswersABoundedPrefixSoTheCallerAsksForTheRest) {
  // Three files of 6 MiB: two fit in one answer, the third would take it past its bound.
  const std::size_t six = 6 * 1024 * 1024;
  for (const char* name : {"v/1.md", "v/2.md", "v/3.md"}) tmp_.write(name, std::string(six, 'x'));
  // Each file is under the 8 MiB whole-text limit, so none is cut. Two make 12 MiB; the third
  // would make 18 MiB and is left out entirely, not shortened.
  const Json bytes_bound = *call("fs.read_text_files", {{"paths", {v("1.md"), v("2.md"), v("3.md")}},
                                                        {"wholeLimit", 8 * 1024 * 1024},
                                                        {"headLimit", 1024}});
  ASSERT_EQ(bytes_bound["texts"].size(), 2u);
  EXPECT_EQ(bytes_bound["whole"], Json({true, true}));
  // A whole-text limit above the answer's bound is held to it.
  tmp_.write("v/4.md", std::string(kMaxReadAnswerBytes + 1, 'y'));
  // Both limits are 1 TiB, far above the file, which is one byte longer than the answer's bound.
  // The text stops exactly at the bound and is marked as not whole.
  const Json held = *call("fs.read_text_files", {{"paths", {v("4.md")}}, {"wholeLimit", 1ull << 40}, {"headLimit", 1ull << 40}});
  ASSERT_EQ(held["texts"].size(), 1u);
  EXPECT_EQ(held["whole"][0], false);
  EXPECT_EQ(held["texts"][0].get<std::string>().size(), kMaxReadAnswerBytes);
  // No more than kMaxFilesPerRead files in one answer.
  Json many = Json::array();
  // The loop includes the limit itself, so it asks for one file more than an answer may hold.
  for (std::size_t i = 0; i <= kMaxFilesPerRead; ++i) many.push_back(v("missing-" + std::to_string(i) + ".md"));
  const Json count_bound = *call("fs.read_text_files", {{"paths", many}, {"wholeLimit", 1}, {"headLimit", 1}});
  // None of these files exists, so this also shows that files which fail count towards the limit.
  EXPECT_EQ(count_bound["texts"].size(), kMaxFilesPerRead);
  EXPECT_EQ(count_bound["errors"].size(), kMaxFilesPerRead);
}

// Only a.md may be listed: b.txt has another suffix, and "sub.md" has the right one but is a
// folder.
TEST_F(ServiceCommandsTest, AFolderIsListedAsThreeListsOfItsMatchingFiles) {
  tmp_.write("v/notes/a.md", "12345");
  tmp_.write("v/notes/b.txt", "");
  tmp_.write("v/notes/sub.md/c.md", "");
  const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, v("notes/a.md").c_str(), times, 0), 0);
  const Json listed = *call("fs.list_files", {{"path", v("notes")}, {"suffix", ".md"}});
  // The digest is taken from the answer and used as an opaque text; the test does not depend on
  // how it is formed.
  const std::string digest = listed["digest"];
  EXPECT_EQ(listed.dump(), R"({"digest":")" + digest + R"(","names":["a.md"],"mtimes":[1700000000123],"sizes":[5]})");
  // Asked again with that digest: not sent again, until a time or a size changes.
  EXPECT_EQ(call("fs.list_files", {{"path", v("notes")}, {"suffix", ".md"}, {"since", digest}})->dump(),
            R"({"digest":")" + digest + R"(","unchanged":true})");
  tmp_.write("v/notes/a.md", "123456");
  // Puts the old time back after the rewrite, so the size, now 6 instead of 5, is the only
  // difference the listing can notice.
  ASSERT_EQ(::utimensat(AT_FDCWD, v("notes/a.md").c_str(), times, 0), 0);
  EXPECT_EQ(call("fs.list_files", {{"path", v("notes")}, {"suffix", ".md"}, {"since", digest}})->at("changed").at("sizes"), Json({6}))
      << "the same time but another size: sent as a change";
  EXPECT_EQ(call("fs.list_files", {{"path", v("none")}, {"suffix", ".md"}}).error(), "No such file or directory (os error 2)");
}

// Walks one folder through a whole listing, a delta, an unchanged answer, an outdated digest and a
// removal. The steps build on each other: each digest has to come from the call before the change
// it is tested against.
TEST_F(ServiceCommandsTest, AFolderListedAgainIsAnsweredWithWhatChangedSinceTheListingTheCallerHolds) {
  const auto set_time = [&](const std::string& relative, long seconds) {
    const timespec t[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, v(relative).c_str(), t, 0), 0);
  };
  for (const char* name : {"c.md", "a.md", "b.md", "old.md"}) {
    tmp_.write(std::string("v/notes/") + name, name);
    // All four files share one time, so only the edits below can cause a difference; each file's
    // content is its own name, which makes "a.md" 4 bytes and "old.md" 6.
    set_time(std::string("notes/") + name, 1'700'000'000);
  }
  // Leaves "since" out entirely when there is no digest, as a first call would.
  const auto list = [&](std::optional<std::string> since) {
    Json args = {{"path", v("notes")}, {"suffix", ".md"}};
    if (since) args["since"] = *since;
    return *call("fs.list_files", args);
  };
  const Json whole = list(std::nullopt);
  EXPECT_EQ(whole["names"], Json({"a.md", "b.md", "c.md", "old.md"})) << "sorted by name";
  const std::string first = whole["digest"];

  tmp_.write("v/notes/a.md", "a, longer");  // changed
  // The time stays the same while the size goes from 4 to 9 bytes, so the change is found by size.
  set_time("notes/a.md", 1'700'000'000);
  tmp_.write("v/notes/d.md", "d");  // added
  set_time("notes/d.md", 1'700'000'005);
  ASSERT_EQ(::unlink(v("notes/b.md").c_str()), 0);  // removed
  // A rename keeps the time and size, but files are compared by name, so it appears as "old.md"
  // removed and "new.md" added.
  ASSERT_EQ(::rename(v("notes/old.md").c_str(), v("notes/new.md").c_str()), 0);  // renamed
  const Json delta = list(first);
  const std::string second = delta["digest"];
  // The unchanged c.md is in none of the lists. "since" names the listing that the delta applies
  // to, and "digest" the one the caller holds after applying it.
  EXPECT_EQ(delta.dump(), R"({"digest":")" + second + R"(","since":")" + first + R"(",)"
                          R"("added":{"names":["d.md","new.md"],"mtimes":[1700000005000,1700000000000],"sizes":[1,6]},)"
                          R"("changed":{"names":["a.md"],"mtimes":[1700000000000],"sizes":[9]},"removed":["b.md","old.md"]})");
  EXPECT_EQ(list(second)["unchanged"], true);
  // Asking again without a change in the folder keeps the digest the same.
  EXPECT_EQ(list(second)["digest"], second);

  // A digest the host does not hold (an older listing, or none it ever sent): the whole listing.
  const Json from_old = list(first);
  EXPECT_EQ(from_old["names"], Json({"a.md", "c.md", "d.md", "new.md"}));
  EXPECT_FALSE(from_old.contains("since"));
  // The same content gives the same digest, whether sent as a delta or whole.
  EXPECT_EQ(from_old["digest"], second);
  EXPECT_TRUE(list("not a digest").contains("names"));

  // A folder that vanished is an error, and is forgotten: when it comes back it is listed whole.
  std::filesystem::remove_all(v("notes"));
  // The failed call matters for what follows: it is where the host drops the listing it kept.
  EXPECT_EQ(call("fs.list_files", {{"path", v("notes")}, {"suffix", ".md"}, {"since", second}}).error(),
            "No such file or directory (os error 2)");
  tmp_.write("v/notes/a.md", "a, longer");
  set_time("notes/a.md", 1'700'000'000);
  // Had the old listing been kept, `second` would have brought a delta with three removals. A
  // whole listing comes instead.
  const Json back = list(second);
  EXPECT_EQ(back["names"], Json({"a.md"}));
  EXPECT_TRUE(list(std::nullopt).contains("names")) << "no digest: the whole listing";
  // Outside the file scope: refused as ever, kept listing or not.
  EXPECT_EQ(call("fs.list_files", {{"path", tmp_ / "elsewhere"}, {"suffix", ".md"}, {"since", second}}).error(),
            "path not allowed by the file scope: " + (tmp_ / "elsewhere"));
}

// Stamps let a caller notice changes without receiving the listing. The test makes one small
// change at a time and compares each stamp with the one before.
TEST_F(ServiceCommandsTest, FolderStampsChangeExactlyWhenANameOrATimeToTheSecondDoes) {
  tmp_.write("v/notes/a.md", "a");
  tmp_.write("v/notes/b.md", "b");
  tmp_.write("v/notes/other.txt", "");
  tmp_.write("v/today.json", "{}");
  const auto set_time = [&](const std::string& relative, long seconds, long nanoseconds) {
    const timespec t[2] = {{seconds, 0}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, v(relative).c_str(), t, 0), 0);
  };
  // Starts a tenth of a second into the second, so the move to 900 milliseconds below stays within
  // it.
  set_time("notes/a.md", 1'700'000'000, 100'000'000);
  set_time("notes/b.md", 1'700'000'000, 0);
  set_time("today.json", 1'700'000'100, 0);
  // Asks for one existing and one missing path of each kind, in a fixed order, so index 0 is the
  // real one and index 1 the missing one.
  const auto stamp = [&] {
    return *call("fs.stamp_folders", {{"folders", {v("notes"), v("missing")}}, {"files", {v("today.json"), v("none.json")}}, {"suffix", ".md"}});
  };
  const Json first = stamp();
  // Single files answer with their time in milliseconds, 1,700,000,100 seconds times 1000, or null
  // when missing.
  EXPECT_EQ(first["files"].dump(), "[1700000100000,null]");
  // The part before the slash counts the matching files: a.md and b.md, but not other.txt.
  EXPECT_TRUE(first["folders"][0].get<std::string>().starts_with("2/"));
  EXPECT_TRUE(first["folders"][1].get<std::string>().starts_with("0/")) << "a missing folder counts as empty";
  // Within the same second, and a file of another name: the same stamp.
  set_time("notes/a.md", 1'700'000'000, 900'000'000);
  tmp_.write("v/notes/other.txt", "changed");
  EXPECT_EQ(stamp(), first);
  // One second later than before, the smallest step that a stamp has to show.
  set_time("notes/a.md", 1'700'000'001, 0);
  const Json touched = stamp();
  EXPECT_NE(touched["folders"][0], first["folders"][0]);
  tmp_.write("v/notes/c.md", "new");
  // Compared with `touched`, not `first`, so the new name alone has to account for the difference.
  EXPECT_NE(stamp()["folders"][0], touched["folders"][0]);
  Json many = Json::array();
  // Makes 65 paths, one over the limit of 64. Repeats of the same path count too, and the call is
  // refused rather than cut short.
  for (std::size_t i = 0; i <= kMaxStampedPaths; ++i) many.push_back(v("x"));
  EXPECT_EQ(call("fs.stamp_folders", {{"folders", many}, {"files", Json::array()}, {"suffix", ".md"}}).error(),
            "invalid args `folders` for command `fs.stamp_folders`: invalid length 65, expected at most 64");
}

// The fake dialogs hand out queued choices in turn and record the text of each box they are asked
// to show.
TEST_F(ServiceCommandsTest, AMessageBoxAnswersTheUsersChoice) {
  app_.dialogs.queue_choice(true);
  EXPECT_EQ(*call("dialog.message", {{"message", "Delete?"}, {"buttons", "ok_cancel"}, {"kind", "warning"}}),
            Json(true));
  // The one queued choice is used up by the call above, and the fake then answers false, as if the
  // user had cancelled.
  EXPECT_EQ(*call("dialog.message", {{"message", "Really?"}, {"buttons", "ok_cancel"}}), Json(false));
  EXPECT_EQ(call("dialog.message", {{"message", "x"}, {"buttons", "yes_no"}}).error(),
            "invalid args `buttons` for command `dialog.message`: unknown variant `yes_no`, expected one of `ok`, "
            "`ok_cancel`");
  // The call with the unknown buttons is not in the list: its arguments were refused before a box
  // was opened.
  EXPECT_EQ(app_.dialogs.requests(), (std::vector<std::string>{"message: Delete?", "message: Really?"}));
}

TEST_F(ServiceCommandsTest, TheGlobalShortcutReachesTheWindowThatRegisteredIt) {
  EXPECT_EQ(*call("global_shortcut.register", {{"shortcut", "CommandOrControl+Shift+C"}}), Json(nullptr));
  // Pressed in GTK's form although it was registered in the page's form, so the press arrives only
  // if the conversion was right.
  ASSERT_TRUE(app_.shortcuts.press("<Control><Shift>c"));
  const auto events = app_.events.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "global-shortcut");
  // The page gets back the text it registered, which it can compare with its own, and not the GTK
  // form.
  EXPECT_EQ(events[0].payload.dump(), R"({"shortcut":"CommandOrControl+Shift+C","state":"Pressed"})");
  EXPECT_EQ(events[0].target, "main");
  EXPECT_EQ(*call("global_shortcut.unregister", {{"shortcut", "CommandOrControl+Shift+C"}}), Json(nullptr));
  EXPECT_FALSE(app_.shortcuts.bound("<Control><Shift>c"));
  // An unknown key fails in the conversion, so the error names the argument and the shortcut
  // service is not reached.
  EXPECT_EQ(call("global_shortcut.register", {{"shortcut", "Ctrl+Nope"}}).error(),
            "invalid args `shortcut` for command `global_shortcut.register`: not a shortcut: Ctrl+Nope");
  // Makes the fake refuse to bind, as on a display without global shortcuts. The service's reason
  // must reach the page word for word.
  app_.shortcuts.refusal = "global shortcuts need an X11 display; this display server does not offer them";
  EXPECT_EQ(call("global_shortcut.register", {{"shortcut", "CommandOrControl+Shift+C"}}).error(),
            *app_.shortcuts.refusal);
}

TEST_F(ServiceCommandsTest, TheOpenerLetsOnlyWebMailAndTelephoneAddressesOut) {
  // The scheme is recognised in capitals, and the address is passed on as it was written.
  EXPECT_EQ(*call("opener.open_url", {{"url", "HTTPS://example.com/x"}}), Json(nullptr));
  EXPECT_EQ(*call("opener.open_url", {{"url", "mailto:a@example.com"}}), Json(nullptr));
  EXPECT_EQ(call("opener.open_url", {{"url", "file:///etc/passwd"}}).error(),
            "URL not allowed by the opener scope: file:///etc/passwd");
  // The file address is missing from the list, so it was stopped before the opener service was
  // called.
  EXPECT_EQ(app_.opener.opened(), (std::vector<std::string>{"HTTPS://example.com/x", "mailto:a@example.com"}));
}

TEST_F(ServiceCommandsTest, DialogAnswersCannotBeGivenInANormalLaunch) {
  // The answer is "not found", not "not allowed in window": this app has no test answers, so the
  // command was not added.
  EXPECT_EQ(call(kTestAnswerDialogCommand, {{"path", "/tmp"}}).error(), "Command test.answer_dialog not found");
}

TEST(TestLaunchCommands, QueueAnswersForTheNextDialogs) {
  fake::FakeApp app;
  services::TestDialogAnswers answers(app.dialogs);
  // Passing `answers` is what marks this app as started for tests; it also stands in front of the
  // fake dialogs.
  services::HostServices services(app.dialogs, app.shortcuts, app.opener, app.windows, app.folder_changes, &answers);
  AppHandle handle(app.states, app.runtime, app.events, app.main_thread, services, app.credentials,
                   app.file_watcher);
  const CommandTable table = platform_command_table(handle);
  const CommandEntry* entry = table.find(kTestAnswerDialogCommand);
  ASSERT_NE(entry, nullptr);
  // Calls the handler directly with a context made by hand, so neither the dispatcher nor the
  // window check takes part here.
  const CommandContext context{handle, "main", kTestAnswerDialogCommand, nullptr};
  const Json path_answer = {{"path", "/tmp/vault"}};
  const Json cancel_answer = {{"path", nullptr}};
  ASSERT_TRUE(entry->handler(context, Arguments(kTestAnswerDialogCommand, path_answer)).ok());
  ASSERT_TRUE(entry->handler(context, Arguments(kTestAnswerDialogCommand, cancel_answer)).ok());
  std::vector<std::optional<std::string>> chosen;
  // The answers come out in the order they were queued, whichever chooser asks: the folder chooser
  // takes the path and the file chooser the cancellation. The callbacks must run before these
  // calls return, as `chosen` is compared right after.
  services.dialogs().choose_folder([&](std::optional<std::string> p) { chosen.push_back(p); });
  services.dialogs().choose_file([&](std::optional<std::string> p) { chosen.push_back(p); });
  EXPECT_EQ(chosen, (std::vector<std::optional<std::string>>{"/tmp/vault", std::nullopt}));
  EXPECT_TRUE(app.dialogs.requests().empty()) << "no real dialog was shown";
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Needs no files and so no scope grant; it exists to give these tests a name of their own.
class WindowCommandsTest : public CommandTestFixture {};

// Goes through both sides of the permissions: what main may do to the capture window, what that
// window may do to itself, and what each is refused.
TEST_F(WindowCommandsTest, MainShowsAndAsksTheCaptureWindowWhichOnlyResizesItself) {
  EXPECT_EQ(*call("window.list", Json::object()), Json({"floating-capture", "main"}));
  EXPECT_EQ(*call("window.is_visible", {{"label", "floating-capture"}}), Json(false));
  EXPECT_EQ(*call("window.show", {{"label", "floating-capture"}}), Json(nullptr));
  EXPECT_EQ(*call("window.is_visible", {{"label", "floating-capture"}}), Json(true));
  EXPECT_EQ(*call("window.set_size", {{"width", 300}, {"height", 360}}, kFloatingWindowLabel), Json(nullptr));
  EXPECT_EQ(app_.windows.state("floating-capture").width, 300);
  EXPECT_EQ(*call("window.start_dragging", Json::object(), kFloatingWindowLabel), Json(nullptr));
  // Sent without a label, so it acts on the calling window, which main had made visible above.
  EXPECT_EQ(*call("window.hide", Json::object(), kFloatingWindowLabel), Json(nullptr));
  EXPECT_FALSE(app_.windows.state("floating-capture").visible);

  // The arguments are valid, so the refusal is due to the window alone.
  EXPECT_EQ(call("window.set_size", {{"width", 300}, {"height", 360}}).error(),
            "Command window.set_size not allowed in window main");
  for (const char* name : {"window.close", "window.minimize", "window.maximize", "window.toggle_maximize"}) {
    EXPECT_EQ(call(name, Json::object(), kFloatingWindowLabel).error(),
              std::string("Command ") + name + " not allowed in window floating-capture");
  }
  EXPECT_EQ(*call("window.toggle_maximize", Json::object()), Json(nullptr));
  EXPECT_TRUE(app_.windows.state("main").maximized);
  // Main may use the command, so an unknown label gets as far as the windows service, whose error
  // is passed on.
  EXPECT_EQ(call("window.show", {{"label", "nope"}}).error(), "no window labelled nope");
  // Zero is refused while the arguments are read, before the window is touched; the height of 10
  // is valid, so the error names the width.
  EXPECT_EQ(call("window.set_size", {{"width", 0}, {"height", 10}}, kFloatingWindowLabel).error(),
            "invalid args `width` for command `window.set_size`: expected a size from 1 to 16384");
}

}  // namespace
}  // namespace velmora
