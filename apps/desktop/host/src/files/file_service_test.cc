/*
 * Drives the file service against a real temporary folder tree in which the folder v is granted,
 * so that whatever stands beside v plays the outside. The tests put files, links, pipes and
 * folders on disk directly, call the service, and then compare its answer, often down to the full
 * error text, with what the disk holds. Refused writes are therefore judged by their side effects
 * as well as by their message. Several tests run threads that swap a granted entry for a link
 * while the service works; those threads are stopped before the final checks look at the disk.
 */
#include "files/file_service.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <gtest/gtest.h>

#include "files/exchange_loop_for_test.h"
#include "files/nested_folders_for_test.h"
#include "files/temp_dir_for_test.h"
#include "local/local_files.h"
#include "local/own_temporaries.h"

namespace velmora::files {
namespace {

namespace fs = std::filesystem;

// Members are built in the order they are declared and destroyed in reverse. The service keeps a
// reference to the scope, so the scope has to stand above it; keep that order when adding members.
class FileServiceTest : public ::testing::Test {
 protected:
  // Runs before the test body, so the grant is made before a test has put its own files in place.
  // A test that needs the grant tied to the folder standing there later grants it again. A failure
  // here keeps the body from running.
  void SetUp() override { ASSERT_TRUE(scope.grant_folder(tmp / "v").ok()); }
  // The absolute path of a name inside the granted folder. An empty name gives the granted folder
  // itself, which the listing tests use.
  std::string v(const std::string& relative) const { return tmp / ("v/" + relative); }

  TempDir tmp;
  FileScope scope;
  FileService service{scope};
};

// The messages are compared whole because the number is part of the answer: ENOENT 2, EISDIR 21,
// ENOTEMPTY 39 and EEXIST 17, as Linux numbers them.
TEST_F(FileServiceTest, FailuresCarryTheSystemTextAndErrorNumber) {
  EXPECT_EQ(service.read_text(v("missing.md")).error().message, "No such file or directory (os error 2)");
  EXPECT_EQ(service.read_dir(v("missing")).error().message, "No such file or directory (os error 2)");
  EXPECT_EQ(service.remove(v("missing.md")).error().message, "No such file or directory (os error 2)");
  EXPECT_EQ(service.stat(v("missing.md")).error().message, "No such file or directory (os error 2)");
  // Saving does not create missing parents: the folder has to be there first, or the save ends
  // with the same error as a read.
  EXPECT_EQ(service.write_text(v("no/folder/a.md"), "x").error().message, "No such file or directory (os error 2)");
  tmp.write("v/folder/inner.md", "");
  EXPECT_EQ(service.read_text(v("folder")).error().message, "Is a directory (os error 21)");
  EXPECT_EQ(service.write_text(v("folder"), "x").error().message, "Is a directory (os error 21)");
  // The folder still holds inner.md, so removal stops instead of taking the contents along.
  EXPECT_EQ(service.remove(v("folder")).error().message, "Directory not empty (os error 39)");
  EXPECT_EQ(service.create_dir(v("folder"), false).error().message, "File exists (os error 17)");
}

// The file outside really exists, so a refusal here cannot be mistaken for a missing file. The
// operations tried on it answer with one and the same text naming the path, which shows that the
// scope's check comes before any look at the disk is reported.
TEST_F(FileServiceTest, EveryOperationRefusesPathsOutsideTheScope) {
  tmp.write("outside.md", "secret");
  const std::string outside = tmp / "outside.md";
  const std::string refusal = "path not allowed by the file scope: " + outside;
  EXPECT_EQ(service.exists(outside).error().message, refusal);
  EXPECT_EQ(service.read_text(outside).error().message, refusal);
  EXPECT_EQ(service.write_text(outside, "x").error().message, refusal);
  EXPECT_EQ(service.create_dir(outside, true).error().message, refusal);
  // A grant reaches downwards only: the parent of the granted folder is refused like any other
  // place outside.
  EXPECT_EQ(service.read_dir(tmp.path()).error().message, "path not allowed by the file scope: " + tmp.path());
  EXPECT_EQ(service.remove(outside).error().message, refusal);
  EXPECT_EQ(service.stat(outside).error().message, refusal);
  EXPECT_EQ(tmp.read("outside.md"), "secret");
}

// The three mark bytes EF BB BF vanish from the text. In the second file the lone byte E9 would
// open a three-byte character that never comes, so it turns into one U+FFFD, written EF BF BD.
TEST_F(FileServiceTest, ReadsTextAsValidUtf8) {
  tmp.write("v/bom.md", "\xEF\xBB\xBF# Title\n");
  tmp.write("v/latin1.md", "caf\xE9");
  EXPECT_EQ(*service.read_text(v("bom.md")), "# Title\n");
  EXPECT_EQ(*service.read_text(v("latin1.md")), "caf\xEF\xBF\xBD");
}

// Two bad bytes stand in the first file, at indexes 5 and 10. Both are replaced in the text, but
// the report names the first one alone: "# Caf" fills indexes 0 to 4, E9 stands at 5, and the line
// break after it cannot continue the character.
TEST_F(FileServiceTest, BoundedReadTellsWhereBytesStopBeingUtf8) {
  tmp.write("v/latin1.md", "# Caf\xE9\n\nNa\xEFve\n");
  // The literal is split in two because the letters c, a and f are hexadecimal digits and would
  // otherwise be read as part of the escape before them.
  tmp.write("v/bom.md", "\xEF\xBB\xBF" "caf\xC3\xA9");
  const auto latin1 = service.read_text_bounded(v("latin1.md"), 64, 64);
  ASSERT_TRUE(latin1.ok());
  EXPECT_EQ(latin1->not_utf8, "invalid utf-8 sequence of 1 bytes from index 5");
  EXPECT_EQ(latin1->text, "# Caf\xEF\xBF\xBD\n\nNa\xEF\xBF\xBDve\n");
  const auto bom = service.read_text_bounded(v("bom.md"), 64, 64);
  ASSERT_TRUE(bom.ok());
  EXPECT_EQ(bom->not_utf8, std::nullopt) << "a byte-order mark is UTF-8";
  // A head cut inside a character is not a fault of the file.
  const auto head = service.read_text_bounded(v("bom.md"), 4, 7);
  // The file has 3 + 3 + 2 = 8 bytes, above the whole limit of 4, so its first 7 are read: the
  // mark, "caf" and C3. C3 lost its second byte to the cut and is left out, and the mark is
  // dropped, which leaves "caf".
  ASSERT_TRUE(head.ok());
  EXPECT_FALSE(head->whole);
  EXPECT_EQ(head->not_utf8, std::nullopt);
  EXPECT_EQ(head->text, "caf");
}

TEST_F(FileServiceTest, BoundedReadAnswersSmallFilesWholeAndLargeOnesByTheirHead) {
  tmp.write("v/small.md", "\xEF\xBB\xBFsmall");
  // 20 bytes: "x" and then "\u20AC" (three bytes) repeated; a head of 9 bytes ends inside the third euro sign.
  std::string large = "x";
  while (large.size() < 20) large += "\xE2\x82\xAC";
  // The loop stops at the first length of 20 or more, so the file holds 1 + 7 × 3 = 22 bytes. A
  // head of 9 takes "x", two full euro signs (7 bytes so far) and two bytes of the third, which
  // are dropped.
  tmp.write("v/large.md", large);
  // The first entry is the access time and the second the modification time. 5,000,000 nanoseconds
  // are 5 milliseconds, hence the 005 at the end of the expected time.
  const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 5'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, v("large.md").c_str(), times, 0), 0);

  // The head limit of 4 plays no part, since the file fits the whole limit of 16. The size counts
  // the bytes on disk, mark included (3 + 5 = 8), while the text has 5.
  const auto small = service.read_text_bounded(v("small.md"), 16, 4);
  ASSERT_TRUE(small.ok());
  EXPECT_EQ(small->text, "small");
  EXPECT_TRUE(small->whole);
  EXPECT_EQ(small->size, 8u);

  const auto head = service.read_text_bounded(v("large.md"), 16, 9);
  ASSERT_TRUE(head.ok());
  EXPECT_EQ(head->text, "x\xE2\x82\xAC\xE2\x82\xAC");  // 7 bytes: the cut character is left out
  EXPECT_FALSE(head->whole);
  EXPECT_EQ(head->size, large.size());
  EXPECT_EQ(head->mtime_ms, 1'700'000'000'005);

  // The head limit of 1 makes a mistake at the boundary show at once: if a file of exactly the
  // limit counted as too large, the text would be a single "x".
  const auto exact = service.read_text_bounded(v("large.md"), large.size(), 1);
  ASSERT_TRUE(exact.ok());
  EXPECT_TRUE(exact->whole) << "a file of exactly the limit is whole";
  EXPECT_EQ(exact->text, large);
}

// Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does
// here, so a read that waited would hang the test rather than fail it.
TEST_F(FileServiceTest, BoundedReadRefusesWhatIsNotARegularFileWithoutWaiting) {
  tmp.write("v/folder/inner.md", "");
  ASSERT_EQ(::mkfifo(v("pipe.md").c_str(), 0600), 0);
  tmp.write("outside.md", "secret");
  EXPECT_EQ(service.read_text_bounded(v("folder"), 10, 10).error().message, "Is a directory (os error 21)");
  EXPECT_EQ(service.read_text_bounded(v("pipe.md"), 10, 10).error().message, "Invalid argument (os error 22)");
  EXPECT_EQ(service.read_text_bounded(v("missing.md"), 10, 10).error().message,
            "No such file or directory (os error 2)");
  EXPECT_EQ(service.read_text_bounded(tmp / "outside.md", 10, 10).error().message,
            "path not allowed by the file scope: " + (tmp / "outside.md"));
}

// Reads one list of paths twice, one by one and as a batch, and demands identical answers. The
// list mixes runs within one folder, which the batch may open relative to that folder, with paths
// that have to go through the ordinary read.
TEST_F(FileServiceTest, ReadingManyFilesInARowAnswersAsReadingEachOnItsOwn) {
  tmp.write("v/notes/a.md", "alpha");
  tmp.write("v/notes/b.md", "caf\xE9");
  tmp.write("v/notes/long.md", std::string(40, 'x'));
  tmp.write("v/notes/sub/inner.md", "inner");
  tmp.write("outside/secret.md", "secret");
  tmp.write("single/one.md", "one");
  tmp.write("single/two.md", "two");
  // A single file is granted here, not its folder. two.md lies right beside it, so a batch that
  // admitted whatever stands in an already opened folder would give itself away.
  ASSERT_TRUE(scope.grant_file(tmp / "single/one.md").ok());
  fs::create_symlink(tmp / "v/notes/a.md", tmp / "v/notes/link-in.md");
  fs::create_symlink(tmp / "outside/secret.md", tmp / "v/notes/link-out.md");
  fs::create_symlink(tmp / "v/notes", tmp / "v/linked");
  fs::create_symlink(tmp / "outside", tmp / "v/out");
  ASSERT_EQ(::mkfifo(v("notes/pipe.md").c_str(), 0600), 0);
  // The checks below refer to these paths by position, and the last one expects the two front
  // entries, so new cases belong at the end. notes/a.md comes back as entry 18, after paths in
  // other folders, to have the batch return to a folder it has left.
  const std::vector<std::string> paths = {
      v("notes/a.md"),        v("notes/b.md"),         v("notes/long.md"),     v("notes/link-in.md"),
      v("notes/link-out.md"), v("notes/sub"),          v("notes/pipe.md"),     v("notes/missing.md"),
      v("linked/a.md"),       v("out/secret.md"),      v("none/x.md"),         tmp / "v//notes/a.md",
      v("notes/./b.md"),      v("notes/sub/../a.md"),  v("notes/a.md/"),       tmp / "outside/secret.md",
      tmp / "single/one.md",  tmp / "single/two.md",   v("notes/a.md"),        "relative/a.md",
  };
  // Flattens an answer into one line so that two answers can be compared as text. A missing time
  // shows as -1 and a text without bad bytes as "utf-8", so every field of the answer takes part
  // in the comparison.
  const auto described = [](const FileResult<BoundedText>& read) {
    if (!read.ok()) return "error: " + read.error().message;
    return read->text + " | " + std::to_string(read->size) + " | " + std::to_string(read->mtime_ms.value_or(-1)) + " | " +
           (read->whole ? "whole" : "head") + " | " + read->not_utf8.value_or("utf-8");
  };
  std::vector<std::string> each, together;
  // With a whole limit of 32 and a head limit of 8, long.md with its 40 bytes is the file that
  // comes back as a head.
  for (const std::string& path : paths) each.push_back(path + ": " + described(service.read_text_bounded(path, 32, 8)));
  service.read_texts_bounded(paths, 32, 8, [&](const std::string& path, FileResult<BoundedText> read) {
    together.push_back(path + ": " + described(read));
    return true;
  });
  // Nothing touches the files between the two passes, so even the modification times must agree.
  EXPECT_EQ(together, each);
  // What the cases stand for.
  const auto answered = [&](std::size_t i) { return each[i].substr(paths[i].size() + 2); };
  EXPECT_TRUE(answered(0).starts_with("alpha | 5 | ")) << each[0];
  EXPECT_TRUE(answered(0).ends_with(" | whole | utf-8")) << each[0];
  // The byte E9 at index 3 is the last one in the file, so the sequence is reported as incomplete.
  // Followed by a byte that does not fit, as in the bounded read test above, it is reported as
  // invalid instead.
  EXPECT_TRUE(answered(1).ends_with(" | whole | incomplete utf-8 byte sequence from index 3")) << each[1];
  EXPECT_TRUE(answered(2).starts_with("xxxxxxxx | 40 | ") && answered(2).ends_with(" | head | utf-8")) << each[2];
  EXPECT_TRUE(answered(3).starts_with("alpha | 5 | ")) << "a link inside the vault is read through: " << each[3];
  EXPECT_EQ(answered(4), "error: path not allowed by the file scope: " + paths[4]);
  EXPECT_EQ(answered(5), "error: Is a directory (os error 21)");
  EXPECT_EQ(answered(6), "error: Invalid argument (os error 22)");
  EXPECT_EQ(answered(7), "error: No such file or directory (os error 2)");
  EXPECT_TRUE(answered(8).starts_with("alpha | 5 | ")) << "a linked folder inside the vault is read through: " << each[8];
  EXPECT_EQ(answered(9), "error: path not allowed by the file scope: " + paths[9]);
  EXPECT_TRUE(answered(16).starts_with("one | 3 | ")) << "a single granted file: " << each[16];
  EXPECT_EQ(answered(17), "error: path not allowed by the file scope: " + paths[17]);

  // An answer that is not wanted ends the reading.
  std::vector<std::string> taken;
  // The callback answers true after the first path and false after the second. The second answer
  // is still handed over, because the callback decides after seeing it; the third path is no
  // longer offered.
  service.read_texts_bounded(paths, 32, 8, [&](const std::string& path, FileResult<BoundedText>) {
    taken.push_back(path);
    return taken.size() < 2;
  });
  EXPECT_EQ(taken, (std::vector<std::string>{v("notes/a.md"), v("notes/b.md")}));
}

TEST_F(FileServiceTest, AWholeReadTakesARegularFileOfBoundedSizeAndNeverWaits) {
  // A pipe in the vault (a state file turned into one) is refused at once instead of waiting for a writer.
  tmp.write("v/settings.json", "{}");
  ASSERT_EQ(::mkfifo(v("themes.json").c_str(), 0600), 0);
  EXPECT_EQ(service.read_text(v("themes.json")).error().message, "Invalid argument (os error 22)");
  // The source is refused before a target appears: the check after this one finds no copy.json.
  EXPECT_EQ(service.copy_file(v("themes.json"), v("copy.json")).error().message, "Invalid argument (os error 22)");
  EXPECT_FALSE(fs::exists(tmp / "v/copy.json"));
  // A file above the bound is refused by its size, unread; one at the bound is read whole.
  const std::string path = tmp / "v/big.json";
  { std::ofstream(path) << ""; }
  // Growing the file fills it with zero bytes, so the test need not write 16 MiB itself. The size
  // is 16,777,216 + 1, one byte above the bound, and the refusal must quote exactly that number.
  fs::resize_file(path, kMaxWholeReadBytes + 1);
  EXPECT_EQ(service.read_text(v("big.json")).error().message,
            std::string(kTooLargeToReadWhole) + std::to_string(kMaxWholeReadBytes + 1) + " bytes)");
  // A copy is made piece by piece: any size is copied.
  ASSERT_TRUE(service.copy_file(v("big.json"), v("copy.json")).ok());
  EXPECT_EQ(fs::file_size(tmp / "v/copy.json"), kMaxWholeReadBytes + 1);
  // Now exactly at the bound, which is still read whole. A zero byte is valid UTF-8 and takes one
  // byte, so the text is as long as the file.
  fs::resize_file(path, kMaxWholeReadBytes);
  auto whole = service.read_text(v("big.json"));
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  EXPECT_EQ(whole->size(), kMaxWholeReadBytes);
}

// Success and refusal are both fine for a single save, since which one happens depends on timing.
// The verdict comes from the outside folder, which must hold the same single file with the same
// content at the end.
TEST_F(FileServiceTest, AFolderSwappedForALinkDuringSavesIsNeverWrittenThrough) {
  // One thread saves notes into v/notes while another keeps swapping that folder for a link to a folder outside
  // the vault: every save lands in the vault or is refused, and nothing is ever made outside.
  tmp.write("v/notes/keep.md", "k");
  tmp.write("outside/secret.md", "s");
  const std::string notes = tmp / "v/notes", real = tmp / "v/notes-real", link = tmp / "v/notes-link";
  fs::create_symlink(tmp / "outside", link);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    std::error_code ignored;
    while (!done.load()) {
      // Mostly a real folder, so that most saves pass the scope's check and some meet the swap right after it.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      // The four renames form a round that ends where it began. Between the first and the second,
      // notes does not exist at all, so a save may also fail because the folder is missing.
      // Renaming a link moves the link itself, not the folder it points to.
      fs::rename(notes, real, ignored);
      fs::rename(link, notes, ignored);  // now a link out of the vault
      std::this_thread::yield();
      fs::rename(notes, link, ignored);
      fs::rename(real, notes, ignored);
    }
  });
  int saved = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    // Fifty names are used over and over, so the saves both create new files and replace old ones
    // while the folder is being swapped.
    const auto written = service.write_text(v("notes/n" + std::to_string(i % 50) + ".md"), "note " + std::to_string(i));
    const auto made = service.create_dir(v("notes/sub" + std::to_string(i % 50)), false);
    const auto removed = service.remove(v("notes/sub" + std::to_string(i % 50)));
    (written.ok() ? saved : refused) += 1;
    (void)made;
    (void)removed;
  }
  // The swapper has to be stopped and joined before the disk is judged, and before the flag and
  // the paths it refers to go out of scope.
  done = true;
  swapper.join();
  std::vector<std::string> outside;
  for (const auto& entry : fs::directory_iterator(tmp / "outside")) outside.push_back(entry.path().filename());
  EXPECT_EQ(outside, std::vector<std::string>{"secret.md"});
  EXPECT_EQ(tmp.read("outside/secret.md"), "s");
  // Without this the test would also pass if each save were refused. The number of refusals is
  // printed and not checked, because it depends on how the threads happen to run.
  EXPECT_GT(saved, 0);
  std::printf("saves written %d, refused %d\n", saved, refused);
}

TEST_F(FileServiceTest, AFolderOrFileSwappedForALinkOutOfTheVaultIsNeverReadFrom) {
  // Two threads keep exchanging, in one step each, a folder of the vault with a link to a folder outside it and a
  // file of the vault with a link to a file outside it, while every read of bytes goes on: each answer holds the
  // vault's bytes or is refused, and no copy ever holds the outside's.
  tmp.write("v/notes/n.md", "inside note");
  tmp.write("v/file.md", "inside file");
  tmp.write("outside/notes/n.md", "OUTSIDE");
  tmp.write("outside/secret.md", "OUTSIDE");
  fs::create_directory_symlink(tmp / "outside/notes", tmp / "v/notes-link");
  fs::create_symlink(tmp / "outside/secret.md", tmp / "v/file-link.md");
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0};
  const auto swapper = [&](const std::string& a, const std::string& b) {
    // The two paths are copied into the thread because it outlives this call and the temporary
    // strings passed to it. The flag and the counter are shared by reference, so both threads must
    // be joined before those go away.
    return std::thread([&, a, b] {
      while (!done.load()) {
        // Exchanges the two names in one atomic step, so either name exists at every moment: a
        // reader finds the real entry or the link, but no gap as with separate renames. Only
        // successful exchanges are counted, and the check that the count is above zero shows that
        // the file system supports them.
        if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
      }
    });
  };
  std::thread folders = swapper(tmp / "v/notes", tmp / "v/notes-link");
  std::thread files = swapper(tmp / "v/file.md", tmp / "v/file-link.md");

  struct Source {
    std::string path;
    std::string bytes;
  };
  const Source sources[] = {{v("notes/n.md"), "inside note"}, {v("file.md"), "inside file"}};
  int read = 0, refused = 0;
  // A refusal is an acceptable answer and is merely counted. An answer with text has to match the
  // vault's bytes exactly, so a single byte from outside fails the test.
  const auto expect_inside = [&](const FileResult<std::string>& text, const Source& source, const char* how) {
    if (!text.ok()) return void(++refused);
    ++read;
    EXPECT_EQ(*text, source.bytes) << how << " of " << source.path;
  };
  for (int i = 0; i < 1000; ++i) {
    for (const Source& source : sources) {
      const auto copied = service.copy_file(source.path, v("copy.md"));
      // The copy lands directly in v, which is not swapped here, so reading it back is not part of
      // the race. After a refused copy the file may still hold an earlier round's bytes, and it is
      // not read.
      expect_inside(copied.ok() ? FileResult<std::string>(tmp.read("v/copy.md")) : copied.error(), source, "copy");
      expect_inside(service.read_text(source.path), source, "read_text");
      const auto bounded = service.read_text_bounded(source.path, 1024, 1024);
      expect_inside(bounded.ok() ? FileResult<std::string>(bounded->text) : bounded.error(), source, "bounded read");
    }
    // The callback gets one answer per path in the order given, refusals included, so a plain
    // counter keeps the answers in step with their sources.
    int at = 0;
    service.read_texts_bounded({sources[0].path, sources[1].path}, 1024, 1024, [&](const std::string&, auto text) {
      expect_inside(text.ok() ? FileResult<std::string>(text->text) : text.error(), sources[at++], "batched read");
      return true;
    });
  }
  done = true;
  folders.join();
  files.join();
  EXPECT_GT(swaps.load(), 0);
  EXPECT_GT(read + refused, 0);
  std::printf("swaps %d; reads of the vault's bytes %d, refused %d\n", swaps.load(), read, refused);
}

TEST_F(FileServiceTest, AFolderOrFileSwappedForALinkOutOfTheVaultIsNeverListedOrDescribed) {
  // As above, while the folder is listed and the files are described: no answer ever names what only the outside
  // folder holds or tells the size of a file outside.
  tmp.write("v/notes/n.md", "inside note");
  tmp.write("v/file.md", "inside file");
  tmp.write("outside/notes/n.md", "OUTSIDE, longer than the note inside");
  tmp.write("outside/notes/only-outside.md", "OUTSIDE");
  tmp.write("outside/secret.md", "OUTSIDE, longer than the file inside");
  fs::create_directory_symlink(tmp / "outside/notes", tmp / "v/notes-link");
  fs::create_symlink(tmp / "outside/secret.md", tmp / "v/file-link.md");
  // "inside note" and "inside file" are both 11 bytes long, and the texts outside are longer. The
  // size alone therefore tells which file was looked at.
  const std::uint64_t inside_size = 11;
  ExchangeLoop folders(tmp / "v/notes", tmp / "v/notes-link");
  ExchangeLoop files(tmp / "v/file.md", tmp / "v/file-link.md");

  // Leaks are counted per operation and compared once at the end, so a leak that shows in hundreds
  // of rounds gives one readable line instead of hundreds of failures.
  std::map<std::string, int> told_outside;  // by the operation that told something of the outside
  // A refused listing passes. In a successful one neither the name found only outside nor a size
  // other than 11 may appear; an entry without a size passes too, since nothing was told about it.
  const auto entries_inside = [&](const FileResult<std::vector<DirEntry>>& entries) {
    return !entries.ok() || std::none_of(entries->begin(), entries->end(), [&](const DirEntry& entry) {
      return entry.name == "only-outside.md" || (entry.size && *entry.size != inside_size);
    });
  };
  const auto size_inside = [&](const FileResult<FileInfo>& info) { return !info.ok() || info->size == inside_size; };
  const auto check = [&](const char* how, bool inside) {
    if (!inside) ++told_outside[how];
  };
  for (int i = 0; i < 1000; ++i) {
    check("read_dir", entries_inside(service.read_dir(v("notes"))));
    check("list_files", entries_inside(service.list_files(v("notes"), ".md")));
    const auto found = service.find_files(v("notes"), ".md", 100);
    // Found paths are relative to the folder asked about, so a leaked file would appear under its
    // bare name.
    check("find_files", !found.ok() || std::count(found->begin(), found->end(), "only-outside.md") == 0);
    check("stat of the note", size_inside(service.stat(v("notes/n.md"))));
    check("stat of the file", size_inside(service.stat(v("file.md"))));
    // The description must fail in both states of the swap: the real folder has no such file, and
    // the way through the link is refused.
    check("stat of what only the outside holds", !service.stat(v("notes/only-outside.md")).ok());
    // False and a refusal are both right answers here. Only a true would reveal the file outside.
    const auto outside_exists = service.exists(v("notes/only-outside.md"));
    check("exists of what only the outside holds", !(outside_exists.ok() && *outside_exists));
  }
  folders.stop();
  files.stop();
  EXPECT_GT(folders.swaps(), 0);
  EXPECT_GT(files.swaps(), 0);
  EXPECT_EQ(told_outside, (std::map<std::string, int>{}));
}

TEST_F(FileServiceTest, TheVaultFolderItselfSwappedForALinkOutOfItIsNeverGoneThrough) {
  // The granted folder keeps changing places with a link to another folder, in one step each, while its files are
  // read, copied, listed, described and saved: nothing is ever read, listed or described from the other folder, and
  // nothing is made in it.
  tmp.write("v/notes/n.md", "inside note");
  tmp.write("elsewhere/notes/n.md", "OUTSIDE, longer than the note inside");
  tmp.write("elsewhere/notes/only-elsewhere.md", "OUTSIDE");
  fs::create_directory_symlink(tmp / "elsewhere", tmp / "v-link");
  ExchangeLoop swaps(tmp / "v", tmp / "v-link");

  std::map<std::string, int> told_outside;  // by the operation that went through the link
  const auto check = [&](const char* how, bool inside) {
    if (!inside) ++told_outside[how];
  };
  const auto text_inside = [](const FileResult<std::string>& text) { return !text.ok() || *text == "inside note"; };
  // Sizes are not compared in this listing, because the loop below saves a five-byte file into the
  // same folder.
  const auto entries_inside = [](const FileResult<std::vector<DirEntry>>& entries) {
    return !entries.ok() || std::none_of(entries->begin(), entries->end(), [](const DirEntry& entry) {
      return entry.name == "only-elsewhere.md";
    });
  };
  for (int i = 0; i < 1000; ++i) {
    check("read_text", text_inside(service.read_text(v("notes/n.md"))));
    const auto bounded = service.read_text_bounded(v("notes/n.md"), 1024, 1024);
    check("bounded read", !bounded.ok() || bounded->text == "inside note");
    check("read_dir", entries_inside(service.read_dir(v("notes"))));
    check("list_files", entries_inside(service.list_files(v("notes"), ".md")));
    const auto info = service.stat(v("notes/n.md"));
    check("stat", !info.ok() || info->size == 11);
    (void)service.write_text(v("notes/saved.md"), "saved");
    (void)service.create_dir(v("notes/made"), false);
  }
  swaps.stop();
  EXPECT_GT(swaps.swaps(), 0);
  EXPECT_EQ(told_outside, (std::map<std::string, int>{}));
  // After the loop stops, v may be the real folder or the link, depending on the last exchange.
  // The check goes through elsewhere, which keeps its place throughout.
  EXPECT_FALSE(fs::exists(tmp / "elsewhere/notes/saved.md"));
  EXPECT_FALSE(fs::exists(tmp / "elsewhere/notes/made"));
}

TEST_F(FileServiceTest, WriteReplacesThroughATemporaryFileAndKeepsPermissions) {
  tmp.write("v/note.md", "old content that is longer");
  // A save renames a new file over the old one, so the permissions would be lost unless they were
  // carried over. 0640 is set explicitly so that the check does not rest on the defaults of the
  // process.
  ASSERT_EQ(::chmod((tmp / "v/note.md").c_str(), 0640), 0);
  ASSERT_TRUE(service.write_text(v("note.md"), "new").ok());
  EXPECT_EQ(tmp.read("v/note.md"), "new");
  struct stat info;
  ASSERT_EQ(::stat((tmp / "v/note.md").c_str(), &info), 0);
  // The mode also holds the file type; the mask keeps the permission bits and the set-id and
  // sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_TRUE(service.write_text(v("fresh.md"), "h\xC3\xA9").ok());
  EXPECT_EQ(tmp.read("v/fresh.md"), "h\xC3\xA9");
  // No temporary file is left behind.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(tmp / "v")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fresh.md", "note.md"}));
}

// Notes written by other editors may start with a byte-order mark; reading drops it, and saving the text read (changed
// or not) must not drop it from the file.
TEST_F(FileServiceTest, AFileThatStartsWithAByteOrderMarkKeepsItWhenItsTextIsWrittenBack) {
  const std::string mark = "\xEF\xBB\xBF";
  // One save over a file in a given state. The name doubles as the file name, so the cases do not
  // touch one another's files.
  struct Case {
    const char* name;
    std::optional<std::string> before;  // none: no file yet
    std::optional<std::string> written;  // none: the text read
    std::string after;
  };
  for (const Case& c : std::vector<Case>{
           {"mark kept", mark + "# Title\n", "# Title\nmore\n", mark + "# Title\nmore\n"},
           {"read and written back", mark + mark + "x", std::nullopt, mark + mark + "x"},
           {"no mark added", "# Title\n", "# New\n", "# New\n"},
           {"mark inside left alone", "x" + mark, "y" + mark, "y" + mark},
           {"new file", std::nullopt, "new", "new"},
       }) {
    const std::string name = std::string(c.name) + ".md";
    if (c.before) tmp.write("v/" + name, *c.before);
    // In the case with two marks the read drops one and gives mark + "x". The save finds that the
    // old file began with a mark and puts one in front, so both are back. A rule that added a mark
    // only when the text lacked one would lose the second.
    const std::string text = c.written ? *c.written : *service.read_text(v(name));
    ASSERT_TRUE(service.write_text(v(name), text).ok()) << c.name;
    EXPECT_EQ(tmp.read("v/" + name), c.after) << c.name;
  }
}

TEST_F(FileServiceTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  tmp.write("v/note.md", "old");
  // A file-size limit makes the write fail halfway, also for root; the signal it raises is ignored here.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards without special rights.
  struct rlimit small = saved;
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // 100 bytes do not fit under the limit of 8, so the write breaks off partway. The result is kept
  // and judged after the limit is restored: the limit holds for the whole process, and a failing
  // assertion returns at once and would leave it in force for later tests.
  const auto result = service.write_text(v("note.md"), std::string(100, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "File too large (os error 27)");
  EXPECT_EQ(tmp.read("v/note.md"), "old");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(tmp / "v")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"note.md"});
}

// The rename has to land on the link's target. Aimed at the link's own name, it would replace the
// link with a plain file and leave a.md with its old content, which the two checks would show.
TEST_F(FileServiceTest, WriteThroughAnInnerLinkReplacesItsTarget) {
  tmp.write("v/notes/a.md", "a");
  fs::create_symlink(tmp / "v/notes/a.md", tmp / "v/link.md");
  ASSERT_TRUE(service.write_text(v("link.md"), "b").ok());
  EXPECT_EQ(tmp.read("v/notes/a.md"), "b");
  EXPECT_TRUE(fs::is_symlink(tmp / "v/link.md"));
}

// Names of the files created in `folder` while `action` runs, from the kernel's own notifications.
template <class Action>
std::vector<std::string> files_created_in(const fs::path& folder, Action action) {
  // Non-blocking, so that the loop below ends with a failed read once the queue is empty instead
  // of waiting for further events.
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  // The watch must stand before the action runs, or the creation would be missed. It asks for
  // created names alone: a rename into the folder is reported as a move, so the final name of a
  // save does not show up here, just its temporary file.
  EXPECT_GE(::inotify_add_watch(fd, folder.c_str(), IN_CREATE), 0);
  action();
  std::vector<std::string> names;
  // Event structures are read straight out of this buffer, so it needs their alignment.
  alignas(inotify_event) char buffer[8192];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    for (char* p = buffer; p < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      // The name is padded with zero bytes to the length given in the event; building a string
      // from the pointer stops at the first of them. An event without a name has length 0 and is
      // passed over.
      if (event->len > 0) names.emplace_back(event->name);
      // Events vary in size, so the next one starts after the fixed header and the padded name of
      // this one.
      p += sizeof(inotify_event) + event->len;
    }
  }
  ::close(fd);
  return names;
}

// Sync never takes a save's temporary file for a vault file, nor a file of another program's for a temporary of the
// saves: a save goes through a temporary of the program's own name, hidden and never a note.
TEST_F(FileServiceTest, ASaveGoesThroughATemporaryOfTheProgramsOwnName) {
  tmp.write("v/notes/a.md", "before");
  // a.md already exists and today.json does not, so both replacing and creating are covered. In
  // either case exactly one creation may be seen, which rules out a file made directly under its
  // final name.
  for (const std::string name : {"a.md", "today.json"}) {
    const auto created = files_created_in(tmp / "v/notes", [&] { ASSERT_TRUE(service.write_text(v("notes/" + name), "after").ok()); });
    ASSERT_EQ(created.size(), 1u) << name;
    EXPECT_TRUE(vault_sync::is_own_temporary_name(created[0])) << created[0];
    EXPECT_TRUE(created[0].starts_with("." + name)) << created[0];
    EXPECT_FALSE(created[0].ends_with(".md")) << created[0];
    EXPECT_EQ(tmp.read("v/notes/" + name), "after");
  }
}

TEST_F(FileServiceTest, ListsEntriesWithFolderAndLinkFlags) {
  tmp.write("v/a.md", "");
  tmp.write("v/sub/b.md", "");
  fs::create_directory_symlink(tmp / "v/sub", tmp / "v/sublink");
  fs::create_symlink(tmp / "v/nothing", tmp / "v/dangling");
  auto entries = service.read_dir(v(""));
  ASSERT_TRUE(entries.ok());
  // The service promises the system's listing order, which is not fixed, so the entries are sorted
  // before they are checked by position.
  std::sort(entries->begin(), entries->end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries->size(), 4u);
  // Folder and file are judged after following links, the link flag by the entry itself. A link to
  // a folder is thus "d-l", and a dangling one is neither folder nor file and shows "--l".
  const auto flags = [](const DirEntry& e) {
    return std::string(e.is_directory ? "d" : "-") + (e.is_file ? "f" : "-") + (e.is_symlink ? "l" : "-");
  };
  EXPECT_EQ((*entries)[0].name, "a.md");
  EXPECT_EQ(flags((*entries)[0]), "-f-");
  EXPECT_EQ((*entries)[1].name, "dangling");
  EXPECT_EQ(flags((*entries)[1]), "--l");
  EXPECT_EQ((*entries)[2].name, "sub");
  EXPECT_EQ(flags((*entries)[2]), "d--");
  EXPECT_EQ((*entries)[3].name, "sublink");
  EXPECT_EQ(flags((*entries)[3]), "d-l");
}

TEST_F(FileServiceTest, ListingGivesEachEntryTheTimeStatGives) {
  tmp.write("v/a.md", "");
  tmp.write("v/sub/b.md", "");
  tmp.write("outside.md", "");
  fs::create_symlink(tmp / "v/a.md", tmp / "v/inner.md");
  fs::create_symlink(tmp / "outside.md", tmp / "v/escape.md");
  fs::create_symlink(tmp / "v/nothing", tmp / "v/dangling.md");
  const auto set_time = [&](const std::string& path, long nanoseconds) {
    const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  // One nanosecond short of a full second: 999.999999 milliseconds must be cut to 999. Rounding
  // would carry into the next second and give 1,700,000,001,000.
  set_time(v("a.md"), 999'999'999);
  // Set after b.md was written, because creating a file in a folder changes the folder's own
  // modification time.
  set_time(v("sub"), 1'000'000);
  // The file outside gets a known time as well, so a listing that looked through the escaping link
  // would show 1,700,000,000,000 instead of none.
  set_time(tmp / "outside.md", 0);
  auto entries = service.read_dir(v(""));
  ASSERT_TRUE(entries.ok());
  std::map<std::string, std::optional<std::int64_t>> times;
  std::map<std::string, std::optional<std::uint64_t>> sizes;
  for (const DirEntry& e : *entries) {
    times[e.name] = e.mtime_ms;
    sizes[e.name] = e.size;
  }
  const std::map<std::string, std::optional<std::int64_t>> expected = {
      {"a.md", 1'700'000'000'999},
      {"sub", 1'700'000'000'001},
      {"inner.md", 1'700'000'000'999},  // a link inside the scope: its target's time
      {"escape.md", std::nullopt},      // a link out of the scope: stat() refuses it, so no time
      {"dangling.md", std::nullopt},
  };
  EXPECT_EQ(times, expected);
  // Sizes are told for files only, under the same rule.
  const std::map<std::string, std::optional<std::uint64_t>> expected_sizes = {
      {"a.md", 0}, {"sub", std::nullopt}, {"inner.md", 0}, {"escape.md", std::nullopt}, {"dangling.md", std::nullopt}};
  EXPECT_EQ(sizes, expected_sizes);
  // Ties the listing to the single call: where stat refuses or fails, the listing must have no
  // time, and otherwise both must agree.
  for (const auto& [name, time] : times) {
    const auto info = service.stat(v(name));
    EXPECT_EQ(info.ok() ? info->mtime_ms : std::nullopt, time) << name;
  }
}

TEST_F(FileServiceTest, ListingFilesKeepsTheMatchingEntriesThatAreNotFoldersWithTheirTimes) {
  tmp.write("v/a.md", "123");
  tmp.write("v/b.txt", "");
  tmp.write("v/sub.md/inner.md", "");
  tmp.write("outside.md", "");
  fs::create_symlink(tmp / "v/a.md", tmp / "v/inner.md");
  fs::create_symlink(tmp / "outside.md", tmp / "v/escape.md");
  fs::create_symlink(tmp / "v/nothing", tmp / "v/dangling.md");
  fs::create_directory_symlink(tmp / "v/sub.md", tmp / "v/folder-link.md");
  auto listed = service.list_files(v(""), ".md");
  ASSERT_TRUE(listed.ok());
  std::map<std::string, std::pair<std::optional<std::int64_t>, std::optional<std::uint64_t>>> got;
  for (const DirEntry& e : *listed) got[e.name] = {e.mtime_ms, e.size};
  // Of the seven entries b.txt falls out by its suffix, and sub.md and folder-link.md because they
  // are folders once links are followed. The links that lead outside or nowhere stay, as they are
  // not known to be folders, but carry no time.
  ASSERT_EQ(got.size(), 4u);
  const auto a = service.stat(v("a.md"));
  EXPECT_EQ(got["a.md"], std::make_pair(a->mtime_ms, std::optional<std::uint64_t>(3)));
  EXPECT_EQ(got["inner.md"], got["a.md"]) << "a link inside the scope: its target's time and size";
  EXPECT_EQ(got["escape.md"].first, std::nullopt) << "a link out of the scope: no time";
  EXPECT_EQ(got["dangling.md"].first, std::nullopt);
  // The same entries as read_dir gives, less folders and other names.
  std::vector<std::string> from_read_dir;
  for (const DirEntry& e : *service.read_dir(v(""))) {
    if (!e.is_directory && e.name.ends_with(".md")) from_read_dir.push_back(e.name);
  }
  std::sort(from_read_dir.begin(), from_read_dir.end());
  EXPECT_EQ(from_read_dir, (std::vector<std::string>{"a.md", "dangling.md", "escape.md", "inner.md"}));
  EXPECT_EQ(service.list_files(v("missing"), ".md").error().message, "No such file or directory (os error 2)");
  EXPECT_EQ(service.list_files(tmp.path(), ".md").error().message, "path not allowed by the file scope: " + tmp.path());
}

TEST_F(FileServiceTest, ListingALargeFolderTellsEveryEntryItsOwnTimeAndSize) {
  // Enough entries that the folder is looked at by several threads: each entry must still get its own answer.
  constexpr int kFiles = 10000;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "v/n" + std::to_string(i) + ".md";
    // Sizes run from 0 to 96 and start over, so files with neighbouring numbers differ in size,
    // and an answer given to the wrong entry would be noticed below.
    tmp.write(name, std::string(static_cast<std::size_t>(i % 97), 'x'));
    // Adds ten folders, for i = 7, 1007 and so on up to 9007, whose names also end in .md. They
    // must be left out, so the listing still has exactly 10,000 entries.
    if (i % 1000 == 7) fs::create_directory(tmp / ("v/d" + std::to_string(i) + ".md"));
  }
  auto listed = service.list_files(v(""), ".md");
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), static_cast<std::size_t>(kFiles));
  std::map<std::string, std::uint64_t> sizes;
  for (const DirEntry& e : *listed) {
    ASSERT_TRUE(e.is_file && e.mtime_ms && e.size) << e.name;
    sizes[e.name] = *e.size;
  }
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(sizes["n" + std::to_string(i) + ".md"], static_cast<std::uint64_t>(i % 97));
}

TEST_F(FileServiceTest, FindingFilesWalksEveryFolderButFollowsNoLink) {
  tmp.write("v/plan (conflict, x, 2025-01-02)", "");
  tmp.write("v/insights/a (conflict, d, 2025-01-02).md", "");
  tmp.write("v/insights/a.md", "");
  tmp.write("v/insights/deep/er/b (conflict, d, 2025-03-04).md", "");
  tmp.write("v/.velmora/today (conflict, d, 2025-01-02).json", "");
  tmp.write("outside/c (conflict, d, 2025-01-02).md", "");
  fs::create_directory_symlink(tmp / "outside", tmp / "v/outside-link");
  // A link from the vault to itself: a walk that followed it would report the same files again
  // below loop/, and again below that.
  fs::create_directory_symlink(tmp / "v", tmp / "v/loop");
  auto found = service.find_files(v(""), " (conflict,", 100);
  ASSERT_TRUE(found.ok());
  std::sort(found->begin(), found->end());
  EXPECT_EQ(*found, (std::vector<std::string>{".velmora/today (conflict, d, 2025-01-02).json",
                                              "insights/a (conflict, d, 2025-01-02).md",
                                              "insights/deep/er/b (conflict, d, 2025-03-04).md",
                                              "plan (conflict, x, 2025-01-02)"}));
  // Which two files are found first depends on the listing order, so just the number is checked.
  EXPECT_EQ(service.find_files(v(""), " (conflict,", 2)->size(), 2u);
  EXPECT_EQ(service.find_files(tmp / "outside", "c", 10).error().message,
            "path not allowed by the file scope: " + (tmp / "outside"));
}

TEST_F(FileServiceTest, AFolderNestedFarPastThePathLimitIsSkippedAndEverythingElseListed) {
  // 2,100 levels: deeper than any path the system takes whole, and than a walk by recursion would survive.
  tmp.write("v/top (conflict, d, 2025-01-02).md", "");
  fs::create_directories(tmp / "v/near");
  fs::create_directories(tmp / "v/far");
  // near itself plus 63 folders below it make 64, the deepest level still searched, so the file at
  // the bottom must be found.
  vault_sync::testing::make_nested_folders(tmp / "v/near", kMaxFindDepth - 1, "n (conflict, d, 2025-01-02).md");
  vault_sync::testing::make_nested_folders(tmp / "v/far", 2100, "f (conflict, d, 2025-01-02).md");
  // Even one-letter names cost two bytes a level with their slash, so 2,100 levels need at least
  // 4,200 bytes, more than the 4,096 Linux takes for a path.
  const std::string bottom = nested_folder_path(tmp / "v/far", 2100);

  auto found = service.find_files(v(""), " (conflict,", 100);
  ASSERT_TRUE(found.ok()) << found.error().message;
  std::sort(found->begin(), found->end());
  const std::string near = nested_folder_path("near", kMaxFindDepth - 1);
  EXPECT_EQ(*found, (std::vector<std::string>{near + "/n (conflict, d, 2025-01-02).md", "top (conflict, d, 2025-01-02).md"}));

  auto top = service.read_dir(v(""));
  ASSERT_TRUE(top.ok()) << top.error().message;
  // The unreachable depths below far do not spoil a listing of the top: far is reported as an
  // entry like near and the note beside them.
  EXPECT_EQ(top->size(), 3u);
  EXPECT_EQ(service.list_files(v(""), ".md")->size(), 1u);
  // The deepest folder's own path is longer than the system takes: refused at once with the reason.
  EXPECT_EQ(service.read_dir(bottom).error().message, kPathTooLong);
  EXPECT_EQ(service.list_files(bottom, ".md").error().message, kPathTooLong);
  EXPECT_EQ(service.read_text(bottom + "/f (conflict, d, 2025-01-02).md").error().message, kPathTooLong);
}

TEST_F(FileServiceTest, AnotherFolderPutInThePlaceOfTheVaultFolderIsNotTheGrant) {
  // The vault folder is moved away and another one moved to its path: it is refused until granted again.
  tmp.write("v/notes/n.md", "inside note");
  ASSERT_TRUE(scope.grant_folder(tmp / "v").ok()) << "the grant takes the folder standing there now";
  tmp.write("other/notes/n.md", "OTHER");
  // A rename changes the path of a folder but not its identity. The grant belongs to the folder
  // that was moved away, so the one now standing at the same path does not inherit it, although
  // its files have the expected names.
  fs::rename(tmp / "v", tmp / "moved-away");
  fs::rename(tmp / "other", tmp / "v");

  // Turns a success into the text "done", so an operation that wrongly succeeds fails the
  // comparison under its own name instead of asking a good result for an error.
  const auto failure = [](const auto& result) { return result.ok() ? std::string("done") : result.error().message; };
  // The operations run while this table is filled, before any answer is checked, so the two saving
  // calls have had their chance to leave something behind.
  const std::map<std::string, std::string> answers = {
      {"read_text", failure(service.read_text(v("notes/n.md")))},
      {"bounded read", failure(service.read_text_bounded(v("notes/n.md"), 1024, 1024))},
      {"read_dir", failure(service.read_dir(v("notes")))},
      {"read_dir of the vault", failure(service.read_dir(tmp / "v"))},
      {"list_files", failure(service.list_files(v("notes"), ".md"))},
      {"stat", failure(service.stat(v("notes/n.md")))},
      {"stat of the vault", failure(service.stat(tmp / "v"))},
      {"exists", failure(service.exists(v("notes/n.md")))},
      {"write_text", failure(service.write_text(v("notes/saved.md"), "saved"))},
      {"create_dir", failure(service.create_dir(v("notes/made"), true))},
  };
  for (const auto& [how, answer] : answers) EXPECT_EQ(answer, "Stale file handle (os error 116)") << how;
  EXPECT_FALSE(fs::exists(tmp / "v/notes/saved.md"));
  EXPECT_FALSE(fs::exists(tmp / "v/notes/made"));

  ASSERT_TRUE(scope.grant_folder(tmp / "v").ok());
  EXPECT_EQ(*service.read_text(v("notes/n.md")), "OTHER") << "granted again, the folder there now is the vault";
}

TEST_F(FileServiceTest, CreatesRemovesAndDescribes) {
  ASSERT_TRUE(service.create_dir(v("a/b/c"), true).ok());
  ASSERT_TRUE(service.create_dir(v("a/b/c"), true).ok()) << "an existing folder is fine when recursive";
  EXPECT_EQ(*service.exists(v("a/b/c")), true);
  EXPECT_EQ(*service.exists(v("a/b/none")), false);
  ASSERT_TRUE(service.write_text(v("a/b/c/n.md"), "12345").ok());
  const auto info = service.stat(v("a/b/c/n.md"));
  ASSERT_TRUE(info.ok());
  EXPECT_TRUE(info->is_file);
  EXPECT_EQ(info->size, 5u);
  ASSERT_TRUE(info->mtime_ms.has_value());
  // The lower bound has thirteen digits, as present times in milliseconds do. A time given in
  // seconds by mistake has ten and would fail.
  EXPECT_GT(*info->mtime_ms, 1'600'000'000'000);
  // The file goes first, since a folder is removed only when it is empty.
  ASSERT_TRUE(service.remove(v("a/b/c/n.md")).ok());
  ASSERT_TRUE(service.remove(v("a/b/c")).ok());
  EXPECT_FALSE(fs::exists(tmp / "v/a/b/c"));
}

TEST_F(FileServiceTest, RemovingALinkLeavesItsTargetOutside) {
  tmp.write("outside.md", "keep");
  // Nothing has been written under v in this test, so the folder is made here for the link to have
  // a place. If it exists already, the call changes nothing.
  fs::create_directories(tmp / "v");
  fs::create_symlink(tmp / "outside.md", tmp / "v/link.md");
  // The link leads outside, where reading would be refused, yet removing it is allowed: the entry
  // itself lies in the vault, and the removal does not go through it.
  ASSERT_TRUE(service.remove(v("link.md")).ok());
  EXPECT_EQ(tmp.read("outside.md"), "keep");
}

}  // namespace
}  // namespace velmora::files

namespace velmora::files {
namespace {

TEST_F(FileServiceTest, CopyReplacesTheTargetWithTheExactBytes) {
  // Holds what a text read would change or a C string would cut: a leading mark, a lone Latin-1
  // byte and a zero byte, 3 + 4 + 4 = 11 bytes. The lengths are passed explicitly because "\0end"
  // taken as a C string would be empty.
  const std::string bytes = std::string("\xEF\xBB\xBF", 3) + "caf\xE9" + std::string("\0end", 4);
  tmp.write("v/a (conflict, d, 2025-01-02).md", bytes);
  tmp.write("v/a.md", "mine");
  ASSERT_TRUE(service.copy_file(v("a (conflict, d, 2025-01-02).md"), v("a.md")).ok());
  EXPECT_EQ(tmp.read("v/a.md"), bytes);
  tmp.write("outside.md", "secret");
  // Both ends of a copy are checked against the scope: a source outside would bring foreign bytes
  // in, a target outside would carry the vault's bytes out.
  EXPECT_FALSE(service.copy_file(tmp / "outside.md", v("a.md")).ok());
  EXPECT_FALSE(service.copy_file(v("a.md"), tmp / "outside.md").ok());
  EXPECT_EQ(tmp.read("outside.md"), "secret");
  EXPECT_EQ(service.copy_file(v("missing.md"), v("a.md")).error().message, "No such file or directory (os error 2)");
  // A copy whose source cannot be opened leaves the target with the bytes of the last successful
  // one.
  EXPECT_EQ(tmp.read("v/a.md"), bytes);
}

}  // namespace
}  // namespace velmora::files
