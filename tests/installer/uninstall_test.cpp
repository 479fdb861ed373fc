// End-to-end tests of the removal (--uninstall) and of the dry run
// (--dry-run) of both runs: installations of every kind, each followed by a
// removal that must give back the tree as it was before, byte for byte,
// but for what the installer's edit did that no removal can tell apart
// from the user's own text; each run first as a dry run, which must change
// nothing and tell exactly what the real run then does.
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/installer/dry_run_model.h"
#include "tests/installer/install_fixture.h"
#include "tests/support/legacy_files.h"

namespace install_test {
namespace {

using test_support::kLegacyFiles;

const std::string kUninstallOpening =
    "\n\nVantrel removal\n\n"
    "Enter the drive\\path where VTR is installed\n"
    "(The default is c:\\vtr)? ";
const std::string kFsDirQuestion = "\nEnter the drive\\path where FS is installed\n";
const std::string kNothingFound = "Nothing of Vantrel was found to remove.\n";
const std::string kLocatorNotPutBack =
    "install: the older locator driver, if the installer removed it, is not put back\n";

// The answers of a run: the install directory, then ZAM's and the Flight
// Simulator's directories, "" for a simulator the user does not have.
std::string answers(const std::string& dir, const std::string& zam, const std::string& fs) {
  return dir + "\n" + (zam.empty() ? "n\n" : "y\n" + zam + "\n") +
         (fs.empty() ? "n\n" : "y\n" + fs + "\n");
}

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
    for (const char* told : {"Would ", "Installing: ", "Removing: ", "Removed "}) {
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
  const char* name;
  Tree setup;
  std::vector<std::string> installs;
  std::vector<std::string> uninstalls;
  std::map<std::string, std::optional<std::string>> changes;
};

std::ostream& operator<<(std::ostream& out, const RoundTrip& c) { return out << c.name; }

// A version 3 simulator with `config` as config.fs3, and ZAM with `zam` as
// config.zam.
Tree simulators(const std::string& zam, const std::string& fs3) {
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

  void lay_out(const Tree& files) {
    for (const auto& [path, bytes] : files) {
      if (!path.empty() && path.back() == '/') {
        sandbox_.make_dir(path);
      } else {
        sandbox_.write_file(path, bytes);
      }
    }
  }

  // Runs `args` with `input` first as a dry run, which must leave the tree
  // as it is, then for real, which must leave the tree the dry run told,
  // with the same dialogue. Returns the real run.
  test_support::RunResult run_twice(const std::string& input, std::vector<std::string> args) {
    Tree before = sandbox_.tree();
    std::vector<std::string> dry_args = args;
    dry_args.push_back("--dry-run");
    test_support::RunResult dry = run(input, dry_args);
    EXPECT_EQ(dry.status, 0) << dry.out << dry.err;
    EXPECT_EQ(sandbox_.tree(), before) << "the dry run changed the tree";
    Tree told = apply_dry_run(dry.out, before);
    test_support::RunResult real = run(input, args);
    EXPECT_EQ(real.status, 0) << real.out << real.err;
    EXPECT_EQ(sandbox_.tree(), told) << "the real run did not do what the dry run told:\n"
                                     << dry.out;
    EXPECT_EQ(dialogue(dry.out), dialogue(real.out));
    EXPECT_EQ(dry.err, real.err);
    return real;
  }
};

class RoundTripTest : public UninstallTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, TheRemovalGivesBackTheTreeAndTheDryRunsTellWhatIsDone) {
  const RoundTrip& c = GetParam();
  lay_out(c.setup);
  Tree before = sandbox_.tree();
  for (const std::string& input : c.installs) run_twice(input, {});
  for (const std::string& input : c.uninstalls) run_twice(input, {"--uninstall"});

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
    test_support::RunResult again = run_twice(input, {"--uninstall"});
    EXPECT_EQ(again.out.substr(again.out.size() - kNothingFound.size()), kNothingFound)
        << again.out;
    EXPECT_EQ(sandbox_.tree(), expected);
  }
}

Tree with_legacy_files(Tree tree) {
  for (const char* name : kLegacyFiles) tree[std::string("c/fs/") + name] = name;
  tree["c/fs/area10.fld"] = "not the locator's";
  return tree;
}

std::map<std::string, std::optional<std::string>> legacy_files_gone() {
  std::map<std::string, std::optional<std::string>> gone;
  for (const char* name : kLegacyFiles) gone[std::string("c/fs/") + name] = std::nullopt;
  return gone;
}

std::map<std::string, std::optional<std::string>> locator_taken_out() {
  auto changes = legacy_files_gone();
  changes["c/fs/config.fs3"] = "[config]\r\nscenery=on\r\n";
  return changes;
}

INSTANTIATE_TEST_SUITE_P(
    Installations, RoundTripTest,
    ::testing::Values(
        RoundTrip{"DefaultDirectory", kPlainSimulators, {both("")}, {both("")}, {}},
        RoundTrip{"DriveD", kPlainSimulators, {both("d:\\nav")}, {both("d:\\nav")}, {}},
        RoundTrip{"TypedTrailingBackslash", kPlainSimulators, {both("c:\\vtr\\")},
                  {both("c:\\vtr")}, {}},
        RoundTrip{"OtherCapitalsForTheRemoval", kPlainSimulators, {both("c:\\vtr")},
                  {both("C:\\VTR")}, {}},
        RoundTrip{"ANameCutToEightCharacters", kPlainSimulators, {both("c:\\VantrelLocator")},
                  {both("c:\\vantrell")}, {}},
        RoundTrip{"ZamOnly", kPlainSimulators, {answers("", "c:\\zam", "")},
                  {answers("", "c:\\zam", "")}, {}},
        RoundTrip{"Fs3WithALocatorLine",
                  with_legacy_files(
                      simulators("video=vga\r\n", "[config]\r\nLOCATOR.DRV\r\nscenery=on\r\n")),
                  {both("")},
                  {both("")},
                  locator_taken_out()},
        RoundTrip{"Fs4WithTheConfigurationTheInstallerMade",
                  {{"c/zam/config.zam", "video=vga\r\n"}, {"c/fs/scenery.dat", "scenery"}},
                  {both("")},
                  {both("")},
                  {{"c/fs/CONFIG.FS4", ""}}},
        RoundTrip{"LastLinesWithoutLineEnds",
                  simulators("video=vga", "[config]"),
                  {both("")},
                  {both("")},
                  {{"c/zam/config.zam", "video=vga\r\n"}, {"c/fs/config.fs3", "[config]\r\n"}}},
        RoundTrip{"FinalCtrlZs",
                  simulators("video=vga\r\n\x1a", "[config]\r\n\x1a"),
                  {both("")},
                  {both("")},
                  {{"c/zam/config.zam", "video=vga\r\n"}, {"c/fs/config.fs3", "[config]\r\n"}}},
        RoundTrip{"TextBehindAnInnerCtrlZ",
                  simulators("video=vga\r\n\x1anotes\r\n", "[config]\r\n\x1anotes"),
                  {both("")},
                  {both("")},
                  {{"c/fs/config.fs3", "[config]\r\n\x1anotes\r\n"}}},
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
                  {}}),
    case_name<RoundTrip>);

}  // namespace
}  // namespace install_test
