#include "dos/file_change.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/file_lock.h"
#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"
#include "dos/testing/test_drives.h"

namespace dos {
namespace {

using Tree = std::map<std::string, std::string>;
using FileChangeTest = DrivesTest;

// How a test gives a file its new content.
enum class Way { kWriteAnew, kRewrite, kUpdateInPlace };

// Gives the file `dos_path` names the content `text` (DOS text) the way
// `way` says, under the change's lock; false when any step fails.
bool change_file(const std::string& dos_path, const std::string& text, Way way) {
  FileChange change;
  if (!change.lock(dos_path)) return false;
  if (way == Way::kUpdateInPlace) {
    DosFile file;
    return file.open(dos_path, OpenMode::kUpdate, DataMode::kText) && file.write_text(text) &&
           file.close();
  }
  DosFile* file =
      way == Way::kRewrite ? change.rewrite(DataMode::kText) : change.write_anew(DataMode::kText);
  return file != nullptr && file->write_text(text) && change.commit();
}

// A folder that takes no new file sends the new content through scratch
// files: one holds the new content, one the old for a put-back. When the
// host refuses either, the change stops before the file is touched, and its
// reason says which scratch file failed, not that the file is missing.
TEST(FileChangeScratchTest, AFailedScratchFileSaysWhatFailed) {
  const std::string kOld = "video=vga\r\n";
  auto set_up = [&](MemoryHost* memory) {
    memory->set_user(1000, 1000);
    memory->set_env("DOSDRIVES", "c=/c");
    memory->add_file("/c/zam/config.zam", kOld);
    memory->chmod("/c/zam", 0555);
  };
  auto reason_of_change = [](Host& host) {
    Machine machine(host);
    FileChange change;
    DosFile* file =
        change.lock("c:\\zam\\config.zam") ? change.write_anew(DataMode::kBinary) : nullptr;
    bool ok = file != nullptr && file->write_text("new\r\n") && change.commit();
    return ok ? std::string() : last_reason() + " [" + error_text(last_error()) + "]";
  };
  std::vector<long> scratch_calls;
  {
    MemoryHost memory;
    set_up(&memory);
    FailingHost counting(memory, 0, 0);
    counting.keep_log();
    ASSERT_EQ(reason_of_change(counting), "");
    ASSERT_EQ(memory.file("/c/zam/config.zam"), "new\r\n");
    for (std::size_t i = 0; i < counting.call_log().size(); ++i) {
      if (counting.call_log()[i].rfind("create_scratch_file", 0) == 0)
        scratch_calls.push_back(static_cast<long>(i + 1));
    }
  }
  const std::string reasons[] = {
      "c:\\zam\\config.zam must be written in place, since its folder takes no new file, and "
      "the scratch file for its new content could not be made (Too many open files); it is "
      "left as it was [Too many open files]",
      "c:\\zam\\config.zam must be written in place, and its old content could not be kept in "
      "a scratch file first (Too many open files); it is left as it was [Too many open files]",
  };
  ASSERT_EQ(scratch_calls.size(), 2u);
  for (std::size_t i = 0; i < scratch_calls.size(); ++i) {
    MemoryHost memory;
    set_up(&memory);
    FailingHost failing(memory, scratch_calls[i], EMFILE);
    EXPECT_EQ(reason_of_change(failing), reasons[i]);
    EXPECT_EQ(failing.failed_call(), "create_scratch_file()");
    EXPECT_EQ(memory.file("/c/zam/config.zam"), kOld);
    EXPECT_EQ(memory.tree("/c/zam"), (Tree{{"config.zam", kOld}}));
  }
}

// Where the host offers files without a name, a new content waits in one
// and takes the file's name in one step; where the host refuses one, or
// fails to make it, the content waits in a named temporary file that is
// renamed into place. Either way the folder then holds the file alone.
TEST(FileChangeUnnamedTest, TheContentWaitsInAFileWithoutANameOrElseInANamedOne) {
  struct Case {
    const char* name;
    bool offered;
    bool fail_unnamed;  // the host's unnamed file fails with EIO
    bool exists;
    const char* made_by;
  };
  const Case kCases[] = {
      {"a new file", true, false, false, "create_unnamed_file"},
      {"a file replaced", true, false, true, "create_unnamed_file"},
      {"a new file, none offered", false, false, false, "create_temp_file"},
      {"a file replaced, none offered", false, false, true, "create_temp_file"},
      {"a file replaced, the unnamed file failed", true, true, true, "create_temp_file"},
  };
  for (const Case& c : kCases) {
    auto lay_out = [&c](MemoryHost* memory) {
      memory->set_env("DOSDRIVES", "c=/c");
      memory->add_dir("/c/vtr");
      if (c.exists) memory->add_file("/c/vtr/AREA01.VTR", "old");
      memory->offer_unnamed_files(c.offered);
    };
    // A first change, counted, finds the number of the unnamed file's call.
    long fail_at = 0;
    if (c.fail_unnamed) {
      MemoryHost first;
      lay_out(&first);
      FailingHost counting(first, 0, 0);
      counting.keep_log();
      Machine machine(counting);
      ASSERT_TRUE(change_file("c:\\vtr\\area01.vtr", "new", Way::kWriteAnew)) << c.name;
      const std::vector<std::string>& calls = counting.call_log();
      for (std::size_t i = 0; i < calls.size() && fail_at == 0; ++i) {
        if (calls[i].rfind("create_unnamed_file(", 0) == 0) fail_at = static_cast<long>(i) + 1;
      }
      ASSERT_NE(fail_at, 0) << c.name;
    }
    MemoryHost memory;
    lay_out(&memory);
    FailingHost host(memory, fail_at, EIO);
    host.keep_log();
    {
      Machine machine(host);
      ASSERT_TRUE(change_file("c:\\vtr\\area01.vtr", "new", Way::kWriteAnew)) << c.name;
    }
    EXPECT_EQ(memory.tree("/c/vtr"), (Tree{{"AREA01.VTR", "new"}})) << c.name;
    EXPECT_EQ(memory.open_files(), 0u) << c.name;
    std::string made_by;
    for (const std::string& call : host.call_log()) {
      if (call.rfind("create_", 0) == 0 && call != host.failed_call())
        made_by = call.substr(0, call.find('('));
    }
    EXPECT_EQ(made_by, c.made_by) << c.name;
  }
}

TEST_F(FileChangeTest, ANewContentReplacesTheOldOneWhole) {
  sandbox_.write_file("c/out.bin", "old content that is long");
  FileChange change;
  ASSERT_TRUE(change.lock("c:\\OUT.BIN"));
  DosFile* file = change.write_anew(DataMode::kBinary);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->write_text("a\nb"));
  EXPECT_TRUE(change.commit());
  EXPECT_EQ(sandbox_.tree("c"), (Tree{{"DISK/", ""}, {"out.bin", "a\nb"}}));
}

TEST_F(FileChangeTest, EveryWayUsesTheExistingEntryWhateverItsCase) {
  sandbox_.write_file("c/ZAM/CONFIG.ZAM", "old\r\n");
  for (Way way : {Way::kWriteAnew, Way::kRewrite, Way::kUpdateInPlace}) {
    ASSERT_TRUE(change_file("c:\\zam\\config.zam", "new\n", way)) << static_cast<int>(way);
    EXPECT_EQ(sandbox_.tree("c/ZAM"), (Tree{{"CONFIG.ZAM", "new\r\n"}})) << static_cast<int>(way);
  }
}

TEST_F(FileChangeTest, ANewFileGetsItsDosNameInCapitals) {
  sandbox_.make_dir("c/vtr");
  ASSERT_TRUE(change_file("C:\\VTR\\Area01.Vtr", "", Way::kWriteAnew));
  EXPECT_EQ(sandbox_.tree("c/vtr"), (Tree{{"AREA01.VTR", ""}}));
}

// The lock is held from lock() to the end of the change: the holder reads
// the old file in between, and another run finds the lock taken.
TEST_F(FileChangeTest, TheLockIsHeldFromTheStartToTheCommit) {
  sandbox_.write_file("c/FS/CONFIG.FS3", "old\r\n");
  const std::string lock_path = sandbox_.path("c/FS/CONFIG.FS3.lock");
  FileChange change;
  ASSERT_TRUE(change.lock("c:\\fs\\config.fs3"));
  EXPECT_TRUE(sandbox_.exists("c/FS/CONFIG.FS3.lock"));
  LockHandle other;
  EXPECT_EQ(host_.try_lock(lock_path, LockKind::kLockFile, &other), LockTry::kBusy);
  DosFile old;
  ASSERT_TRUE(old.open("c:\\fs\\config.fs3", OpenMode::kRead, DataMode::kBinary));
  std::string bytes;
  EXPECT_TRUE(old.read_all(&bytes, 100));
  EXPECT_EQ(bytes, "old\r\n");
  old.close();

  DosFile* file = change.rewrite(DataMode::kText);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->write_text("new\n"));
  EXPECT_EQ(sandbox_.read_file("c/FS/CONFIG.FS3"), "old\r\n") << "nothing in place before commit";
  EXPECT_TRUE(change.commit());
  EXPECT_EQ(sandbox_.tree("c/FS"), (Tree{{"CONFIG.FS3", "new\r\n"}}));
}

TEST_F(FileChangeTest, AChangeNeverCommittedLeavesTheOldFileAndNothingBeside) {
  sandbox_.write_file("c/FS/CONFIG.FS3", "old\r\n");
  {
    FileChange change;
    ASSERT_TRUE(change.lock("c:\\fs\\config.fs3"));
    DosFile* file = change.rewrite(DataMode::kText);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write_text("dropped\n"));
  }
  {
    FileChange change;
    ASSERT_TRUE(change.lock("c:\\fs\\other"));
    ASSERT_NE(change.write_anew(DataMode::kText), nullptr);
    change.rollback();
  }
  EXPECT_EQ(sandbox_.tree("c/FS"), (Tree{{"CONFIG.FS3", "old\r\n"}}));
}

// A run that holds a file's lock knows that no run is writing it: the
// temporary files of it that a killed run left go, and nothing else does.
TEST_F(FileChangeTest, TheLockClearsTheFilesTemporaryFilesLeftByAKilledRun) {
  struct Case {
    const char* name;
    bool cleared;
  };
  const Case cases[] = {
      {"CONFIG.FS3.new-Ab12Cd", true},  {"CONFIG.FS3.new-zzzzzz", true},
      {"CONFIG.FS3.new-Ab12C", false},  {"CONFIG.FS3.new-Ab12Cde", false},
      {"CONFIG.FS3.new-Ab_2Cd", false}, {"OTHER.FS3.new-Ab12Cd", false},
      {"CONFIG.FS3.old-Ab12Cd", false}, {"XCONFIG.FS3.new-Ab12Cd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sandbox_.write_file("c/FS/CONFIG.FS3", "old\r\n");
    sandbox_.write_file(std::string("c/FS/") + c.name, "part");
    {
      // A run of its own, which lists the folder anew.
      Machine run(host_);
      start_in("c/DISK");
      ASSERT_TRUE(change_file("c:\\fs\\config.fs3", "new\n", Way::kRewrite));
    }
    Tree expected = {{"CONFIG.FS3", "new\r\n"}};
    if (!c.cleared) expected[c.name] = "part";
    EXPECT_EQ(sandbox_.tree("c/FS"), expected);
    std::remove(sandbox_.path(std::string("c/FS/") + c.name).c_str());
  }
}

// A change under the caller's lock of the file's folder takes no lock of
// its own while that lock keeps other runs out, and clears nothing: the
// folder's holder does. Under a lock that keeps no one out (not taken) the
// change takes the file's own lock, as any change does.
TEST_F(FileChangeTest, AChangeUnderItsFoldersLockTakesNoLockOfItsOwn) {
  for (bool folder_held : {true, false}) {
    SCOPED_TRACE(folder_held);
    sandbox_.write_file("c/VTR/AREA01.VTR.new-Ab12Cd", "part");
    FileLock folder;
    if (folder_held) {
      ASSERT_TRUE(folder.take_folder("c:\\vtr"));
    }
    FileChange change(folder);
    ASSERT_TRUE(change.lock("c:\\vtr\\area01.vtr"));
    EXPECT_EQ(sandbox_.exists("c/VTR/AREA01.VTR.lock"), !folder_held);
    EXPECT_EQ(sandbox_.exists("c/VTR/AREA01.VTR.new-Ab12Cd"), folder_held);
    DosFile* file = change.write_anew(DataMode::kBinary);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write_text("region 1"));
    EXPECT_TRUE(change.commit());
    Tree expected = {{"AREA01.VTR", "region 1"}};
    if (folder_held) expected["AREA01.VTR.new-Ab12Cd"] = "part";
    EXPECT_EQ(sandbox_.tree("c/VTR"), expected);
    std::remove(sandbox_.path("c/VTR/AREA01.VTR.new-Ab12Cd").c_str());
  }
}

TEST_F(FileChangeTest, ARewriteThroughALinkReplacesTheLinkedFile) {
  sandbox_.write_file("c/real/CONFIG.FS3", "old\r\n");
  sandbox_.make_dir("c/fs");
  if (!test_support::make_symlink(sandbox_.path("c/real/CONFIG.FS3"),
                                  sandbox_.path("c/fs/config.fs3")))
    GTEST_SKIP() << "this host does not let the test make a symbolic link";
  ASSERT_TRUE(change_file("c:\\fs\\config.fs3", "new\n", Way::kRewrite));
  EXPECT_EQ(sandbox_.tree("c/real"), (Tree{{"CONFIG.FS3", "new\r\n"}}));
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), "new\r\n") << "the link still leads there";
}

TEST_F(FileChangeTest, ANewFileGetsTheModeOfAnyCreatedFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no permission bits";
#else
  // A missing file, and a link that leads nowhere, which the new file takes
  // the place of: both must be readable as any new file is, never left with
  // the temporary file's owner-only bits or with none at all.
  sandbox_.make_dir("c/fs");
  ASSERT_EQ(symlink(sandbox_.path("c/nowhere/cfg").c_str(), sandbox_.path("c/fs/LINK.FS3").c_str()),
            0);
  ASSERT_TRUE(change_file("c:\\fs\\made.fs3", "x\n", Way::kWriteAnew));
  ASSERT_TRUE(change_file("c:\\fs\\new.fs4", "x\n", Way::kRewrite));
  ASSERT_TRUE(change_file("c:\\fs\\link.fs3", "x\n", Way::kRewrite));
  struct stat made, created, linked;
  ASSERT_EQ(stat(sandbox_.path("c/fs/MADE.FS3").c_str(), &made), 0);
  ASSERT_EQ(stat(sandbox_.path("c/fs/NEW.FS4").c_str(), &created), 0);
  ASSERT_EQ(stat(sandbox_.path("c/fs/LINK.FS3").c_str(), &linked), 0);
  EXPECT_EQ(made.st_mode & 07777, host_.new_file_mode());
  EXPECT_EQ(created.st_mode & 07777, made.st_mode & 07777);
  EXPECT_EQ(linked.st_mode & 07777, made.st_mode & 07777);
  EXPECT_EQ(sandbox_.read_file("c/fs/LINK.FS3"), "x\r\n");
#endif
}

// A file with a second name must stay the same file, so that the other
// name sees the new content too: it is copied in place.
TEST_F(FileChangeTest, AFileWithTwoNamesGetsItsContentInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "the test makes its second name with link()";
#else
  sandbox_.write_file("c/ZAM/CONFIG.ZAM", "a much longer old content\r\n");
  ASSERT_EQ(link(sandbox_.path("c/ZAM/CONFIG.ZAM").c_str(), sandbox_.path("c/ZAM/OTHER").c_str()),
            0);
  struct stat before;
  ASSERT_EQ(stat(sandbox_.path("c/ZAM/CONFIG.ZAM").c_str(), &before), 0);
  ASSERT_TRUE(change_file("c:\\zam\\config.zam", "new\n", Way::kRewrite));
  struct stat after;
  ASSERT_EQ(stat(sandbox_.path("c/ZAM/CONFIG.ZAM").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(sandbox_.tree("c/ZAM"), (Tree{{"CONFIG.ZAM", "new\r\n"}, {"OTHER", "new\r\n"}}));
#endif
}

// A file put back where it was gets the host name it had, and only one
// that DOS sees as the name asked for.
TEST_F(FileChangeTest, AFilePutBackGetsItsOwnHostName) {
  sandbox_.make_dir("c/FS");
  FileChange change;
  EXPECT_FALSE(change.lock("c:\\fs\\locator.drv", "other.drv"));
  EXPECT_EQ(last_error(), EINVAL);
  ASSERT_TRUE(change.lock("c:\\fs\\locator.drv", "locator.drv"));
  DosFile* file = change.write_anew(DataMode::kBinary);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->write_text("driver"));
  EXPECT_TRUE(change.commit());
  EXPECT_EQ(sandbox_.tree("c/FS"), (Tree{{"locator.drv", "driver"}}));
}

TEST_F(FileChangeTest, AFolderOrAReadOnlyDriveIsRefusedAtTheLock) {
  sandbox_.make_dir("c/VTR/AREA01.VTR");
  FileChange change;
  EXPECT_FALSE(change.lock("c:\\vtr\\area01.vtr"));
  EXPECT_EQ(last_error(), EISDIR);
  std::string map = "c=" + sandbox_.path("c") + ";d=" + sandbox_.path("d");
  DriveMap drives = parse_drive_map(map.c_str(), "", "");
  drives.read_only[3] = true;
  set_environment(make_environment(drives, sandbox_.path("c/DISK")));
  EXPECT_FALSE(change.lock("d:\\vtr.pth"));
  EXPECT_EQ(last_error(), EACCES);
  EXPECT_EQ(sandbox_.tree("d"), Tree{});
}

// A configuration of another user, which this run cannot give a new file,
// is written in place; each host call failing in turn, and for good (a disk
// that breaks and stays broken): the old file stays, or, once the overwrite
// has begun and the old bytes cannot be put back, the temporary file with
// the whole new content is kept and the reason names it.
TEST(FileChangeFaultTest, ABrokenCopyInPlaceThatCannotBePutBackKeepsTheNewContentNamed) {
  const std::string kOld = "the old content, longer than the new\r\n";
  const std::string kNew = "new\r\n";
  int kept = 0;
  for (long fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    MemoryHost memory;
    memory.add_file("/c/ZAM/CONFIG.ZAM", kOld, 0666);
    memory.chown("/c/ZAM/CONFIG.ZAM", 7, 7);
    memory.set_env("DOSDRIVES", "c=/c");
    memory.set_current_dir("/c");
    FailingHost failing(memory, fail_at, EIO);
    failing.fail_for_good();
    bool ok = false;
    std::string reason;
    {
      Machine machine(failing);
      FileChange change;
      DosFile* file = nullptr;
      ok = change.lock("c:\\zam\\config.zam") &&
           (file = change.rewrite(DataMode::kBinary)) != nullptr && file->write_text(kNew) &&
           change.commit();
      reason = last_reason();
    }
    if (ok) {
      EXPECT_EQ(memory.file("/c/ZAM/CONFIG.ZAM"), kNew) << failing.failed_call();
      if (failing.failed_call().empty()) break;
      continue;
    }
    const std::string named = "c:\\zam\\config.zam was only partly written in place (";
    if (reason.rfind(named, 0) != 0) {
      EXPECT_EQ(memory.file("/c/ZAM/CONFIG.ZAM"), kOld) << failing.failed_call() << ": " << reason;
      continue;
    }
    ++kept;
    const std::string in = "); its whole new content is in ";
    std::string::size_type at = reason.find(in);
    ASSERT_NE(at, std::string::npos) << reason;
    std::string temp = reason.substr(at + in.size());
    EXPECT_EQ(temp.rfind("/c/ZAM/CONFIG.ZAM.new-", 0), 0u) << reason;
    EXPECT_EQ(memory.file(temp), kNew) << reason;
  }
  EXPECT_GT(kept, 0) << "no failure came after the overwrite had begun";
}

}  // namespace
}  // namespace dos
