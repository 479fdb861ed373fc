// End-to-end tests of the removal (--uninstall) and of the dry run
// (--dry-run) of both runs: installations of every kind, each followed by a
// removal that must give back the tree as it was before, byte for byte,
// but for what the installer's edit did that no removal can tell apart
// from the user's own text; each run first as a dry run, which must change
// nothing and tell exactly what the real run then does.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dos/host/host.h"
#include "tests/installer/dry_run_model.h"
#include "tests/installer/install_fixture.h"
#include "tests/support/legacy_files.h"
#include "tests/support/silent_fifo.h"

namespace install_test {
namespace {

using test_support::kLegacyFiles;

const std::string kUninstallOpening =
    "\n\nVantrel removal\n\n"
    "Enter the drive\\path where VTR is installed\n"
    "(The default is c:\\vtr)? ";
const std::string kFsDirQuestion = "\nEnter the drive\\path where FS is installed\n";
const std::string kNothingFound = "Nothing of Vantrel was found to remove.\n";

// The line that offers a folder the record of the installation names as
// the default answer of its question; "" for none.
std::string default_line(const std::string& dir) {
  return dir.empty() ? "" : "(The default is " + dir + ")? ";
}

// The answers of a run: the install directory, then ZAM's and the Flight
// Simulator's directories, "" for a simulator the user does not have.
std::string answers(const std::string& dir, const std::string& zam, const std::string& fs) {
  // An empty `dir` still sends its line end, which takes the default directory. For example,
  // answers("", "c:\\zam", "") gives "\ny\nc:\\zam\nn\n": the default directory, ZAM in c:\zam, no
  // Flight Simulator.
  return dir + "\n" + (zam.empty() ? "n\n" : "y\n" + zam + "\n") +
         (fs.empty() ? "n\n" : "y\n" + fs + "\n");
}

// The directories are those that simulators() lays out, c/zam and c/fs in the sandbox.
std::string both(const std::string& dir) { return answers(dir, "c:\\zam", "c:\\fs"); }

// The dialogue of a run without what its changes print, so that a dry run
// and a real run can be compared: the lines that tell a change are dropped.
std::string dialogue(const std::string& out) {
  std::string kept;
  std::string::size_type at = 0;
  while (at < out.size()) {
    std::string::size_type lf = out.find('\n', at);
    std::string::size_type end = lf == std::string::npos ? out.size() : lf + 1;
    std::string line = out.substr(at, end - at);
    for (const char* told : {"Would ", "Installing: ", "Removing: ", "Removed ", "Put back "}) {
      std::string::size_type found = line.find(told);
      if (found != std::string::npos) line.erase(found);
    }
    kept += line;
    at = end;
  }
  return kept;
}

// An installation and its removal. `changes` is what the removal cannot
// give back: the bytes a file must hold afterwards, or nullopt for one that
// is gone.
struct RoundTrip {
  // Names the test through case_name and stands for the whole case when it is printed.
  const char* name;
  Tree setup;
  // Each entry is the whole input of one run, as answers() builds it, and the runs are made in
  // this order.
  std::vector<std::string> installs;
  // Also run in order, then all once more, when each must find nothing. A directory may be spelled
  // otherwise than in `installs`.
  std::vector<std::string> uninstalls;
  // Keys are sandbox paths spelled as the tree lists them, such as c/fs/CONFIG.FS4 for a file the
  // installer made under its DOS name. An empty string expects an empty file, which is not the
  // same as nullopt.
  std::map<std::string, std::optional<std::string>> changes;
};

std::ostream& operator<<(std::ostream& out, const RoundTrip& c) { return out << c.name; }

// A version 3 simulator with `config` as config.fs3, and ZAM with `zam` as
// config.zam.
Tree simulators(const std::string& zam, const std::string& fs3) {
  // It is fs3.exe that makes this version 3: in a folder without it the installer assumes version
  // 4 and uses config.fs4.
  return {{"c/zam/config.zam", zam}, {"c/fs/fs3.exe", "FS3"}, {"c/fs/config.fs3", fs3}};
}

const Tree kPlainSimulators = simulators("video=vga\r\nsound=sb\r\n", "[config]\r\nscenery=on\r\n");

class UninstallTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    write_disk();
    write_hookup_files();
  }

  // Takes a tree in the form Sandbox::tree() gives, where a path ending in a slash is a folder and
  // its bytes are not used.
  void lay_out(const Tree& files) {
    for (const auto& [path, bytes] : files) {
      // back() may not be called on an empty string, so that is checked first.
      if (!path.empty() && path.back() == '/') {
        sandbox_.make_dir(path);
      } else {
        sandbox_.write_file(path, bytes);
      }
    }
  }

  // Runs the installer with `input` and `options` first as a dry run, which
  // must leave the tree as it is, then for real, which must leave the tree
  // the dry run told, with the same dialogue. Returns the real run.
  test_support::RunResult run_twice(const std::string& input, const InstallOptions& options) {
    Tree before = sandbox_.tree();
    if (originals_.empty()) originals_ = before;
    InstallOptions dry_options = options;
    dry_options.flags |= kDryRun;
    test_support::RunResult dry = run(input, dry_options);
    EXPECT_EQ(dry.status, 0) << dry.out << dry.err;
    EXPECT_EQ(sandbox_.tree(), before) << "the dry run changed the tree";
    Tree told = apply_dry_run(dry.out, before, originals_);
    test_support::RunResult real = run(input, options);
    EXPECT_EQ(real.status, 0) << real.out << real.err;
    EXPECT_EQ(sandbox_.tree(), told) << "the real run did not do what the dry run told:\n"
                                     << dry.out;
    EXPECT_EQ(dialogue(dry.out), dialogue(real.out));
    EXPECT_EQ(dry.err, real.err);
    return real;
  }

  // The tree before the first run: what a removal puts back comes from it.
  Tree originals_;
};

class RoundTripTest : public UninstallTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, TheRemovalGivesBackTheTreeAndTheDryRunsTellWhatIsDone) {
  const RoundTrip& c = GetParam();
  lay_out(c.setup);
  Tree before = sandbox_.tree();
  for (const std::string& input : c.installs) run_twice(input, {});
  for (const std::string& input : c.uninstalls) run_twice(input, {kUninstall});

  Tree expected = before;
  for (const auto& [path, bytes] : c.changes) {
    if (bytes) {
      expected[path] = *bytes;
    } else {
      expected.erase(path);
    }
  }
  EXPECT_EQ(sandbox_.tree(), expected);

  // A second removal finds nothing, and says so.
  for (const std::string& input : c.uninstalls) {
    test_support::RunResult again = run_twice(input, {kUninstall});
    EXPECT_EQ(again.out.substr(again.out.size() - kNothingFound.size()), kNothingFound)
        << again.out;
    EXPECT_EQ(sandbox_.tree(), expected);
  }
}

Tree with_legacy_files(Tree tree) {
  // Each file holds its own name, so a mix-up between two of them would show in the tree.
  for (const char* name : kLegacyFiles) tree[std::string("c/fs/") + name] = name;
  // Named in the style of the locator's files but not one of them, so it must outlast both the
  // installation and the removal.
  tree["c/fs/area10.fld"] = "not the locator's";
  return tree;
}

INSTANTIATE_TEST_SUITE_P(
    Installations, RoundTripTest,
    ::testing::Values(
        RoundTrip{"DefaultDirectory", kPlainSimulators, {both("")}, {both("")}, {}},
        RoundTrip{"DriveD", kPlainSimulators, {both("d:\\nav")}, {both("d:\\nav")}, {}},
        RoundTrip{
            "TypedTrailingBackslash", kPlainSimulators, {both("c:\\vtr\\")}, {both("c:\\vtr")}, {}},
        RoundTrip{"OtherCapitalsForTheRemoval",
                  kPlainSimulators,
                  {both("c:\\vtr")},
                  {both("C:\\VTR")},
                  {}},
        RoundTrip{"ANameCutToEightCharacters",
                  kPlainSimulators,
                  {both("c:\\VantrelLocator")},
                  {both("c:\\vantrell")},
                  {}},
        RoundTrip{"ADrivesRoot", kPlainSimulators, {both("d:\\")}, {both("D:\\")}, {}},
        RoundTrip{"ZamOnly",
                  kPlainSimulators,
                  {answers("", "c:\\zam", "")},
                  {answers("", "c:\\zam", "")},
                  {}},
        RoundTrip{"Fs3WithALocatorLine",
                  with_legacy_files(simulators("video=vga\r\n",
                                               "[config]\r\nLOCATOR.DRV\r\nscenery=on\r\n")),
                  {both("")},
                  {both("")},
                  {}},
        RoundTrip{"Fs4WithTheConfigurationTheInstallerMade",
                  {{"c/zam/config.zam", "video=vga\r\n"}, {"c/fs/scenery.dat", "scenery"}},
                  {both("")},
                  {both("")},
                  {}},
        RoundTrip{"LastLinesWithoutLineEnds",
                  simulators("video=vga", "[config]"),
                  {both("")},
                  {both("")},
                  {}},
        RoundTrip{"FinalCtrlZs",
                  simulators("video=vga\r\n\x1a", "[config]\r\n\x1a"),
                  {both("")},
                  {both("")},
                  {}},
        RoundTrip{"TextBehindAnInnerCtrlZ",
                  simulators("video=vga\r\n\x1anotes\r\n", "[config]\r\n\x1anotes"),
                  {both("")},
                  {both("")},
                  {}},
        RoundTrip{"TwoInstallationsIntoTwoDirectories",
                  kPlainSimulators,
                  {both("c:\\vtr"), both("d:\\nav")},
                  {both("c:\\vtr"), both("d:\\nav")},
                  {}},
        RoundTrip{"TheSameOneTwice", kPlainSimulators, {both(""), both("")}, {both("")}, {}},
        RoundTrip{"TheUsersOwnFilesStay",
                  [] {
                    Tree tree = kPlainSimulators;
                    tree["c/vtr/MINE.IN"] = "U 1 2 3 4 5\r\nALPHA\r\n";
                    tree["c/vtr/MINE.VTR"] = "the user's database";
                    return tree;
                  }(),
                  {both("")},
                  {both("")},
                  {}},
        RoundTrip{"AMadeUpShortName",
                  [] {
                    Tree tree = kPlainSimulators;
                    tree["c/LongFolderName/MINE.VTR"] = "the user's database";
                    return tree;
                  }(),
                  {both("c:\\longfo~1")},
                  {both("C:\\LongFo~1\\")},
                  {}},
        // A line of the user's that loads vtr.drv from the drive's root is
        // no line of this installation's.
        RoundTrip{"AUsersDriverLineWithoutAFolderStays",
                  simulators("video=vga\r\ndriver=\\vtr.drv\r\n", "[config]\r\nscenery=on\r\n"),
                  {both("")},
                  {both("")},
                  {}}),
    case_name<RoundTrip>);

// The removal's lines for the nineteen files in `dir`, in the order the
// installer copies them.
std::string removing_lines(const std::string& dir, const std::string& verb = "Removing: ") {
  // Fourteen regional files and five others make the nineteen. `dir` must be spelled as the run
  // prints it, and `verb` is "Would remove " for a dry run: the first line is then "Would remove
  // c:\vtr\area01.vtr".
  std::string lines;
  for (int row = 1; row <= 14; ++row) lines += verb + dir + "\\" + regional_name(row) + "\n";
  for (const char* name : {"fixbuild.exe", "vtr.drv", "zam.vtr", "fsvtr.drv", "fs.vtr"})
    lines += verb + dir + "\\" + name + "\n";
  return lines;
}

// The removal's dialogue when the user has both simulators.
// The removal's questions, with the simulators' folders that the record
// of the installation offers as the defaults ("" where it has none).
std::string removal_dialogue(const std::string& zam = "c:\\zam", const std::string& fs = "c:\\fs") {
  return kUninstallOpening + kZamQuestion + kZamDirQuestion + default_line(zam) + kFsQuestion +
         kFsDirQuestion + default_line(fs);
}

// What a removal of a whole installation into c:\vtr with both simulators
// says.
std::string whole_removal() {
  return removal_dialogue() +
         "Removed the driver line from c:\\zam\\config.zam\n"
         "Removed c:\\zam\\vtr.pth\n"
         "Removed the driver line from c:\\fs\\config.fs3\n"
         "Removed c:\\fs\\vtr.pth\n" +
         removing_lines("c:\\vtr") + "Removed the directory c:\\vtr\n";
}

TEST_F(UninstallTest, SaysEachChangeAsItIsMade) {
  lay_out(kPlainSimulators);
  ASSERT_EQ(run(both("")).status, 0);
  auto dry = run(both(""), {kUninstall | kDryRun});
  // The dry run names the host file or folder beside each DOS path.
  std::string files;
  for (int row = 1; row <= 14; ++row) {
    files += "Would remove c:\\vtr\\" + regional_name(row) + " (the host file {host:c/VTR/" +
             dos_name(regional_name(row)) + "})\n";
  }
  for (const char* name : {"fixbuild.exe", "vtr.drv", "zam.vtr", "fsvtr.drv", "fs.vtr"}) {
    files += std::string("Would remove c:\\vtr\\") + name + " (the host file {host:c/VTR/" +
             dos_name(name) + "})\n";
  }
  EXPECT_EQ(dry.out,
            removal_dialogue() +
                sandbox_.with_host_paths(
                    "Would remove line 3 from c:\\zam\\config.zam (the host file "
                    "{host:c/zam/config.zam}): driver=c:\\vtr\\vtr.drv\n"
                    "Would remove c:\\zam\\vtr.pth (the host file {host:c/zam/VTR.PTH})\n"
                    "Would remove line 3 from c:\\fs\\config.fs3 (the host file "
                    "{host:c/fs/config.fs3}): c:\\vtr\\fsvtr.drv\n"
                    "Would remove c:\\fs\\vtr.pth (the host file {host:c/fs/VTR.PTH})\n" +
                    files + "Would remove the directory c:\\vtr (the host folder {host:c/VTR})\n"));
  EXPECT_EQ(dry.err, "");
  EXPECT_EQ(dry.status, 0);

  auto real = run(both(""), {kUninstall});
  EXPECT_EQ(real.out, whole_removal());
  EXPECT_EQ(real.err, "");
  EXPECT_EQ(real.status, 0);
}

// A removal of ZAM's hookup alone tells each change to the last, the
// directory's removal; it never ends as one that found nothing.
TEST_F(UninstallTest, ARemovalOfZamAloneEndsWithTheDirectorysRemoval) {
  lay_out(kPlainSimulators);
  ASSERT_EQ(run(answers("", "c:\\zam", "")).status, 0);
  auto result = run(answers("", "c:\\zam", ""), {kUninstall});
  std::string removing = removing_lines("c:\\vtr");
  for (const char* driver : {"Removing: c:\\vtr\\fsvtr.drv\n", "Removing: c:\\vtr\\fs.vtr\n"})
    removing.erase(removing.find(driver), std::string(driver).size());
  EXPECT_EQ(result.out, kUninstallOpening + kZamQuestion + kZamDirQuestion +
                            default_line("c:\\zam") + kFsQuestion +
                            "Removed the driver line from c:\\zam\\config.zam\n"
                            "Removed c:\\zam\\vtr.pth\n" +
                            removing + "Removed the directory c:\\vtr\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(sandbox_.exists("c/VTR"));
}

// A FIFO whose writer sends nothing, put in place of ZAM's configuration or
// of its vtr.pth after the installation: the removal's planning never waits
// on it, and stops before it has changed anything, the FIFO left where it is.
TEST_F(UninstallTest, AFifoInPlaceOfAConfigurationOrAPathPointerStopsThePlanning) {
  struct Case {
    const char* path;  // in the sandbox
    const char* dos_path;
  };
  for (const Case& c : {Case{"c/zam/config.zam", "c:\\zam\\config.zam"},
                        Case{"c/zam/VTR.PTH", "c:\\zam\\vtr.pth"}}) {
    SCOPED_TRACE(c.path);
    lay_out(kPlainSimulators);
    ASSERT_EQ(run(answers("", "c:\\zam", "")).status, 0);
    const std::string path = sandbox_.path(c.path);
    ASSERT_EQ(unlink(path.c_str()), 0);
    test_support::SilentFifo fifo;
    std::string why;
    if (!fifo.make(path, &why)) GTEST_SKIP() << why;
    // The tree below c/ cannot be taken whole: its reader would wait on the
    // FIFO too.
    Tree installed = sandbox_.tree("c/VTR");
    std::string config =
        std::string(c.path) == "c/zam/config.zam" ? "" : sandbox_.read_file("c/zam/config.zam");
    for (unsigned flags : {kUninstall | kDryRun, unsigned{kUninstall}}) {
      SCOPED_TRACE(flags);
      auto result = run(answers("", "c:\\zam", ""), {flags});
      EXPECT_EQ(result.out, kUninstallOpening + kZamQuestion + kZamDirQuestion +
                                default_line("c:\\zam") + kFsQuestion + "Unable to open " +
                                c.dos_path + "\n");
      // One line, the file named by both its names.
      EXPECT_EQ(result.err.rfind(INSTALL_PROGRAM_NAME ": " + std::string(c.dos_path) +
                                     ": the host file " + path + ": ",
                                 0),
                0u)
          << result.err;
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
      EXPECT_EQ(result.status, 1);
#ifndef _WIN32  // no FIFOs there: the test skips above
      struct stat st;
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
#endif
      EXPECT_EQ(sandbox_.tree("c/VTR"), installed);
      if (!config.empty()) {
        EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), config);
      }
    }
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
}

TEST_F(UninstallTest, FindingNothingIsNoFailure) {
  lay_out(kPlainSimulators);
  sandbox_.write_file("c/vtr/MINE.VTR", "the user's database");
  Tree before = sandbox_.tree();
  for (const InstallOptions& options :
       {InstallOptions{kUninstall}, InstallOptions{kUninstall | kDryRun}}) {
    auto result = run(both(""), options);
    EXPECT_EQ(result.out, removal_dialogue("", "") + kNothingFound);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sandbox_.tree(), before);
  }
  // Without the simulators' configuration files, and for simulators the
  // user does not have.
  auto result = run(answers("d:\\nav", "c:\\nozam", "c:\\nofs"), {kUninstall});
  EXPECT_EQ(result.out, removal_dialogue("", "") + kNothingFound);
  EXPECT_EQ(result.status, 0);
  result = run("\n", {kUninstall});
  EXPECT_EQ(result.out, kUninstallOpening + kZamQuestion + kFsQuestion + kNothingFound);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree(), before);
}

TEST_F(UninstallTest, TwoRunsIntoOneDirectoryLeftTwoLinesAndBothGo) {
  lay_out(kPlainSimulators);
  ASSERT_EQ(run(both("")).status, 0);
  ASSERT_EQ(run(both("C:\\Vtr\\")).status, 0);
  auto result = run(both("c:\\vtr"), {kUninstall});
  EXPECT_EQ(result.out, removal_dialogue() +
                            "Removed 2 driver lines from c:\\zam\\config.zam\n"
                            "Removed c:\\zam\\vtr.pth\n"
                            "Removed 2 driver lines from c:\\fs\\config.fs3\n"
                            "Removed c:\\fs\\vtr.pth\n" +
                            removing_lines("c:\\vtr") + "Removed the directory c:\\vtr\n");
  EXPECT_EQ(result.status, 0);
}

TEST_F(UninstallTest, APathPointerOfAnotherInstallationStaysAndSaysWhich) {
  lay_out(kPlainSimulators);
  ASSERT_EQ(run(both("c:\\vtr")).status, 0);
  ASSERT_EQ(run(both("d:\\nav")).status, 0);
  auto result = run(both("c:\\vtr"), {kUninstall});
  EXPECT_EQ(result.out, removal_dialogue() +
                            "Removed the driver line from c:\\zam\\config.zam\n"
                            "Removed the driver line from c:\\fs\\config.fs3\n" +
                            removing_lines("c:\\vtr") + "Removed the directory c:\\vtr\n");
  EXPECT_EQ(
      result.err, INSTALL_PROGRAM_NAME
      ": c:\\zam\\vtr.pth stays: it names d:\\nav, another installation\n" INSTALL_PROGRAM_NAME
      ": c:\\fs\\vtr.pth stays: it names d:\\nav, another installation\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"),
            "video=vga\r\nsound=sb\r\ndriver=d:\\nav\\vtr.drv\r\n");
  EXPECT_EQ(sandbox_.read_file("c/zam/VTR.PTH"), "d:\\nav");
  EXPECT_TRUE(sandbox_.exists("d/NAV/AREA01.VTR"));
}

TEST_F(UninstallTest, TheUsersOwnFilesKeepTheDirectory) {
  lay_out(kPlainSimulators);
  sandbox_.write_file("c/vtr/MINE.IN", "U 1 2 3 4 5\r\nALPHA\r\n");
  ASSERT_EQ(run(both("")).status, 0);
  // No simulator named: the drivers that their configurations still load
  // stay too.
  auto result = run(answers("", "", ""), {kUninstall});
  std::string removing = removing_lines("c:\\vtr");
  for (const char* driver : {"Removing: c:\\vtr\\vtr.drv\n", "Removing: c:\\vtr\\fsvtr.drv\n"})
    removing.erase(removing.find(driver), std::string(driver).size());
  EXPECT_EQ(result.out, kUninstallOpening + kZamQuestion + kFsQuestion + removing);
  EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME
            ": c:\\vtr\\vtr.drv stays: c:\\zam\\config.zam still loads it\n" INSTALL_PROGRAM_NAME
            ": c:\\vtr\\fsvtr.drv stays: c:\\fs\\config.fs3 still loads it\n" INSTALL_PROGRAM_NAME
            ": the directory c:\\vtr stays: it holds files the installer did not put "
            "there\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree("c/vtr"), (Tree{{"FSVTR.DRV", "FS driver"},
                                          {"MINE.IN", "U 1 2 3 4 5\r\nALPHA\r\n"},
                                          {"VTR.DRV", "ZAM driver"}}));
}

// A drive's root is the drive's host folder, which the emulator mounts: its
// files go, the folder stays.
TEST_F(UninstallTest, ADrivesRootStaysWithItsNote) {
  ASSERT_EQ(run(answers("d:\\", "", "")).status, 0);
  auto result = run_twice(answers("d:\\", "", ""), {kUninstall});
  std::string removing;
  for (int row = 1; row <= 14; ++row) removing += "Removing: d:\\\\" + regional_name(row) + "\n";
  EXPECT_EQ(result.out, kUninstallOpening + kZamQuestion + kFsQuestion + removing +
                            "Removing: d:\\\\fixbuild.exe\n");
  EXPECT_EQ(result.err,
            INSTALL_PROGRAM_NAME ": the directory d:\\ stays: it is the root of a drive\n");
  EXPECT_EQ(sandbox_.tree("d"), Tree{});
  EXPECT_TRUE(sandbox_.exists("d"));
}

// An installation stopped before its first copy leaves the directory it
// made, empty; the removal takes that out too, and tells it as it tells a
// directory it emptied.
TEST_F(UninstallTest, AnEmptyInstallDirectoryIsRemoved) {
  std::string area01 = sandbox_.read_file(disk_ + "/area01.vtr");
  ASSERT_EQ(unlink(sandbox_.path(disk_ + "/area01.vtr").c_str()), 0);
  ASSERT_EQ(run(answers("", "", "")).status, 1);
  ASSERT_EQ(sandbox_.tree("c"), (Tree{{"VTR/", ""}}));
  sandbox_.write_file(disk_ + "/area01.vtr", area01);
  auto result = run_twice(answers("", "", ""), {kUninstall});
  EXPECT_EQ(result.out,
            kUninstallOpening + kZamQuestion + kFsQuestion + "Removed the directory c:\\vtr\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(sandbox_.tree("c"), Tree{});
}

// What killed runs left in the install directory, copies' temporary files
// in any case, is the installation's: it goes, and the directory with it,
// and so does the directory's lock file that a killed run left beside it.
TEST_F(UninstallTest, WhatKilledRunsLeftGoesWithTheInstallation) {
  lay_out(kPlainSimulators);
  ASSERT_EQ(run(both("")).status, 0);
  sandbox_.write_file("c/VTR/AREA01.VTR.new-Ab12Cd", "part of a copy");
  sandbox_.write_file("c/VTR/zam.vtr.new-0a1B2c", "part of another");
  sandbox_.write_file("c/VTR.lock", dos::kLockFileMark);
  auto real = run(both(""), {kUninstall});
  EXPECT_EQ(real.out, whole_removal());
  EXPECT_EQ(real.err, "");
  EXPECT_EQ(real.status, 0);
  EXPECT_FALSE(sandbox_.exists("c/VTR"));
  EXPECT_FALSE(sandbox_.exists("c/VTR.lock"));
}

TEST_F(UninstallTest, NoFileIsRemovedFromTheInstallDisksOwnFolder) {
  sandbox_.write_file("c/zam/config.zam", "video=vga\r\n");
  Tree disk = sandbox_.tree(disk_);
  // The current folder: the install disk is the current drive's root.
  ASSERT_EQ(run(answers("\\", "c:\\zam", "")).status, 0);
  ASSERT_EQ(sandbox_.read_file("c/zam/config.zam"), "video=vga\r\ndriver=\\\\vtr.drv\r\n");
  auto result = run(answers(".", "c:\\zam", ""), {kUninstall});
  EXPECT_EQ(result.out, kUninstallOpening + kZamQuestion + kZamDirQuestion +
                            default_line("c:\\zam") + kFsQuestion +
                            "Removed the driver line from c:\\zam\\config.zam\n"
                            "Removed c:\\zam\\vtr.pth\n");
  EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME
            ": . is the folder the installer was started in: its files are the install "
            "disk's, and none is removed\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree(disk_), disk);
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), "video=vga\r\n");
}

TEST_F(UninstallTest, TooLongAnswersAreRefusedBeforeAnythingIsDone) {
  lay_out(kPlainSimulators);
  ASSERT_EQ(run(both("")).status, 0);
  Tree before = sandbox_.tree();
  // 69 characters: vtr.pth would fit, config.zam would not.
  const std::string zam = "c:\\" + std::string(66, 'z');
  auto result = run(answers("", zam, ""), {kUninstall});
  EXPECT_EQ(result.out, kUninstallOpening + kZamQuestion + kZamDirQuestion +
                            default_line("c:\\zam") + "The path " + zam +
                            "\\config.zam is longer than 79 characters\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree(), before);
}

// The older locator comes back into a configuration the user changed since
// the installation: its line where it stood, its files where they were, but
// never over a file of that name that is there now, whose copy then stays
// in the record, and the removal says where.
TEST_F(UninstallTest, TheOlderLocatorComesBackIntoAConfigurationChangedSince) {
  Tree start = simulators("video=vga\r\n", "[config]\r\nLOCATOR.DRV\r\nscenery=on\r\n");
  for (const char* name : kLegacyFiles) start[std::string("c/fs/") + name] = name;
  lay_out(start);
  auto install = run(both(""));
  ASSERT_EQ(install.status, 0) << install.err;
  EXPECT_EQ(install.err, locator_kept_note(true));
  sandbox_.write_file("c/fs/config.fs3", sandbox_.read_file("c/fs/config.fs3") + "sound=on\r\n");
  sandbox_.write_file("c/fs/default.fld", "the player's own");
  auto removal = run(both(""), {kUninstall});
  EXPECT_EQ(removal.status, 0) << removal.err;
  EXPECT_NE(removal.out.find("Put back the older locator's line in c:\\fs\\config.fs3\n"),
            std::string::npos)
      << removal.out;
  EXPECT_NE(removal.out.find("Put back c:\\fs\\locator.drv\n"), std::string::npos) << removal.out;
  EXPECT_EQ(removal.err, INSTALL_PROGRAM_NAME
                             ": c:\\fs\\default.fld is there now, so the older locator's copy "
                             "of it stays in " +
                             test_support::programs_record_folder() + "\n");
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"),
            "[config]\r\nLOCATOR.DRV\r\nscenery=on\r\nsound=on\r\n");
  EXPECT_EQ(sandbox_.read_file("c/fs/locator.drv"), "locator.drv");
  EXPECT_EQ(sandbox_.read_file("c/fs/default.fld"), "the player's own");
  EXPECT_FALSE(sandbox_.exists("c/VTR"));
}

// Where the older locator's line goes back into a configuration the user
// changed since: at its old number while the lines before it are the same,
// else after the line it followed, else at the end; the dry run tells the
// one line it adds.
TEST_F(UninstallTest, TheOlderLocatorsLineGoesBackWhereItStood) {
  const std::string before = "[config]\r\nLOCATOR.DRV\r\nscenery=on\r\n";
  const std::string driver = "c:\\vtr\\fsvtr.drv\r\n";
  struct Case {
    const char* what;
    std::string edited;  // config.fs3 as the user left it after the installation
    std::string after;   // as the removal leaves it
    int line;            // the number the locator's line comes back at
  } cases[] = {
      {"a line added at the end", "[config]\r\nscenery=on\r\n" + driver + "sound=on\r\n",
       "[config]\r\nLOCATOR.DRV\r\nscenery=on\r\nsound=on\r\n", 2},
      {"a line added at the top", "; mine\r\n[config]\r\nscenery=on\r\n" + driver,
       "; mine\r\n[config]\r\nLOCATOR.DRV\r\nscenery=on\r\n", 3},
      {"the line it followed gone", "scenery=on\r\n" + driver, "scenery=on\r\nLOCATOR.DRV\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lay_out(simulators("video=vga\r\n", before));
    ASSERT_EQ(run(both("")).status, 0);
    ASSERT_EQ(sandbox_.read_file("c/fs/config.fs3"), "[config]\r\nscenery=on\r\n" + driver);
    sandbox_.write_file("c/fs/config.fs3", c.edited);
    auto dry = run(both(""), {kUninstall | kDryRun});
    EXPECT_NE(dry.out.find("Would add line " + std::to_string(c.line) +
                           " to c:\\fs\\config.fs3 "
                           "(the host file " +
                           sandbox_.path("c/fs/config.fs3") + "): LOCATOR.DRV\n"),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(dry.out.find("Would drop the Ctrl-Z"), std::string::npos) << dry.out;
    auto removal = run(both(""), {kUninstall});
    EXPECT_EQ(removal.status, 0) << removal.err;
    EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), c.after);
  }
}

// A removal that leaves a simulator as it is keeps the driver that the
// simulator's configuration still loads, and says which loads it.
TEST_F(UninstallTest, ADriverThatAConfigurationStillLoadsStays) {
  lay_out(kPlainSimulators);
  ASSERT_EQ(run(both("")).status, 0);
  auto removal = run(answers("", "", ""), {kUninstall});
  EXPECT_EQ(removal.status, 0) << removal.err;
  EXPECT_EQ(removal.err, INSTALL_PROGRAM_NAME
            ": c:\\vtr\\vtr.drv stays: c:\\zam\\config.zam still loads it\n" INSTALL_PROGRAM_NAME
            ": c:\\vtr\\fsvtr.drv stays: c:\\fs\\config.fs3 still loads it\n" INSTALL_PROGRAM_NAME
            ": the directory c:\\vtr stays, with the drivers that stay\n");
  EXPECT_EQ(sandbox_.tree("c/VTR"), (Tree{{"VTR.DRV", "ZAM driver"}, {"FSVTR.DRV", "FS driver"}}));
}

// A removal that a folder it may not write stops: what it did before stays
// done, and nothing after it is tried. Permission bits stop nobody when run
// as root, so these runs are made as the user nobody.
struct Unwritable {
  const char* name;
  std::string installs;  // the answers of the installation
  Tree edits;            // files the user rewrote after the installation
  const char* folder;    // made read-only before the removal
  std::string uninstalls;
  std::string out;
  std::string err;        // a host path in it is written {host:sandbox path}
  const char* unchanged;  // the folder that must stay as it was, "" for the whole tree
  Tree afterwards;        // files that must hold these bytes after the removal
};

std::ostream& operator<<(std::ostream& out, const Unwritable& c) { return out << c.name; }

class UnwritableTest : public UninstallTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableTest, StopsTheRemovalAndLeavesTheRestAsItWas) {
  if (!test_support::running_as_root()) GTEST_SKIP() << "needs root to run the installer as nobody";
  const Unwritable& c = GetParam();
  lay_out(kPlainSimulators);
  ASSERT_EQ(run(c.installs).status, 0);
  lay_out(c.edits);
  sandbox_.open_to_everyone();
  ASSERT_EQ(chmod(sandbox_.path(c.folder).c_str(), 0555), 0);
  Tree before = sandbox_.tree(c.unchanged);
  auto result = run(c.uninstalls, {kUninstall | kAsNobody});
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, sandbox_.with_host_paths(c.err));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree(c.unchanged), before);
  for (const auto& [path, bytes] : c.afterwards) EXPECT_EQ(sandbox_.read_file(path), bytes) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnwritableTest,
    ::testing::Values(
        // The simulators no longer name the files that stay.
        Unwritable{"AFileThatCannotBeRemovedStopsTheRun",
                   both(""),
                   {},
                   "c/VTR",
                   both(""),
                   // The record is root's: a run as nobody finds none.
                   removal_dialogue("", "") + "Removed the driver line from c:\\zam\\config.zam\n"
                                              "Removed c:\\zam\\vtr.pth\n"
                                              "Removed the driver line from c:\\fs\\config.fs3\n"
                                              "Removed c:\\fs\\vtr.pth\n"
                                              "Removing: c:\\vtr\\area01.vtr\n"
                                              "Unable to remove c:\\vtr\\area01.vtr\n",
                   INSTALL_PROGRAM_NAME ": cannot remove c:\\vtr\\area01.vtr: Permission denied\n",
                   "c/VTR",
                   {{"c/zam/config.zam", "video=vga\r\nsound=sb\r\n"}}},
        // The file may be written but its folder takes no new file beside it.
        Unwritable{"AConfigurationThatCannotBeRewrittenIsLeftAsItWas",
                   both(""),
                   {},
                   "c/zam",
                   both(""),
                   removal_dialogue("", "") + "Unable to write c:\\zam\\config.zam\n",
                   INSTALL_PROGRAM_NAME
                   ": c:\\zam\\config.zam (the host file {host:c/zam/config.zam}): "
                   "Permission denied\n",
                   "",
                   {}},
        // ZAM's line was taken out by hand; its vtr.pth still names c:\vtr.
        Unwritable{"APathPointerThatCannotBeRemovedStopsTheRun",
                   answers("", "c:\\zam", ""),
                   {{"c/zam/config.zam", "video=vga\r\nsound=sb\r\n"}},
                   "c/zam",
                   answers("", "c:\\zam", ""),
                   kUninstallOpening + kZamQuestion + kZamDirQuestion + kFsQuestion +
                       "Unable to remove c:\\zam\\vtr.pth\n",
                   INSTALL_PROGRAM_NAME ": cannot remove c:\\zam\\vtr.pth: Permission denied\n",
                   "",
                   {}}),
    case_name<Unwritable>);

}  // namespace
}  // namespace install_test
