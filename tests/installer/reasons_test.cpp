// Why a run stopped, or what it did that a user may not expect, said on the
// standard error stream beside the original's dialogue, which stays as it
// was: each case runs the real installer on a real tree and compares both
// streams exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/installer/install_fixture.h"
#include "tests/support/sandbox.h"

namespace install_test {
namespace {

class ReasonTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    write_disk();
    write_hookup_files();
  }

  // Runs the installer with drives C: and D: from a DOSBox configuration,
  // D: a CD-ROM drive.
  test_support::RunResult run_with_cd(const std::string& input) {
    sandbox_.make_dir("d");
    sandbox_.write_file("dosbox.conf", "[autoexec]\r\nmount c " + sandbox_.path("c") +
                                           "\r\nmount d " + sandbox_.path("d") + " -t cdrom\r\n");
    test_support::RunOptions options;
    options.cwd = sandbox_.path(disk_);
    options.env = {{"DOSDRIVES", sandbox_.path("dosbox.conf")}};
    options.input = input;
    return test_support::run_program(INSTALL_PROGRAM, {}, options);
  }

  std::string copies(const std::vector<const char*>& names) const {
    std::string lines;
    for (const char* name : names) lines += std::string("Installing: ") + name + "\n";
    return lines;
  }
};

const std::string kFsDir = "\nEnter the drive\\path where FS is installed\n";

// What the host says when a file to remove is a folder.
#ifdef _WIN32
const std::string kFolderRemovalError = "Permission denied";
#else
const std::string kFolderRemovalError = "Is a directory";
#endif

TEST_F(ReasonTest, AnInstallDirectoryOnACdRomDriveSaysSo) {
  auto result = run_with_cd("d:\\vtr\n");
  EXPECT_EQ(result.out, kOpening + "Installing: area01.vtr\nUnable to open d:\\vtr\\area01.vtr\n");
  EXPECT_EQ(result.err,
            "install: d:\\vtr\\area01.vtr: the host folder " + sandbox_.path("d") +
                " has no VTR; drive D: is a CD-ROM drive, where DOS programs can make no "
                "folder\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(ReasonTest, ZamOnACdRomDriveSaysSo) {
  sandbox_.write_file("d/zam/config.zam", "video=vga\r\n");
  auto result = run_with_cd("\ny\nd:\\zam\n");
  EXPECT_EQ(result.out, base_transcript() + kZamDirQuestion + copies({"vtr.drv", "zam.vtr"}) +
                            "Unable to open d:\\zam\\config.zam\n");
  EXPECT_EQ(result.err,
            "install: d:\\zam\\config.zam: drive D: is a CD-ROM drive, which DOS programs may "
            "only read (" +
                sandbox_.path("dosbox.conf") + ")\n");
  EXPECT_EQ(sandbox_.read_file("d/zam/config.zam"), "video=vga\r\n");
}

TEST_F(ReasonTest, AMistypedFolderIsNamedWithTheDrivesHostFolder) {
  sandbox_.write_file("c/zam/config.zam", "video=vga\r\n");
  auto result = run("\ny\nc:\\zamm\n");
  EXPECT_EQ(result.out, base_transcript() + kZamDirQuestion + copies({"vtr.drv", "zam.vtr"}) +
                            "Unable to open c:\\zamm\\config.zam\n");
  EXPECT_EQ(result.err, "install: c:\\zamm\\config.zam: the host folder " + sandbox_.path("c") +
                            " has no ZAMM\n");
  EXPECT_EQ(result.status, 1);
}

// A folder typed without a drive and backslash starts in the current
// folder, which the reason names.
TEST_F(ReasonTest, AMistypedRelativeFolderIsNamedInTheCurrentFolder) {
  auto result = run("\ny\nzamm\n");
  EXPECT_EQ(result.out, base_transcript() + kZamDirQuestion + copies({"vtr.drv", "zam.vtr"}) +
                            "Unable to open zamm\\config.zam\n");
  EXPECT_EQ(result.err, "install: zamm\\config.zam: the host folder " + sandbox_.path(disk_) +
                            " has no ZAMM\n");
}

// A folder typed as the host shows it, where DOS shows a made-up name: the
// reason gives the name to type.
TEST_F(ReasonTest, ALongHostNameTypedAsItIsGetsTheNameDosShows) {
  sandbox_.write_file("c/FlightSimulator/fs3.exe", "FS3");
  auto result = run("\nn\ny\nc:\\FlightSimulator\n");
  EXPECT_EQ(result.out, base_transcript() + kFsQuestion + kFsDir + copies({"fsvtr.drv", "fs.vtr"}) +
                            "Unable to open c:\\FlightSimulator\\config.fs4\n");
  EXPECT_EQ(result.err,
            "install: c:\\FlightSimulator\\config.fs4: DOS sees the host folder FlightSimulator "
            "as FLIGHT~1, so type flight~1 for it; with no fs3.exe there, version 4 was "
            "assumed\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(ReasonTest, AFlightSimulatorFolderWithoutFs3) {
  // Missing: the file the run stops at is one the user never had.
  auto missing = run("\nn\ny\nc:\\fs\n");
  EXPECT_EQ(missing.out, base_transcript() + kFsQuestion + kFsDir +
                             copies({"fsvtr.drv", "fs.vtr"}) +
                             "Unable to open c:\\fs\\config.fs4\n");
  EXPECT_EQ(missing.err, "install: c:\\fs\\config.fs4: the host folder " + sandbox_.path("c") +
                             " has no FS; with no fs3.exe there, version 4 was assumed\n");
  EXPECT_EQ(missing.status, 1);

  // There, but without fs3.exe: right for version 4, so the run goes on,
  // and says what it assumed.
  sandbox_.make_dir("c/fs");
  auto assumed = run("\nn\ny\nc:\\fs\n");
  EXPECT_EQ(assumed.out,
            base_transcript() + kFsQuestion + kFsDir + copies({"fsvtr.drv", "fs.vtr"}));
  EXPECT_EQ(assumed.err,
            "install: no fs3.exe was found in c:\\fs, so version 4 was assumed and "
            "c:\\fs\\config.fs4 was made; if this is version 3, give the folder that holds "
            "fs3.exe\n");
  EXPECT_EQ(assumed.status, 0);
  EXPECT_EQ(sandbox_.read_file("c/fs/CONFIG.FS4"), "c:\\vtr\\fsvtr.drv\r\n");
}

TEST_F(ReasonTest, AFolderThatIsNotTheDiskSaysSo) {
  sandbox_.make_dir("elsewhere");
  disk_ = "elsewhere";
  auto result = run("\n");
  EXPECT_EQ(result.out, kOpening + "Installing: area01.vtr\nUnable to open area01.vtr\n");
  EXPECT_EQ(result.err,
            "install: the current folder holds none of the install disk's files: start the "
            "installer in the folder of the add-on's disk\n");
  EXPECT_EQ(result.status, 1);
}

// Not stops: a directory that the simulators will read from their own
// current folder, and a file of the older locator that stayed.
TEST_F(ReasonTest, WarningsOfARunThatSucceeds) {
  sandbox_.write_file("c/zam/config.zam", "video=vga\r\n");
  sandbox_.write_file("c/fs/fs3.exe", "FS3");
  sandbox_.write_file("c/fs/config.fs3", "locator.drv\r\n");
  sandbox_.write_file("c/fs/area01.fld/kept", "a folder in the way");
  sandbox_.make_dir("c/nav");
  auto result = run("c:nav\ny\nc:\\zam\ny\nc:\\fs\n");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err,
            "install: the install directory c:nav has no drive letter and backslash in front: it "
            "goes into the simulators' files as typed, and a simulator finds it from its own "
            "current folder, not from where the installer ran\n"
            "install: could not remove c:\\fs\\area01.fld: " +
                kFolderRemovalError + "\n");
}

// A run that goes as planned says nothing on the standard error stream.
TEST_F(ReasonTest, AGoodRunSaysNothingThere) {
  sandbox_.write_file("c/zam/config.zam", "video=vga\r\n");
  sandbox_.write_file("c/fs/fs3.exe", "FS3");
  sandbox_.write_file("c/fs/config.fs3", "locator.drv\r\n");
  auto result = run("\ny\nc:\\zam\ny\nc:\\fs\n");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err, "");
}

// A name from the host or a configuration quoted in a reason shows its
// control characters: a terminal would obey them.
TEST_F(ReasonTest, ControlCharactersInAQuotedValueAreShownNotSent) {
  test_support::RunOptions options;
  options.cwd = sandbox_.path(disk_);
  options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c") + ";\x1b]0:title\x07\x1b[2J"}};
  options.input = "\n";
  auto result = test_support::run_program(INSTALL_PROGRAM, {}, options);
  EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("'\\x1B]0:title\\x07\\x1B[2J'"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace install_test
