// End-to-end tests of the ZAM hookup: the question, the two copied files,
// the driver line appended to config.zam and the path pointer vtr.pth.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <string>

#include "tests/installer/install_fixture.h"

namespace install_test {
namespace {

const char kDriver[] = "ZAM driver\0\r\n\x1a";
const char kDatabase[] = "ZAM database\r\n";

// The transcript of a run that says yes to ZAM and gets as far as copying
// its two files.
std::string zam_copies_transcript() {
  return base_transcript() + kZamDirQuestion + "Installing: vtr.drv\nInstalling: zam.vtr\n";
}

class ZamHookupTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    write_disk();
    sandbox_.write_file(disk_ + "/vtr.drv", std::string(kDriver, sizeof kDriver - 1));
    sandbox_.write_file(disk_ + "/zam.vtr", kDatabase);
  }

  // The install directory's tree after a base installation and, when
  // `with_zam`, ZAM's two files.
  std::map<std::string, std::string> install_tree(bool with_zam) const {
    std::map<std::string, std::string> tree{{"VTR/", ""}};
    for (const auto& file : installed_files()) tree["VTR/" + file.first] = file.second;
    if (with_zam) {
      tree["VTR/VTR.DRV"] = std::string(kDriver, sizeof kDriver - 1);
      tree["VTR/ZAM.VTR"] = kDatabase;
    }
    return tree;
  }
};

TEST_F(ZamHookupTest, AnythingButYesSkipsZamAndGoesOnToTheFlightSimulator) {
  sandbox_.write_file("c/zam/config.zam", "sound=on\r\n");
  for (const char* answer : {"n", "N", "", " yes", "no thanks"}) {
    SCOPED_TRACE(answer);
    auto result = run("\n" + std::string(answer) + "\nc:\\zam\n");
    EXPECT_EQ(result.out, base_transcript() + kFsQuestion);
    EXPECT_EQ(result.status, 0);
    auto expected = install_tree(false);
    expected["zam/"] = "";
    expected["zam/config.zam"] = "sound=on\r\n";
    EXPECT_EQ(sandbox_.tree("c"), expected);
  }
}

// config.zam as found, and as the hookup must leave it.
struct ConfigCase {
  const char* name;
  std::string before;
  std::string after;
};

std::ostream& operator<<(std::ostream& out, const ConfigCase& c) { return out << c.name; }

class ZamConfigTest : public ZamHookupTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ZamConfigTest, TheDriverLineStartsALineOfItsOwnAtThePhysicalEnd) {
  const ConfigCase& c = GetParam();
  sandbox_.write_file("c/zam/config.zam", c.before);
  for (const char* answer : {"y", "Yes"}) {
    SCOPED_TRACE(answer);
    auto result = run("\n" + std::string(answer) + "\nc:\\zam\nn\n");
    EXPECT_EQ(result.out, zam_copies_transcript() + kFsQuestion);
    EXPECT_EQ(result.status, 0);
    auto expected = install_tree(true);
    expected["zam/"] = "";
    expected["zam/config.zam"] = c.after;
    expected["zam/VTR.PTH"] = "c:\\vtr";
    EXPECT_EQ(sandbox_.tree("c"), expected);
    sandbox_.write_file("c/zam/config.zam", c.before);
  }
}

const char kLine[] = "driver=c:\\vtr\\vtr.drv\r\n";

INSTANTIATE_TEST_SUITE_P(
    Configs, ZamConfigTest,
    ::testing::Values(
        ConfigCase{"EndsWithALineEnd", "sound=on\r\n", std::string("sound=on\r\n") + kLine},
        ConfigCase{"LastLineWithoutLineEnd", "sound=on", std::string("sound=on\r\n") + kLine},
        ConfigCase{"EndsWithABareLineFeed", "sound=on\n", std::string("sound=on\n") + kLine},
        ConfigCase{"Empty", "", std::string("\r\n") + kLine},
        ConfigCase{"TrailingCtrlZ", "sound=on\r\n\x1a", std::string("sound=on\r\n") + kLine},
        ConfigCase{"CtrlZBeforeTheLastByte", "sound=on\r\n\x1ajunk\r\n",
                   std::string("sound=on\r\n\x1ajunk\r\n") + kLine},
        ConfigCase{"TwoTrailingCtrlZs", "sound=on\r\n\x1a\x1a",
                   std::string("sound=on\r\n\x1a\r\n") + kLine}),
    case_name<ConfigCase>);

TEST_F(ZamHookupTest, TheInstallDirectoryGoesIntoTheDriverLineAndThePathPointer) {
  sandbox_.write_file("c/ZAM/config.zam", "sound=on\r\n");
  auto result = run("d:\\nav\ny\nC:\\Zam\n");
  EXPECT_EQ(result.out, zam_copies_transcript() + kFsQuestion);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.read_file("c/ZAM/config.zam"), "sound=on\r\ndriver=d:\\nav\\vtr.drv\r\n");
  EXPECT_EQ(sandbox_.read_file("c/ZAM/VTR.PTH"), "d:\\nav");
  EXPECT_EQ(sandbox_.read_file("d/NAV/VTR.DRV"), std::string(kDriver, sizeof kDriver - 1));
  EXPECT_EQ(sandbox_.read_file("d/NAV/ZAM.VTR"), kDatabase);
}

// The second line is told on the standard error stream, in the dry run as
// in the real run: the standard output stays the DOS program's.
TEST_F(ZamHookupTest, EveryRunThatSaysYesAppendsOneMoreDriverLineAndASecondIsTold) {
  sandbox_.write_file("c/zam/config.zam", "sound=on\r\n");
  const std::string told[] = {
      "",
      INSTALL_PROGRAM_NAME
      ": c:\\zam\\config.zam already had a driver line for c:\\vtr (line 2: "
      "driver=c:\\vtr\\vtr.drv), so it now has two; --uninstall of c:\\vtr takes both out\n",
      INSTALL_PROGRAM_NAME
      ": c:\\zam\\config.zam already had 2 driver lines for c:\\vtr (the last is line 3: "
      "driver=c:\\vtr\\vtr.drv), so it now has 3; --uninstall of c:\\vtr takes all of them "
      "out\n",
  };
  std::string lines;
  for (const std::string& err : told) {
    EXPECT_EQ(run("\ny\nc:\\zam\n", {kDryRun}).err, err);
    auto result = run("\ny\nc:\\zam\n");
    EXPECT_EQ(result.out, zam_copies_transcript() + kFsQuestion);
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.status, 0);
    lines += kLine;
  }
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), "sound=on\r\n" + lines);
}

// Lines of other directories, one on a drive that is no longer mapped: the
// notice says so without a word about that drive, which the run never uses.
TEST_F(ZamHookupTest, LinesOfOtherInstallDirectoriesAreToldAsOtherInstallations) {
  const std::string config = "sound=on\r\ndriver=e:\\old\\vtr.drv\r\ndriver=d:\\nav\\vtr.drv\r\n";
  sandbox_.write_file("c/zam/config.zam", config + "\x1a");
  auto result = run("\ny\nc:\\zam\n");
  EXPECT_EQ(result.out, zam_copies_transcript() + kFsQuestion);
  EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME
            ": c:\\zam\\config.zam already had 2 driver lines for other install directories "
            "(the last is line 3: driver=d:\\nav\\vtr.drv), so the simulator now loads 3 drivers; "
            "--uninstall of each directory takes out its own line\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), config + kLine);
}

TEST_F(ZamHookupTest, AnUpperCaseConfigIsEditedInPlace) {
  sandbox_.write_file("c/ZAM/CONFIG.ZAM", "sound=on\r\n");
  auto result = run("\ny\nc:\\zam\n");
  EXPECT_EQ(result.out, zam_copies_transcript() + kFsQuestion);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree("c/ZAM"),
            (std::map<std::string, std::string>{{"CONFIG.ZAM", std::string("sound=on\r\n") + kLine},
                                                {"VTR.PTH", "c:\\vtr"}}));
}

TEST_F(ZamHookupTest, AMissingConfigStopsTheRunAfterTheCopiesAndBeforeTheNextQuestion) {
  sandbox_.make_dir("c/zam");
  auto result = run("\ny\nc:\\zam\ny\nc:\\fs\n");
  EXPECT_EQ(result.out, zam_copies_transcript() + "Unable to open c:\\zam\\config.zam\n");
  EXPECT_EQ(result.status, 1);
  auto expected = install_tree(true);
  expected["zam/"] = "";
  EXPECT_EQ(sandbox_.tree("c"), expected);
}

// The end of the input at the directory question leaves it empty, and the
// composed path is the root of the current drive: the disk's folder here.
TEST_F(ZamHookupTest, TheEndOfTheInputAtTheDirectoryQuestionLooksInTheRoot) {
  auto result = run("\ny\n");
  EXPECT_EQ(result.out, zam_copies_transcript() + "Unable to open \\config.zam\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(ZamHookupTest, AMissingDriverOnTheDiskStopsTheRunBeforeTheConfigIsTouched) {
  unlink(sandbox_.path(disk_ + "/vtr.drv").c_str());
  sandbox_.write_file("c/zam/config.zam", "sound=on\r\n");
  auto result = run("\ny\nc:\\zam\n");
  EXPECT_EQ(result.out,
            base_transcript() + kZamDirQuestion + "Installing: vtr.drv\nUnable to open vtr.drv\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree("c/zam"),
            (std::map<std::string, std::string>{{"config.zam", "sound=on\r\n"}}));
}

// A ZAM folder the user may not write to: config.zam itself is writable, so
// the driver line goes in, but vtr.pth cannot be made. Permission bits stop
// nobody when run as root, so the installer runs as the user nobody.
TEST_F(ZamHookupTest, APathPointerThatCannotBeMadeStopsTheRunAfterTheDriverLine) {
  if (!test_support::running_as_root()) GTEST_SKIP() << "needs root to run the installer as nobody";
  sandbox_.write_file("c/zam/config.zam", "sound=on\r\n");
  sandbox_.open_to_everyone();
  ASSERT_EQ(chmod(sandbox_.path("c/zam").c_str(), 0555), 0);
  auto result = run("\ny\nc:\\zam\n", {kAsNobody});
  EXPECT_EQ(result.out, zam_copies_transcript() + "Unable to open c:\\zam\\vtr.pth\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      sandbox_.tree("c/zam"),
      (std::map<std::string, std::string>{{"config.zam", std::string("sound=on\r\n") + kLine}}));
}

}  // namespace
}  // namespace install_test
