// A second installer that runs at the worst moment of the first: just after
// the first has closed the simulator's configuration it read, and before it
// changes it again. The open file's own lock ends at that close; only the
// hookup's lock, held from the read to the last change, keeps the second
// out, so the second must stop at that file and leave it alone. Without
// that lock the second would put its line in and end as if all went well,
// and the first would drop that line: the Flight Simulator's file is
// replaced with what the first read, and a ZAM line that did not fit on the
// disk is cut off again at the size the first found, the second's line
// with it. The second run is started by a hook of
// the failing host, in this process, on the same in-memory host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"
#include "installer/install.h"
#include "tests/support/install_disk.h"

namespace {

// One hookup's configuration, and the two runs that change it.
struct Hookup {
  const char* name;
  const char* answers;         // the first run's: into c:\vtr
  const char* second_answers;  // the second run's: into c:\nav
  const char* config;          // the host file both runs change
  // The first run's call that fails with ENOSPC, as a full disk would: the
  // first call of this name after the open of the configuration; "" for
  // none.
  const char* failing_call;
  // The first call of the change that follows the read, once the file is
  // closed: the second run starts just before it.
  const char* change_call;
  int first_status;
  const char* stop;   // what the second run says
  const char* after;  // the configuration once both runs are over
};

const Hookup kHookups[] = {
    // The locator's line is there, so the file is replaced after the read.
    {"FlightSimulator", "\nn\ny\nc:\\fs\n", "c:\\nav\nn\ny\nc:\\fs\n", "/c/fs/config.fs3", "",
     "create_unnamed_file(/c/fs)", 0, "Unable to open c:\\fs\\config.fs3\n",
     "[config]\r\nc:\\vtr\\fsvtr.drv\r\n"},
    // The appended line does not fit: the file is opened again to cut it
    // off and give back the Ctrl-Z.
    {"ZamOnAFullDisk", "\ny\nc:\\zam\nn\n", "c:\\nav\ny\nc:\\zam\nn\n", "/c/zam/config.zam",
     "write_file(", "open_file(/c/zam/config.zam)", 1, "Unable to open c:\\zam\\config.zam\n",
     "video=vga\r\nsound=sb\r\n\x1a"},
};

void PrintTo(const Hookup& hookup, std::ostream* out) { *out << hookup.name; }

void lay_out(dos::MemoryHost& host) {
  for (const auto& [name, bytes] : test_support::whole_disk_files())
    host.add_file("/disk/" + name, bytes);
  host.add_file("/c/fs/fs3.exe", "FS3");
  host.add_file("/c/fs/config.fs3", "[config]\r\nLOCATOR.DRV\r\n");
  host.add_file("/c/zam/config.zam", "video=vga\r\nsound=sb\r\n\x1a");
  host.set_env("DOSDRIVES", "c=/c");
  host.set_current_dir("/disk");
}

// The calls of the first run alone, with call number `fail_at` failing.
std::vector<std::string> first_run_calls(const Hookup& hookup, long fail_at) {
  dos::MemoryHost memory;
  lay_out(memory);
  memory.set_input(hookup.answers);
  dos::FailingHost counting(memory, fail_at, ENOSPC);
  counting.keep_log();
  dos::Machine machine(counting);
  EXPECT_EQ(installer::run_install(), fail_at == 0 ? 0 : hookup.first_status) << memory.output();
  return counting.call_log();
}

// The number of the first call that begins with `call` after call number
// `after`; 0 when there is none.
long first_call(const std::vector<std::string>& calls, long after, const std::string& call) {
  for (std::size_t i = static_cast<std::size_t>(after); i < calls.size(); ++i) {
    if (calls[i].rfind(call, 0) == 0) return static_cast<long>(i) + 1;
  }
  return 0;
}

// What two runs of the installer on one in-memory host did.
struct TwoRuns {
  int first_status = -1;
  int second_status = -1;
  std::string second_output;
};

// The first run of `hookup` on `memory`, laid out here, with call number
// `fail_at` failing with ENOSPC (none for 0), and the second run of
// `hookup`, whole, just before the first's call number `call`.
TwoRuns run_two(dos::MemoryHost& memory, const Hookup& hookup, long fail_at, long call) {
  lay_out(memory);
  memory.set_input(hookup.answers);
  dos::FailingHost host(memory, fail_at, ENOSPC);
  TwoRuns runs;
  host.before_call(call, [&] {
    memory.set_input(hookup.second_answers);
    std::size_t before = memory.output().size();
    {
      dos::Machine second(memory);
      second.set_program_name("install");
      runs.second_status = installer::run_install();
    }
    runs.second_output = memory.output().substr(before);
  });
  dos::Machine first(host);
  runs.first_status = installer::run_install();
  return runs;
}

class SecondRunTest : public ::testing::TestWithParam<Hookup> {};

TEST_P(SecondRunTest, ASecondInstallerBetweenTheReadAndTheChangeStopsAtTheFile) {
  const Hookup& hookup = GetParam();
  const std::string opened = std::string("open_file(") + hookup.config + ")";
  long fail_at = 0;
  if (*hookup.failing_call != '\0') {
    std::vector<std::string> calls = first_run_calls(hookup, 0);
    fail_at = first_call(calls, first_call(calls, 0, opened), hookup.failing_call);
    ASSERT_NE(fail_at, 0) << "no " << hookup.failing_call << " after the open";
  }
  std::vector<std::string> calls = first_run_calls(hookup, fail_at);
  long closed = first_call(calls, first_call(calls, 0, opened), "close_file(");
  long change = first_call(calls, closed, hookup.change_call);
  ASSERT_NE(closed, 0) << "the configuration was not closed";
  ASSERT_NE(change, 0) << "no " << hookup.change_call << " after the close";

  dos::MemoryHost memory;
  TwoRuns runs = run_two(memory, hookup, fail_at, change);
  EXPECT_EQ(runs.first_status, hookup.first_status);
  EXPECT_EQ(runs.second_status, 1) << runs.second_output;
  EXPECT_NE(runs.second_output.find(hookup.stop), std::string::npos) << runs.second_output;
  EXPECT_EQ(memory.file(hookup.config), hookup.after);
  EXPECT_FALSE(memory.exists(std::string(hookup.config) + ".lock"));
}

INSTANTIATE_TEST_SUITE_P(Hookups, SecondRunTest, ::testing::ValuesIn(kHookups),
                         [](const ::testing::TestParamInfo<Hookup>& param) {
                           return std::string(param.param.name);
                         });

// A second installer that makes the Flight Simulator's vtr.pth between the
// first's look for it (not there yet) and the first's write of it: the first
// writes over the file the second made, as a DOS program opens a file that
// another has just made, and both runs end well.
TEST(SecondRunTest, APointerMadeByASecondRunJustBeforeTheFirstWritesItIsWrittenOver) {
  const Hookup& hookup = kHookups[0];
  long looked = first_call(first_run_calls(hookup, 0), 0, "stat_path(/c/fs/VTR.PTH)");
  ASSERT_NE(looked, 0) << "the first run never looked for its vtr.pth";

  dos::MemoryHost memory;
  TwoRuns runs = run_two(memory, hookup, 0, looked);
  EXPECT_EQ(runs.first_status, 0) << memory.output();
  EXPECT_EQ(runs.second_status, 0) << runs.second_output;
  EXPECT_EQ(memory.file("/c/fs/VTR.PTH"), "c:\\vtr");
  EXPECT_EQ(memory.file("/c/fs/config.fs3"),
            "[config]\r\nc:\\vtr\\fsvtr.drv\r\nc:\\nav\\fsvtr.drv\r\n");
  EXPECT_FALSE(memory.exists("/c/fs/VTR.PTH.lock"));
}

}  // namespace

namespace {

// A whole run of the installer and what it is held at.
struct WholeRun {
  const char* name;
  bool first_removes;   // the first run is an uninstall, the second an install
  const char* at_call;  // the first call of the first run's changes in c:\vtr
};

const WholeRun kWholeRuns[] = {
    {"AnUninstallDuringAnInstallation", false, "create_unnamed_file(/c/VTR)"},
    {"AnInstallationDuringAnUninstall", true, "remove_file(/c/VTR/AREA01.VTR)"},
};

void PrintTo(const WholeRun& run, std::ostream* out) { *out << run.name; }

// Both hookups into c:\vtr, and their removal, with the same answers.
const char kBoth[] = "\ny\nc:\\zam\ny\nc:\\fs\n";

int run_once(bool removes) {
  return removes ? installer::run_uninstall() : installer::run_install();
}

class WholeRunTest : public ::testing::TestWithParam<WholeRun> {};

// An installation and a removal of one directory at once would leave the
// configurations loading drivers that are gone: the second run waits for
// the first's hold on the install directory, then stops before it changes
// anything, and the first ends as it would alone.
TEST_P(WholeRunTest, ASecondWholeRunOverTheInstallDirectoryStopsBeforeAnyChange) {
  const WholeRun& whole = GetParam();
  dos::MemoryHost memory;
  lay_out(memory);
  memory.set_input(kBoth);
  if (whole.first_removes) {
    dos::Machine install(memory);
    ASSERT_EQ(installer::run_install(), 0) << memory.output();
  }
  std::vector<std::string> calls;
  std::string fs_alone;
  std::string zam_alone;
  {
    dos::MemoryHost alone;
    lay_out(alone);
    alone.set_input(kBoth);
    if (whole.first_removes) {
      dos::Machine install(alone);
      ASSERT_EQ(installer::run_install(), 0);
      alone.set_input(kBoth);
    }
    dos::FailingHost counting(alone, 0, 0);
    counting.keep_log();
    dos::Machine machine(counting);
    ASSERT_EQ(run_once(whole.first_removes), 0) << alone.output();
    calls = counting.call_log();
    fs_alone = alone.file("/c/fs/config.fs3");
    zam_alone = alone.file("/c/zam/config.zam");
  }
  long held_at = first_call(calls, 0, whole.at_call);
  ASSERT_NE(held_at, 0) << "the first run never made " << whole.at_call;

  memory.set_input(kBoth);
  dos::FailingHost host(memory, 0, 0);
  int second_status = -1;
  std::string second_output;
  std::string second_errors;
  host.before_call(held_at, [&] {
    memory.set_input(kBoth);
    std::size_t before = memory.output().size();
    std::size_t errors_before = memory.error_output().size();
    {
      dos::Machine second(memory);
      second.set_program_name("install");
      second_status = run_once(!whole.first_removes);
    }
    second_output = memory.output().substr(before);
    second_errors = memory.error_output().substr(errors_before);
  });
  int first_status = -1;
  {
    dos::Machine first(host);
    first_status = run_once(whole.first_removes);
  }
  EXPECT_EQ(first_status, 0) << memory.output();
  EXPECT_EQ(second_status, 1) << second_output;
  EXPECT_NE(second_output.find("Unable to open c:\\vtr\n"), std::string::npos) << second_output;
  EXPECT_EQ(second_errors,
            "install: another run is changing /c/VTR: it holds the lock /c/VTR.lock\n");
  EXPECT_FALSE(memory.exists("/c/VTR.lock"));
  EXPECT_EQ(memory.file("/c/fs/config.fs3"), fs_alone);
  EXPECT_EQ(memory.file("/c/zam/config.zam"), zam_alone);
  // Each driver that a configuration loads is there, and none is there
  // after the removal.
  EXPECT_EQ(memory.exists("/c/VTR"), !whole.first_removes);
  if (!whole.first_removes) {
    EXPECT_TRUE(memory.exists("/c/VTR/FSVTR.DRV"));
    EXPECT_TRUE(memory.exists("/c/VTR/VTR.DRV"));
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, WholeRunTest, ::testing::ValuesIn(kWholeRuns),
                         [](const ::testing::TestParamInfo<WholeRun>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

namespace {

// The paths whose locks a run with the logged `calls` tried, each once, in
// the order of their first try.
std::vector<std::string> locks_tried(const std::vector<std::string>& calls) {
  const std::string kTry = "try_lock(";
  std::vector<std::string> paths;
  for (const std::string& call : calls) {
    if (call.rfind(kTry, 0) != 0) continue;
    std::string path = call.substr(kTry.size(), call.size() - kTry.size() - 1);
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  }
  return paths;
}

struct LockedRun {
  const char* name;
  bool removes;
  std::vector<std::string> locks;
};

void PrintTo(const LockedRun& run, std::ostream* out) { *out << run.name; }

const LockedRun kLockedRuns[] = {
    {"Installation",
     false,
     {"/c/VTR.lock", "/c/zam/config.zam.lock", "/c/zam/config.zam", "/c/zam/VTR.PTH.lock",
      "/c/fs/config.fs3.lock", "/c/fs/config.fs3", "/c/fs/VTR.PTH.lock"}},
    {"Removal",
     true,
     {"/c/VTR.lock", "/c/zam/config.zam.lock", "/c/zam/config.zam", "/c/zam/VTR.PTH.lock",
      "/c/zam/VTR.PTH", "/c/fs/config.fs3.lock", "/c/fs/config.fs3", "/c/fs/VTR.PTH.lock",
      "/c/fs/VTR.PTH"}},
};

class RunLocksTest : public ::testing::TestWithParam<LockedRun> {};

// The install directory's lock covers the files a whole run copies into the
// directory and removes from it: they take no lock of their own. Each file
// that another program's run can change too (a simulator's configuration,
// vtr.pth) takes its own.
TEST_P(RunLocksTest, OnlyTheInstallDirectoryAndTheSharedFilesAreLocked) {
  const LockedRun& locked = GetParam();
  dos::MemoryHost memory;
  lay_out(memory);
  memory.set_input(kBoth);
  if (locked.removes) {
    dos::Machine install(memory);
    ASSERT_EQ(installer::run_install(), 0) << memory.output();
    memory.set_input(kBoth);
  }
  dos::FailingHost counting(memory, 0, 0);
  counting.keep_log();
  {
    dos::Machine machine(counting);
    ASSERT_EQ(run_once(locked.removes), 0) << memory.output();
  }
  EXPECT_EQ(locks_tried(counting.call_log()), locked.locks);
  // The locks the run took went with it.
  for (const auto& [path, bytes] : memory.tree("/c"))
    EXPECT_EQ(path.find(".lock"), std::string::npos) << path;
}

INSTANTIATE_TEST_SUITE_P(Runs, RunLocksTest, ::testing::ValuesIn(kLockedRuns),
                         [](const ::testing::TestParamInfo<LockedRun>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
