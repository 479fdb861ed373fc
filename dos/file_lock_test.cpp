#include "dos/file_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "dos/dos_error.h"
#include "dos/dos_file.h"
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
  DosFile file;
  EXPECT_FALSE(file.open("c:\\zam\\config.zam", OpenMode::kUpdate, DataMode::kText));
  EXPECT_EQ(last_error(), EBUSY);
  EXPECT_TRUE(file.open("c:\\zam\\config.zam", OpenMode::kRead, DataMode::kText))
      << "reading needs no lock";
  file.close();

  host.unlock(lock_path, other);
  EXPECT_FALSE(sandbox_.exists("c/ZAM/CONFIG.ZAM.lock"));
  EXPECT_TRUE(lock.take("c:\\zam\\config.zam"));
}

TEST_F(FileLockTest, ALockIsTakenOnceAndItsFileGoesWithTheLastHold) {
  sandbox_.write_file("c/ZAM/CONFIG.ZAM", "x\r\n");
  {
    FileLock outer;
    ASSERT_TRUE(outer.take("c:\\zam\\config.zam"));
    EXPECT_TRUE(sandbox_.exists("c/ZAM/CONFIG.ZAM.lock"));
    {
      // The same file under another name's case, and streams on it.
      FileLock inner;
      ASSERT_TRUE(inner.take("C:\\ZAM\\CONFIG.ZAM"));
      DosFile file;
      ASSERT_TRUE(file.open("c:\\zam\\config.zam", OpenMode::kUpdate, DataMode::kText));
      EXPECT_TRUE(file.close());
      DosFile replaced;
      ASSERT_TRUE(replaced.open("c:\\zam\\config.zam", OpenMode::kReplace, DataMode::kText));
      EXPECT_TRUE(replaced.write_text("y\n"));
      EXPECT_TRUE(replaced.close());
    }
    EXPECT_TRUE(sandbox_.exists("c/ZAM/CONFIG.ZAM.lock"));
  }
  EXPECT_FALSE(sandbox_.exists("c/ZAM/CONFIG.ZAM.lock"));
}

// A lock file that no run holds is taken at once. One with a run's mark is
// what a killed run leaves, and goes with the lock; any other is a file of
// the user's, and stays as it was.
TEST_F(FileLockTest, ALockFileNobodyHoldsIsTakenAtOnceAndOnlyARunsOwnIsRemoved) {
  for (std::string content : {std::string(kLockFileMark), std::string(), std::string("notes\n")}) {
    SCOPED_TRACE(content);
    sandbox_.write_file("c/VTR/MINE.VTR.lock", content);
    {
      DosFile file;
      ASSERT_TRUE(file.open("c:\\vtr\\MINE.VTR", OpenMode::kWrite, DataMode::kBinary));
      EXPECT_TRUE(file.write_text("new"));
      EXPECT_TRUE(file.close());
    }
    std::map<std::string, std::string> expected = {{"MINE.VTR", "new"}};
    if (content != kLockFileMark) expected["MINE.VTR.lock"] = content;
    EXPECT_EQ(sandbox_.tree("c/VTR"), expected);
    std::remove(sandbox_.path("c/VTR/MINE.VTR.lock").c_str());
  }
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
