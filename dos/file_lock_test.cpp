#include "dos/file_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/file_change.h"
#include "dos/host/host.h"
#include "dos/machine.h"
#include "dos/testing/memory_host.h"
#include "dos/testing/test_drives.h"

namespace dos {
namespace {

using FileLockTest = DrivesTest;

// Another run's hold on a lock is the host's own lock on the lock file; this
// process takes it through the host calls as that run would.
TEST_F(FileLockTest, ALockHeldElsewhereIsWaitedForThenRefused) {
  sandbox_.write_file("c/ZAM/CONFIG.ZAM", "x\r\n");
  const std::string lock_path = sandbox_.path("c/ZAM/CONFIG.ZAM.lock");
  LockHandle other;
  RealHost host;
  ASSERT_EQ(host.try_lock(lock_path, LockKind::kLockFile, &other), LockTry::kTaken);

  FileLock lock;
  EXPECT_FALSE(lock.take("c:\\zam\\config.zam"));
  EXPECT_EQ(last_error(), EBUSY);
  EXPECT_EQ(last_reason(), "another run is changing " + sandbox_.path("c/ZAM/CONFIG.ZAM") +
                               ": it holds the lock " + lock_path);
  FileChange change;
  EXPECT_FALSE(change.lock("c:\\zam\\config.zam"));
  EXPECT_EQ(last_error(), EBUSY);
  DosFile file;
  EXPECT_TRUE(file.open("c:\\zam\\config.zam", OpenMode::kRead, DataMode::kText))
      << "reading needs no lock";
  file.close();

  host.unlock(lock_path, other);
  EXPECT_FALSE(sandbox_.exists("c/ZAM/CONFIG.ZAM.lock"));
  EXPECT_TRUE(lock.take("c:\\zam\\config.zam"));
}

// The lock is taken explicitly and held for the whole edit: a stream
// opened for update under it, and the release that removes the lock file.
TEST_F(FileLockTest, ALockIsHeldUntilItIsReleasedAndItsFileGoesWithIt) {
  sandbox_.write_file("c/ZAM/CONFIG.ZAM", "x\r\n");
  {
    FileLock lock;
    ASSERT_TRUE(lock.take("c:\\zam\\config.zam"));
    EXPECT_TRUE(lock.held());
#ifndef _WIN32  // there the held lock file is shared with no other reader
    // What a run killed now leaves: a lock file that the next run knows as
    // a run's own by its mark.
    EXPECT_EQ(sandbox_.read_file("c/ZAM/CONFIG.ZAM.lock"), kLockFileMark);
#endif
    DosFile file;
    ASSERT_TRUE(file.open("C:\\ZAM\\CONFIG.ZAM", OpenMode::kUpdate, DataMode::kText));
    ASSERT_TRUE(file.seek_end());
    EXPECT_TRUE(file.write_text("y\n"));
    EXPECT_TRUE(file.close());
    EXPECT_TRUE(sandbox_.exists("c/ZAM/CONFIG.ZAM.lock")) << "held past the stream";
    lock.release();
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(sandbox_.exists("c/ZAM/CONFIG.ZAM.lock"));
    ASSERT_TRUE(lock.take("c:\\zam\\config.zam"));
  }
  EXPECT_EQ(sandbox_.tree("c/ZAM"),
            (std::map<std::string, std::string>{{"CONFIG.ZAM", "x\r\ny\r\n"}}));
}

#ifndef _WIN32
// A run whose folder takes no new file locks the file itself: a run that
// makes the lock file must find that lock too.
TEST_F(FileLockTest, AHoldOnTheFileItselfKeepsAnotherRunOut) {
  sandbox_.write_file("c/ZAM/CONFIG.ZAM", "x\r\n");
  RealHost other;
  LockHandle itself;
  ASSERT_EQ(other.try_lock(sandbox_.path("c/ZAM/CONFIG.ZAM"), LockKind::kFileItself, &itself),
            LockTry::kTaken);
  FileLock lock;
  EXPECT_FALSE(lock.take("c:\\zam\\config.zam"));
  EXPECT_EQ(last_error(), EBUSY);
  EXPECT_EQ(last_reason(), "another run is changing " + sandbox_.path("c/ZAM/CONFIG.ZAM"));
  EXPECT_FALSE(sandbox_.exists("c/ZAM/CONFIG.ZAM.lock")) << "the lock file goes with the try";
  other.unlock(sandbox_.path("c/ZAM/CONFIG.ZAM"), itself);
  EXPECT_TRUE(lock.take("c:\\zam\\config.zam"));
}
#endif

#ifndef _WIN32
// The host's locks belong to open files, so a run that took a file's lock
// again would wait on itself. A file that the run holds is known by what it
// is: by its name again, or under the name another program gave it
// meanwhile, it shares the hold, which lasts until its last holder gives
// it back; each lock file goes with the lock that made it.
TEST_F(FileLockTest, AFileTheRunHoldsIsKnownByWhatItIsUnderAnyName) {
  struct Case {
    const char* renamed_to;  // nullptr: the same name again
    std::map<std::string, std::string> after;
  };
  const Case cases[] = {
      {nullptr, {{"config.zam", "x\r\n"}}},
      {"c/ZAM/CONFIG.ZAM", {{"CONFIG.ZAM", "x\r\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renamed_to ? c.renamed_to : "the same name");
    std::filesystem::remove_all(sandbox_.path("c/ZAM"));
    sandbox_.write_file("c/ZAM/config.zam", "x\r\n");
    FileLock first;
    ASSERT_TRUE(first.take("c:\\zam\\config.zam"));
    std::string held = sandbox_.path("c/ZAM/config.zam");
    if (c.renamed_to) {
      ASSERT_EQ(std::rename(held.c_str(), sandbox_.path(c.renamed_to).c_str()), 0);
      held = sandbox_.path(c.renamed_to);
    }
    FileLock second;
    ASSERT_TRUE(second.take("c:\\zam\\config.zam")) << last_reason();
    second.release();
    RealHost other;
    LockHandle itself;
    EXPECT_EQ(other.try_lock(held, LockKind::kFileItself, &itself), LockTry::kBusy)
        << "held by the first lock still";
    first.release();
    ASSERT_EQ(other.try_lock(held, LockKind::kFileItself, &itself), LockTry::kTaken);
    other.unlock(held, itself);
    EXPECT_EQ(sandbox_.tree("c/ZAM"), c.after);
  }
}
#endif

// A lock file that no run holds is taken at once. One with a run's mark, or
// an empty one (its maker was killed before it wrote the mark), is what a
// killed run leaves, and goes with the lock; any other is a file of the
// user's, and stays as it was.
TEST_F(FileLockTest, ALockFileNobodyHoldsIsTakenAtOnceAndOnlyARunsOwnIsRemoved) {
  for (std::string content : {std::string(kLockFileMark), std::string(), std::string("notes\n")}) {
    SCOPED_TRACE(content);
    sandbox_.write_file("c/VTR/MINE.VTR.lock", content);
    {
      FileChange change;
      ASSERT_TRUE(change.lock("c:\\vtr\\MINE.VTR"));
      DosFile* file = change.write_anew(DataMode::kBinary);
      ASSERT_NE(file, nullptr);
      EXPECT_TRUE(file->write_text("new"));
      EXPECT_TRUE(change.commit());
    }
    std::map<std::string, std::string> expected = {{"MINE.VTR", "new"}};
    if (content != kLockFileMark) expected["MINE.VTR.lock"] = content;
#ifndef _WIN32
    // Windows removes no file that is open, so there an empty one stays.
    if (content.empty()) expected.erase("MINE.VTR.lock");
#endif
    EXPECT_EQ(sandbox_.tree("c/VTR"), expected);
    std::remove(sandbox_.path("c/VTR/MINE.VTR.lock").c_str());
  }
}

// A lock file that was there before the lock was taken tells the holder
// that a killed run may have left more under it; one the run made does not.
TEST_F(FileLockTest, TheLockTellsWhetherItsLockFileWasThere) {
  struct Case {
    const char* name;
    bool there;
    const char* content;
  };
  const Case cases[] = {
      {"none", false, ""},
      {"a killed run's", true, kLockFileMark},
#ifndef _WIN32  // there an empty one is used as it is, and stays
      {"one whose maker was killed before its mark", true, ""},
#endif
      {"the user's", true, "notes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.there) sandbox_.write_file("c/VTR.lock", c.content);
    FileLock lock;
    EXPECT_FALSE(lock.found_lock_file()) << "before the take";
    ASSERT_TRUE(lock.take_folder("c:\\vtr"));
    EXPECT_EQ(lock.found_lock_file(), c.there);
    lock.release();
    EXPECT_FALSE(lock.found_lock_file()) << "after the release";
    std::remove(sandbox_.path("c/VTR.lock").c_str());
  }
}

#ifndef _WIN32
// A lock file's name that a folder or a FIFO has is no lock file: the try
// fails, and leaves what is there.
TEST_F(FileLockTest, ALockFileThatIsNoPlainFileIsRefused) {
  sandbox_.make_dir("c/AS_FOLDER.lock");
  ASSERT_EQ(mkfifo(sandbox_.path("c/AS_FIFO.lock").c_str(), 0644), 0);
  RealHost host;
  for (const char* name : {"c/AS_FOLDER.lock", "c/AS_FIFO.lock"}) {
    LockHandle handle;
    EXPECT_EQ(host.try_lock(sandbox_.path(name), LockKind::kLockFile, &handle), LockTry::kFailed)
        << name;
    EXPECT_TRUE(sandbox_.exists(name)) << name;
  }
}
#endif

// A lock moved to another FileLock stays held, and goes with that one.
TEST_F(FileLockTest, AMovedLockIsHeldByItsNewOwner) {
  FileLock moved;
  {
    FileLock first;
    ASSERT_TRUE(first.take_folder("c:\\vtr"));
    moved = std::move(first);
    EXPECT_FALSE(first.held());
  }
  EXPECT_TRUE(moved.held());
  LockHandle other;
  RealHost host;
  EXPECT_EQ(host.try_lock(sandbox_.path("c/VTR.lock"), LockKind::kLockFile, &other),
            LockTry::kBusy);
  moved.release();
  EXPECT_FALSE(sandbox_.exists("c/VTR.lock"));
}

// A lock is the machine's: two runs on two hosts each take their own, on
// their own host, even for the same path.
TEST(FileLockMachineTest, TwoMachinesOnTwoHostsHoldTheSamePathIndependently) {
  MemoryHost first_host;
  MemoryHost second_host;
  for (MemoryHost* host : {&first_host, &second_host}) {
    host->add_file("/c/zam/config.zam", "x\r\n");
    host->set_env("DOSDRIVES", "c=/c");
  }
  Machine first(first_host);
  FileLock first_lock;
  ASSERT_TRUE(first_lock.take("c:\\zam\\config.zam"));
  {
    Machine second(second_host);
    FileLock second_lock;
    ASSERT_TRUE(second_lock.take("c:\\zam\\config.zam"));
    EXPECT_TRUE(second_host.exists("/c/zam/config.zam.lock")) << "taken on its own host";
    // The first host's lock is busy there, as another run would find it.
    LockHandle other;
    EXPECT_EQ(first_host.try_lock("/c/zam/config.zam.lock", LockKind::kLockFile, &other),
              LockTry::kBusy);
  }
  EXPECT_FALSE(second_host.exists("/c/zam/config.zam.lock"));
  EXPECT_TRUE(first_host.exists("/c/zam/config.zam.lock"));
}

// A lock taken through a link is the lock of the file the link leads to:
// a run that reaches the file by its own name must find it held.
TEST_F(FileLockTest, ALockThroughALinkIsTheLockOfTheFileItLeadsTo) {
  sandbox_.write_file("c/REAL/CFG.ZAM", "x\r\n");
  sandbox_.make_dir("c/ZAM");
  if (!test_support::make_symlink(sandbox_.path("c/REAL/CFG.ZAM"),
                                  sandbox_.path("c/ZAM/CONFIG.ZAM")))
    GTEST_SKIP() << "this host does not let the test make a symbolic link";
  FileLock lock;
  ASSERT_TRUE(lock.take("c:\\zam\\config.zam"));
  EXPECT_TRUE(sandbox_.exists("c/REAL/CFG.ZAM.lock"));
  EXPECT_FALSE(sandbox_.exists("c/ZAM/CONFIG.ZAM.lock"));
}

}  // namespace
}  // namespace dos
