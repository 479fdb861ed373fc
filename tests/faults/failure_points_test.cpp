// Every failure point of the programs' main scenarios. Each scenario runs in
// this process on an in-memory host, first through a failing host that fails
// nothing, to count its host calls and take the files it must leave; then
// once for every one of those calls with that call failing, once with ENOSPC
// and once with EIO. Each time the run must end with its documented message
// and status, or succeed; every file (the install disk's, the installed
// ones, the configuration files, vtr.pth, MINE.IN, MINE.VTR) must hold its
// old bytes or its new bytes and nothing else, with no stray file beside
// them; and no file may be left open.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/host/dry_run_host.h"
#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/host_tree.h"
#include "dos/testing/memory_host.h"
#include "generator/fixbuild.h"
#include "installer/install.h"
#include "tests/support/install_disk.h"
#include "tests/support/legacy_files.h"

namespace {

using Tree = std::map<std::string, std::string>;

struct Scenario {
  const char* name;
  Tree files;                // the tree the run starts in, paths below "/"
  std::string start_folder;  // where the program is started
  std::string input;         // the answers on its standard input
  std::function<int()> run;
  // Whether `status`, with the output and error output, is a documented
  // way for the run to stop after `error`.
  std::function<bool(int status, const std::string& out, const std::string& err, int error)>
      documented;
  // Folders that take no new file during the run (mode 0555).
  std::vector<std::string> closed_folders = {};
};

// What a run left.
struct Outcome {
  Tree before;
  long calls = 0;
  std::string failed_call;
  bool failed_close_of_written_file = false;
  int status = -1;
  std::string out;
  std::string err;
  Tree tree;
  std::size_t open_files = 0;
};

Outcome run_scenario(const Scenario& scenario, long fail_at, int error) {
  dos::MemoryHost memory;
  for (const auto& [path, bytes] : scenario.files) {
    if (!path.empty() && path.back() == '/') {
      memory.add_dir("/" + path);
    } else {
      memory.add_file("/" + path, bytes);
    }
  }
  for (const std::string& folder : scenario.closed_folders) memory.chmod("/" + folder, 0555);
  memory.set_env("DOSDRIVES", "c=/c");
  memory.set_current_dir(scenario.start_folder);
  memory.set_input(scenario.input);
  dos::FailingHost failing(memory, fail_at, error);
  Outcome outcome;
  outcome.before = memory.tree();
  {
    dos::Machine machine(failing);
    outcome.status = scenario.run();
  }
  outcome.calls = failing.calls();
  outcome.failed_call = failing.failed_call();
  outcome.failed_close_of_written_file = failing.failed_close_of_written_file();
  outcome.out = memory.output();
  outcome.err = memory.error_output();
  outcome.tree = memory.tree();
  outcome.open_files = memory.open_files();
  return outcome;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The text after the last line end but one: the last line of `text`.
std::string last_line(const std::string& text) {
  if (text.empty() || text.back() != '\n') return "";
  std::string::size_type start = text.find_last_of('\n', text.size() - 2);
  return text.substr(start == std::string::npos ? 0 : start + 1);
}

// The installer stops with one of its messages, status 1. The message may
// follow a prompt on its line: the answer typed there is not echoed. An
// answer that cannot be read stops it with the reason on the error stream.
bool installer_stopped(int status, const std::string& out, const std::string& err, int error) {
  if (status == 0) return true;
  if (status != 1) return false;
  if (ends_with(err, std::string(": cannot read the answer from the standard input: ") +
                         dos::error_text(error) + "\n")) {
    return true;
  }
  std::string line = last_line(out);
  for (const char* message : {"Unable to open ", "Unable to read ", "Unable to write ",
                              "Unable to make the directory ", "Unable to remove "}) {
    if (line.find(message) != std::string::npos) return true;
  }
  return false;
}

// fixbuild reports its open, read and write failures in its error-report form
// with the text of the error that happened.
bool fixbuild_stopped(int status, const std::string&, const std::string& err, int error) {
  if (status == 0) return true;
  std::string text = std::string(": ") + dos::error_text(error) + "\n";
  if (status == 1) {
    return ends_with(err, "Unable to open input file MINE.IN\n" + text) ||
           ends_with(err, "Unable to read input file MINE.IN\n" + text) ||
           ends_with(err, "Unable to open output file MINE.VTR\n" + text);
  }
  return status == 255 && ends_with(err, "Unable to write output file MINE.VTR\n" + text);
}

Tree install_disk() {
  Tree files;
  for (const auto& [name, bytes] : test_support::whole_disk_files()) files["disk/" + name] = bytes;
  files["c/zam/config.zam"] = "video=vga\r\nsound=sb\r\n\x1a";
  files["c/fs/fs3.exe"] = "FS3";
  files["c/fs/config.fs3"] = "[config]\r\nLOCATOR.DRV\r\nscenery=on\r\n";
  for (const char* name : test_support::kLegacyFiles) files[std::string("c/fs/") + name] = name;
  return files;
}

Scenario installation(const char* name, Tree files) {
  return Scenario{name,
                  std::move(files),
                  "/disk",
                  "\ny\nc:\\zam\ny\nc:\\fs\n",
                  [] { return installer::run_install(); },
                  installer_stopped};
}

// The removal of what installation() installed, with the same answers.
Scenario removal(const char* name, Tree files) {
  return Scenario{name,
                  std::move(files),
                  "/disk",
                  "\ny\nc:\\zam\ny\nc:\\fs\n",
                  [] { return installer::run_uninstall(); },
                  installer_stopped};
}

std::string sample_list() {
  std::ifstream in(VANTREL_SAMPLE_LIST, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The files a run of `scenario` leaves when nothing fails.
Tree after_clean_run(const Scenario& scenario) {
  Outcome clean = run_scenario(scenario, 0, 0);
  EXPECT_EQ(clean.status, 0) << scenario.name << "\n" << clean.out << clean.err;
  return clean.tree;
}

// The entry for `path` in `tree`, or nullptr when there is none.
const std::string* entry(const Tree& tree, const std::string& path) {
  auto it = tree.find(path);
  return it == tree.end() ? nullptr : &it->second;
}

bool same_entry(const std::string* a, const std::string* b) {
  return a == nullptr || b == nullptr ? a == b : *a == *b;
}

// A short view of an entry for a failure message.
std::string shown(const std::string* bytes) {
  if (bytes == nullptr) return "(none)";
  std::string text = std::to_string(bytes->size()) + " bytes \"";
  for (std::size_t i = 0; i < bytes->size() && i < 24; ++i) {
    unsigned char c = static_cast<unsigned char>((*bytes)[i]);
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02x", c);
    text += escaped;
  }
  return text + (bytes->size() > 24 ? "...\"" : "\"");
}

// Fails every host call of `scenario` in turn with ENOSPC and with EIO.
void fail_every_call(const Scenario& scenario) {
  Outcome clean = run_scenario(scenario, 0, 0);
  ASSERT_EQ(clean.status, 0) << clean.out << clean.err;
  ASSERT_EQ(clean.open_files, 0u);
  const Tree& before = clean.before;
  const Tree& after = clean.tree;
  long points = 0;
  for (int error : {ENOSPC, EIO}) {
    for (long call = 1; call <= clean.calls; ++call) {
      Outcome failed = run_scenario(scenario, call, error);
      ++points;
      std::string where = std::string(scenario.name) + ", call " + std::to_string(call) + " " +
                          failed.failed_call + " failing with " + dos::error_text(error);
      // A failed write to the console takes its message with it.
      bool console_lost =
          failed.failed_call == "write_file(1)" || failed.failed_call == "write_file(2)";
      EXPECT_TRUE(console_lost || scenario.documented(failed.status, failed.out, failed.err, error))
          << where << ": status " << failed.status << "\n"
          << failed.out << failed.err;
      EXPECT_EQ(failed.open_files, 0u) << where;
      // A written file whose close failed may be incomplete on a real disk:
      // the run must not end as if it were whole.
      if (failed.failed_close_of_written_file) {
        EXPECT_NE(failed.status, 0) << where << ": a failed close was taken for success";
      }
      Tree paths = before;
      paths.insert(after.begin(), after.end());
      paths.insert(failed.tree.begin(), failed.tree.end());
      for (const auto& listed : paths) {
        const std::string& path = listed.first;
        const std::string* now = entry(failed.tree, path);
        EXPECT_TRUE(same_entry(now, entry(before, path)) || same_entry(now, entry(after, path)))
            << where << ": " << path << " holds " << shown(now) << ", neither its old bytes "
            << shown(entry(before, path)) << " nor its new ones " << shown(entry(after, path));
      }
    }
  }
  std::printf("%s: %ld host calls, %ld failure points tried\n", scenario.name, clean.calls, points);
}

TEST(FailurePointsTest, AFullInstallationWithBothHookupsAndALocatorLine) {
  Scenario full = installation("full installation", install_disk());
  // The run that fails nothing does all the work, so that the failing runs
  // are held to real new bytes.
  Tree after = after_clean_run(full);
  EXPECT_EQ(after["c/zam/config.zam"], "video=vga\r\nsound=sb\r\ndriver=c:\\vtr\\vtr.drv\r\n");
  EXPECT_EQ(after["c/fs/config.fs3"], "[config]\r\nscenery=on\r\nc:\\vtr\\fsvtr.drv\r\n");
  EXPECT_EQ(after.count("c/fs/locator.drv"), 0u);
  EXPECT_EQ(after["c/fs/VTR.PTH"], "c:\\vtr");
  EXPECT_EQ(after["c/VTR/AREA14.VTR"], "region 14\r\n");
  fail_every_call(full);
}

TEST(FailurePointsTest, ASecondInstallationOverTheFirst) {
  Tree first = after_clean_run(installation("first installation", install_disk()));
  // Edited since in a DOS editor, which ends a file with a Ctrl-Z: the
  // driver line goes on in its place.
  first["c/fs/config.fs3"] += "\x1a";
  fail_every_call(installation("second installation", first));
}

// Into an install directory that takes no new file: every copy is written
// into the earlier one in place, through a scratch file, with the room
// reserved and the old bytes kept aside.
TEST(FailurePointsTest, ASecondInstallationIntoAFolderThatTakesNoNewFile) {
  Tree first = after_clean_run(installation("first installation", install_disk()));
  for (auto& [path, bytes] : first) {
    if (path.rfind("c/VTR/AREA", 0) == 0) bytes = "an earlier, longer copy of " + bytes;
  }
  Scenario second = installation("closed install directory", first);
  second.closed_folders = {"c/VTR"};
  Tree after = after_clean_run(second);
  EXPECT_EQ(after["c/VTR/AREA14.VTR"], "region 14\r\n");
  fail_every_call(second);
}

// Two installations, the second into c:\vtr again, and the user's own file
// in the install directory; the removal then rewrites both configuration
// files, removes both vtr.pth files and the nineteen files, and keeps the
// directory.
TEST(FailurePointsTest, ARemovalOfTwoInstallations) {
  Tree installed = after_clean_run(installation("first installation", install_disk()));
  installed = after_clean_run(installation("second installation", installed));
  installed["c/VTR/MINE.VTR"] = "the user's database";
  Scenario scenario = removal("removal", installed);
  Tree after = after_clean_run(scenario);
  EXPECT_EQ(after["c/zam/config.zam"], "video=vga\r\nsound=sb\r\n");
  EXPECT_EQ(after["c/fs/config.fs3"], "[config]\r\nscenery=on\r\n");
  EXPECT_EQ(after.count("c/fs/VTR.PTH"), 0u);
  EXPECT_EQ(after.count("c/VTR/AREA14.VTR"), 0u);
  EXPECT_EQ(after["c/VTR/MINE.VTR"], "the user's database");
  fail_every_call(scenario);
}

// The same without the user's file: the directory goes too.
TEST(FailurePointsTest, ARemovalThatTakesTheDirectory) {
  Scenario scenario = removal("removal with the directory",
                              after_clean_run(installation("installation", install_disk())));
  Tree after = after_clean_run(scenario);
  EXPECT_EQ(after.count("c/VTR/"), 0u);
  fail_every_call(scenario);
}

// A dry run is the run on a host that writes nothing: whichever call
// fails, the tree is as it was.
TEST(FailurePointsTest, DryRunsChangeNothingWhateverFails) {
  Scenario install = installation("dry installation", install_disk());
  install.run = [] { return installer::run_install(true); };
  fail_every_call(install);
  Scenario remove =
      removal("dry removal", after_clean_run(installation("installation", install_disk())));
  remove.run = [] { return installer::run_uninstall(true); };
  fail_every_call(remove);
}

// The dry run's host holds, at the run's end, the tree the real run leaves:
// what it answers the run's later steps with is what they would find.
TEST(DryRunTreeTest, TheDryHostEndsWithTheTreeTheRealRunLeaves) {
  Scenario install = installation("installation", install_disk());
  Tree installed = after_clean_run(install);
  for (const Scenario& scenario : {install, removal("removal", installed)}) {
    Tree real = after_clean_run(scenario);
    dos::MemoryHost memory;
    for (const auto& [path, bytes] : scenario.files) {
      if (!path.empty() && path.back() == '/') {
        memory.add_dir("/" + path);
      } else {
        memory.add_file("/" + path, bytes);
      }
    }
    memory.set_env("DOSDRIVES", "c=/c");
    memory.set_current_dir(scenario.start_folder);
    memory.set_input(scenario.input);
    Tree before = memory.tree();
    dos::DryRunHost dry(memory);
    Tree seen;
    {
      dos::Machine machine(dry);
      EXPECT_EQ(scenario.run(), 0) << scenario.name << "\n" << memory.output();
      ASSERT_TRUE(dos::read_host_tree(dry, "/", &seen)) << scenario.name;
    }
    EXPECT_EQ(seen, real) << scenario.name;
    EXPECT_EQ(memory.tree(), before) << scenario.name;
  }
}

TEST(FailurePointsTest, FixbuildOnTheSampleListOverAnEarlierDatabase) {
  Scenario earlier{"earlier database",
                   {{"c/work/MINE.IN", "U    0001 0002 0003 0004 0005\r\nALPHA\r\n"}},
                   "/c/work",
                   "",
                   [] { return vtr::run_fixbuild(); },
                   fixbuild_stopped};
  Tree files = after_clean_run(earlier);
  files["c/work/MINE.IN"] = sample_list();
  Scenario scenario = earlier;
  scenario.name = "fixbuild";
  scenario.files = files;
  fail_every_call(scenario);
}

}  // namespace
