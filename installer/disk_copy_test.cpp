#include "installer/disk_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "dos/console.h"
#include "dos/dos_path.h"
#include "dos/drive_map.h"
#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"
#include "installer/run_stop.h"

namespace installer {
namespace {

// A real run's state with `install_dir` for its install directory.
RunState into(const std::string& install_dir) {
  RunState state;
  state.install_dir = install_dir;
  return state;
}

TEST(ProbeFileTest, OnlyAMissingFileIsNoFile) {
  // A file that is there but cannot be read is reported, not taken for
  // missing: for fs3.exe that would hook up the wrong simulator version.
  dos::MemoryHost host;
  host.add_file("/c/fs/fs3.exe", "FS3");
  host.add_file("/c/fs/locked.exe", "FS3", 0000);
  dos::Machine machine(host);
  dos::set_environment(dos::make_environment(dos::parse_drive_map("c=/c", "", "/c"), "/c"));
  EXPECT_TRUE(probe_file("c:\\fs\\FS3.EXE"));
  EXPECT_FALSE(probe_file("c:\\fs\\fs4.exe"));
  EXPECT_FALSE(probe_file("c:\\fs"));
  EXPECT_THROW(probe_file("c:\\fs\\locked.exe"), RunStopped);
  dos::console_flush();
  EXPECT_EQ(host.output(), "Unable to open c:\\fs\\locked.exe\n");
}

// Where a copy fails decides what the run says: the disk's file that
// cannot be read is named as such, never as a failed write of its copy, and
// the earlier copy stays.
TEST(CopyFileTest, ASourceThatCannotBeReadIsNamedAndTheEarlierCopyStays) {
  dos::MemoryHost memory;
  memory.add_file("/disk/area01.vtr", "new region");
  memory.add_file("/c/vtr/AREA01.VTR", "old region");
  memory.set_current_dir("/disk");
  // Count the calls of a good copy, then fail each in turn.
  long good_calls = 0;
  {
    dos::FailingHost counting(memory, 0, 0);
    dos::Machine machine(counting);
    dos::set_environment(dos::make_environment(dos::parse_drive_map("c=/c", "", "/disk"), "/disk"));
    RunState state = into("c:\\vtr");
    copy_file(state, "\\area01.vtr");
    good_calls = counting.calls();
  }
  memory.add_file("/c/vtr/AREA01.VTR", "old region");
  bool named = false;
  for (long call = 1; call <= good_calls; ++call) {
    dos::FailingHost failing(memory, call, EIO);
    dos::Machine machine(failing);
    dos::set_environment(dos::make_environment(dos::parse_drive_map("c=/c", "", "/disk"), "/disk"));
    std::size_t before = memory.output().size();
    try {
      RunState state = into("c:\\vtr");
      copy_file(state, "\\area01.vtr");
    } catch (const RunStopped&) {
    }
    dos::console_flush();
    // The memory host copies through reads and writes: every read is the
    // source's.
    if (failing.failed_call().rfind("read_file(", 0) == 0) {
      EXPECT_EQ(memory.output().substr(before),
                "Installing: area01.vtr\nUnable to read area01.vtr\n");
      named = true;
    }
    std::string copy = memory.file("/c/vtr/AREA01.VTR");
    EXPECT_TRUE(copy == "old region" || copy == "new region") << failing.failed_call();
    memory.add_file("/c/vtr/AREA01.VTR", "old region");
  }
  EXPECT_TRUE(named) << "no read of the source was failed";
}

// An install disk's file that only its owner may read (a link to the
// installing user's private key, say) gives a copy that only its owner may
// read; one that anybody may read gives a copy with the usual permissions.
TEST(CopyFileTest, ACopyIsNeverReadableByMoreUsersThanItsSource) {
  for (unsigned source_mode : {0600u, 0640u, 0644u, 0444u}) {
    dos::MemoryHost host;
    host.add_file("/disk/area01.vtr", "region", source_mode);
    host.add_dir("/c/vtr");
    host.set_current_dir("/disk");
    dos::Machine machine(host);
    dos::set_environment(dos::make_environment(dos::parse_drive_map("c=/c", "", "/disk"), "/disk"));
    RunState state = into("c:\\vtr");
    copy_file(state, "\\area01.vtr");
    dos::FileInfo info;
    ASSERT_TRUE(host.stat_path("/c/vtr/AREA01.VTR", &info));
    // The memory host's new files get 0644.
    EXPECT_EQ(info.mode, 0644u & (source_mode | 0700u)) << std::oct << source_mode;
  }
}

// Without the host's own copy call (the in-memory host has none, as
// Windows and two file systems have none), the copy moves a mebibyte at a
// time: every block of a larger file arrives.
TEST(CopyFileTest, ACopyThroughBlocksTakesEveryBlock) {
  dos::MemoryHost host;
  std::string big;
  for (int i = 0; big.size() < (std::size_t{5} << 19); ++i) big += std::to_string(i) + ",";
  host.add_file("/disk/area01.vtr", big);
  host.add_dir("/c/vtr");
  host.set_current_dir("/disk");
  dos::Machine machine(host);
  dos::set_environment(dos::make_environment(dos::parse_drive_map("c=/c", "", "/disk"), "/disk"));
  RunState state = into("c:\\vtr");
  copy_file(state, "\\area01.vtr");
  EXPECT_EQ(host.file("/c/vtr/AREA01.VTR"), big);
  EXPECT_EQ(state.changes.files_copied, 1);
  EXPECT_EQ(state.changes.install_dir_shown, "c:\\vtr (the host folder /c/vtr)");
}

// Installing into the disk's own folder, which takes no new file: the
// files are where they belong, and every one keeps its bytes.
TEST(CopyFileTest, IntoTheDisksOwnFolderThatTakesNoNewFileEveryFileStays) {
  dos::MemoryHost host;
  host.add_file("/c/disk/area01.vtr", "region 1");
  host.chmod("/c/disk", 0555);
  host.set_current_dir("/c/disk");
  dos::Machine machine(host);
  dos::set_environment(
      dos::make_environment(dos::parse_drive_map("c=/c", "", "/c/disk"), "/c/disk"));
  RunState state = into("c:\\disk");
  copy_file(state, "\\area01.vtr");
  EXPECT_EQ(host.tree("/c/disk"), (std::map<std::string, std::string>{{"area01.vtr", "region 1"}}));
  EXPECT_EQ(state.changes.files_copied, 0) << "a file already in place was not copied";
}

}  // namespace
}  // namespace installer
