// Why a run stopped, or what it did that a user may not expect, said on the
// standard error stream beside the original's dialogue, which stays as it
// was: each case runs the real installer on a real tree and compares both
// streams exactly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/installer/install_fixture.h"
#ifdef _WIN32
#include "tests/support/file_holder.h"
#endif
#include "tests/support/install_disk.h"
#include "tests/support/sandbox.h"

namespace install_test {
namespace {

using Tree = std::map<std::string, std::string>;

class ReasonTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    write_disk();
    write_hookup_files();
  }
};

// The "Installing: " lines of `names`.
std::string copies(const std::vector<const char*>& names) {
  std::string lines;
  for (const char* name : names) lines += std::string("Installing: ") + name + "\n";
  return lines;
}

const std::string kFsDir = "\nEnter the drive\\path where FS is installed\n";

// What the host says when a file to remove is a folder.
#ifdef _WIN32
const std::string kFolderRemovalError = "Permission denied";
#else
const std::string kFolderRemovalError = "Is a directory";
#endif

// A run that stops at an answer it cannot use, with the reason, which says
// what the user can do about it. Every file laid out keeps its bytes.
struct Stop {
  const char* name;
  // Drives C: and D: from a DOSBox configuration, D: a CD-ROM drive; else
  // the plain mapping of both.
  bool cd_rom;
  Tree files;  // laid out before the run
  const char* input;
  std::string out;
  std::string err;                // a host path in it is written {host:sandbox path}
  const char* start_in = "disk";  // the folder the installer is started in
  bool disk_in_start = false;     // the install disk is laid out there too
};

std::ostream& operator<<(std::ostream& out, const Stop& c) { return out << c.name; }

// The whole install disk in the folder "part", all but the file `missing`.
Tree disk_without(const std::string& missing) {
  Tree files;
  for (const auto& [name, bytes] : test_support::whole_disk_files()) {
    if (name != missing) files["part/" + name] = bytes;
  }
  return files;
}

class StopTest : public ReasonTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(StopTest, SaysWhyOnTheErrorStream) {
  const Stop& c = GetParam();
  SCOPED_TRACE("answers " + ::testing::PrintToString(c.input));
  for (const auto& [path, bytes] : c.files) sandbox_.write_file(path, bytes);
  sandbox_.make_dir(c.start_in);
  disk_ = c.start_in;
  if (c.disk_in_start) {
    write_disk();
    write_hookup_files();
  }
  InstallOptions options;
  if (c.cd_rom) {
    sandbox_.write_file("dosbox.conf", "[autoexec]\r\nmount c " + sandbox_.path("c") +
                                           "\r\nmount d " + sandbox_.path("d") + " -t cdrom\r\n");
    options.drives = sandbox_.path("dosbox.conf");
  }
  auto result = run(c.input, options);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, sandbox_.with_host_paths(c.err));
  EXPECT_EQ(result.status, 1);
  for (const auto& [path, bytes] : c.files) EXPECT_EQ(sandbox_.read_file(path), bytes) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StopTest,
    ::testing::Values(
        Stop{"AnInstallDirectoryOnACdRomDriveSaysSo",
             true,
             {},
             "d:\\vtr\n",
             kOpening + "Installing: area01.vtr\nUnable to open d:\\vtr\\area01.vtr\n",
             INSTALL_PROGRAM_NAME
             ": d:\\vtr\\area01.vtr: the host folder {host:d} has no VTR; drive D: is a "
             "CD-ROM drive, where DOS programs can make no folder\n"},
        Stop{"ZamOnACdRomDriveSaysSo",
             true,
             {{"d/zam/config.zam", "video=vga\r\n"}},
             "\ny\nd:\\zam\n",
             base_transcript() + kZamDirQuestion + copies({"vtr.drv", "zam.vtr"}) +
                 "Unable to open d:\\zam\\config.zam\n",
             INSTALL_PROGRAM_NAME
                 ": d:\\zam\\config.zam: drive D: is a CD-ROM drive, which DOS programs may "
                 "only read ({host:dosbox.conf})\n" +
                 copies_stay(17)},
        Stop{"AMistypedFolderIsNamedWithTheDrivesHostFolder",
             false,
             {{"c/zam/config.zam", "video=vga\r\n"}},
             "\ny\nc:\\zamm\n",
             base_transcript() + kZamDirQuestion + copies({"vtr.drv", "zam.vtr"}) +
                 "Unable to open c:\\zamm\\config.zam\n",
             INSTALL_PROGRAM_NAME ": c:\\zamm\\config.zam: the host folder {host:c} has no ZAMM\n" +
                 copies_stay(17)},
        // A folder typed without a drive and backslash starts in the current
        // folder, which the reason names.
        Stop{"AMistypedRelativeFolderIsNamedInTheCurrentFolder",
             false,
             {},
             "\ny\nzamm\n",
             base_transcript() + kZamDirQuestion + copies({"vtr.drv", "zam.vtr"}) +
                 "Unable to open zamm\\config.zam\n",
             INSTALL_PROGRAM_NAME ": zamm\\config.zam: the host folder {host:disk} has no ZAMM\n" +
                 copies_stay(17)},
        // A folder typed as the host shows it, where DOS shows a made-up name:
        // the reason gives the name to type.
        Stop{"ALongHostNameTypedAsItIsGetsTheNameDosShows",
             false,
             {{"c/FlightSimulator/fs3.exe", "FS3"}},
             "\nn\ny\nc:\\FlightSimulator\n",
             base_transcript() + kFsQuestion + kFsDir + copies({"fsvtr.drv", "fs.vtr"}) +
                 "Unable to open c:\\FlightSimulator\\config.fs4\n",
             INSTALL_PROGRAM_NAME
                 ": c:\\FlightSimulator\\config.fs4: DOS sees the host folder FlightSimulator "
                 "as FLIGHT~1, so type flight~1 for it; with no fs3.exe there, version 4 was "
                 "assumed\n" +
                 copies_stay(17)},
        Stop{"AFolderThatIsNotTheDiskSaysSo",
             false,
             {},
             "\n",
             kOpening + "Installing: area01.vtr\nUnable to open area01.vtr\n",
             // The install directory was made before the first copy, and stays.
             INSTALL_PROGRAM_NAME
             ": the current folder holds none of the install disk's files: start the "
             "installer in the folder of the add-on's disk\n" INSTALL_PROGRAM_NAME
             ": the directory c:\\vtr (the host folder {host:c/VTR}) was made; it stays, "
             "and " INSTALL_PROGRAM_NAME " --uninstall takes it out\n",
             "elsewhere"},
        // A folder that holds any of the disk's files is the disk, or a copy
        // of it: the file it lacks is named, with no word of a wrong folder.
        Stop{"ADiskFolderThatLacksOneFileNamesThatFile", false, disk_without("area01.vtr"), "\n",
             kOpening + "Installing: area01.vtr\nUnable to open area01.vtr\n",
             INSTALL_PROGRAM_NAME
             ": area01.vtr: the host folder {host:part} has no AREA01.VTR\n" INSTALL_PROGRAM_NAME
             ": the directory c:\\vtr (the host folder {host:c/VTR}) was made; it stays, "
             "and " INSTALL_PROGRAM_NAME " --uninstall takes it out\n",
             "part"},
        Stop{"AFolderWithOneOfTheDisksFilesNamesTheFileItLacks",
             false,
             {{"part/fsvtr.drv", "FS driver"}},
             "\n",
             kOpening + "Installing: area01.vtr\nUnable to open area01.vtr\n",
             INSTALL_PROGRAM_NAME
             ": area01.vtr: the host folder {host:part} has no AREA01.VTR\n" INSTALL_PROGRAM_NAME
             ": the directory c:\\vtr (the host folder {host:c/VTR}) was made; it stays, "
             "and " INSTALL_PROGRAM_NAME " --uninstall takes it out\n",
             "part"},
        // Started on the CD-ROM drive: the relative directory is on it, and
        // the one reason is that the drive takes no folder.
        Stop{"ARelativeInstallDirectoryOnACdRomCurrentDriveSaysSoOnce",
             true,
             {},
             "vtr\n",
             kOpening + "Installing: area01.vtr\nUnable to open vtr\\area01.vtr\n",
             INSTALL_PROGRAM_NAME
             ": vtr\\area01.vtr: the host folder {host:d/disk} has no VTR; drive D: is a "
             "CD-ROM drive, where DOS programs can make no folder\n",
             "d/disk",
             true},
        Stop{"AFlightSimulatorFolderThatIsAPlainFileSaysSo",
             false,
             {{"c/fs", "not a folder"}},
             "\nn\ny\nc:\\fs\n",
             base_transcript() + kFsQuestion + kFsDir + copies({"fsvtr.drv", "fs.vtr"}) +
                 "Unable to open c:\\fs\\config.fs4\n",
             INSTALL_PROGRAM_NAME
                 ": c:\\fs\\config.fs4: the host file {host:c/fs} is no folder; with no "
                 "fs3.exe there, version 4 was assumed\n" +
                 copies_stay(17)}),
    case_name<Stop>);

TEST_F(ReasonTest, AFlightSimulatorFolderWithoutFs3) {
  // Missing: the file the run stops at is one the user never had.
  auto missing = run("\nn\ny\nc:\\fs\n");
  EXPECT_EQ(missing.out, base_transcript() + kFsQuestion + kFsDir +
                             copies({"fsvtr.drv", "fs.vtr"}) +
                             "Unable to open c:\\fs\\config.fs4\n");
  EXPECT_EQ(missing.err, INSTALL_PROGRAM_NAME ": c:\\fs\\config.fs4: the host folder " +
                             sandbox_.path("c") +
                             " has no FS; with no fs3.exe there, version 4 was assumed\n" +
                             sandbox_.with_host_paths(copies_stay(17)));
  EXPECT_EQ(missing.status, 1);

  // There, but without fs3.exe: right for version 4, so the run goes on,
  // and says what it assumed.
  sandbox_.make_dir("c/fs");
  auto assumed = run("\nn\ny\nc:\\fs\n");
  EXPECT_EQ(assumed.out,
            base_transcript() + kFsQuestion + kFsDir + copies({"fsvtr.drv", "fs.vtr"}));
  EXPECT_EQ(assumed.err, INSTALL_PROGRAM_NAME
            ": no fs3.exe was found in c:\\fs, so version 4 was assumed and "
            "c:\\fs\\config.fs4 was made; if this is version 3, give the folder that holds "
            "fs3.exe\n");
  EXPECT_EQ(assumed.status, 0);
  EXPECT_EQ(sandbox_.read_file("c/fs/CONFIG.FS4"), "c:\\vtr\\fsvtr.drv\r\n");
}

// A folder typed as the host shows it, where the installer asks for a DOS
// path: the run stops as the original did, and the reason gives the DOS
// path of that folder, with the name DOS makes up where it makes one.
TEST_F(ReasonTest, AHostPathTypedForAFolderGetsTheDosPathOfThatFolder) {
  sandbox_.write_file("c/zam/config.zam", "video=vga\r\n");
  sandbox_.write_file("c/FlightSimulator/fs3.exe", "FS3");
  struct Case {
    const char* what;
    std::string input;
    std::string out;
    std::string err;
  };
  const std::string zam = sandbox_.path("c/zam");
  const std::string fs = sandbox_.path("c/FlightSimulator");
  const std::string vtr = sandbox_.path("c/mine");
  const Case cases[] = {
      {"ZAM's folder", "\ny\n" + zam + "\n",
       base_transcript() + kZamDirQuestion + copies({"vtr.drv", "zam.vtr"}) + "Unable to open " +
           zam + "\\config.zam\n",
       INSTALL_PROGRAM_NAME ": " + zam + "\\config.zam: " + zam +
           " is a host path; DOS reaches that folder as c:\\zam\n" +
           sandbox_.with_host_paths(copies_stay(17))},
      {"a long host name", "\nn\ny\n" + fs + "\n",
       base_transcript() + kFsQuestion + kFsDir + copies({"fsvtr.drv", "fs.vtr"}) +
           "Unable to open " + fs + "\\config.fs4\n",
       INSTALL_PROGRAM_NAME ": " + fs + "\\config.fs4: " + fs +
           " is a host path; DOS reaches that folder as c:\\flight~1; with no fs3.exe there, "
           "version 4 was assumed\n" +
           sandbox_.with_host_paths(copies_stay(17))},
      {"the install directory", vtr + "\n", kOpening + "Unable to make the directory " + vtr + "\n",
       INSTALL_PROGRAM_NAME ": " + vtr + ": " + sandbox_.path("c") +
           " is a host path; DOS reaches that folder as c:\\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = run(c.input);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), "video=vga\r\n");
  }
}

// "~" in DOSDRIVES is the home folder, as in a DOSBox mount line.
TEST_F(ReasonTest, AHomeFolderInDosDrivesIsTheHomeFolder) {
  sandbox_.make_dir("home/dos");
  test_support::RunOptions start;
  start.cwd = sandbox_.path(disk_);
  start.env = {{"DOSDRIVES", "c=~/dos"},
               {"HOME", sandbox_.path("home")},
               {"USERPROFILE", sandbox_.path("home")}};
  start.input = "\nn\nn\n";
  auto result = test_support::run_program(INSTALL_PROGRAM, {}, start);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(sandbox_.read_file("home/dos/VTR/AREA01.VTR"), sandbox_.read_file("disk/area01.vtr"));
  EXPECT_FALSE(sandbox_.exists("disk/~"));
}

// The warning names the file made as DOS reads its path, however the folder
// was typed; the file is where it was composed to be.
TEST_F(ReasonTest, TheVersionWarningNamesTheFileWithOneBackslash) {
  struct Case {
    const char* typed;
    const char* folder;  // in the sandbox
    const char* named;
  };
  const Case cases[] = {
      {"c:\\fs", "c/fs", "c:\\fs\\config.fs4"},
      {"c:\\other\\", "c/other", "c:\\other\\config.fs4"},
      {"c:/slash/", "c/slash", "c:/slash/config.fs4"},
      {"c:\\two\\\\", "c/two", "c:\\two\\config.fs4"},
      {"c:\\", "c", "c:\\config.fs4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    sandbox_.make_dir(c.folder);
    auto result = run(std::string("\nn\ny\n") + c.typed + "\n");
    EXPECT_EQ(result.err, std::string(INSTALL_PROGRAM_NAME ": no fs3.exe was found in ") + c.typed +
                              ", so version 4 was assumed and " + c.named +
                              " was made; if this is version 3, give the folder that holds "
                              "fs3.exe\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sandbox_.read_file(std::string(c.folder) + "/CONFIG.FS4"), "c:\\vtr\\fsvtr.drv\r\n");
  }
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
            INSTALL_PROGRAM_NAME
                ": the install directory c:nav has no drive letter and backslash in front: it "
                "goes into the simulators' files as typed, and a simulator finds it from its own "
                "current folder, not from where the installer ran\n" +
                locator_kept_note(false) +
                INSTALL_PROGRAM_NAME ": could not remove c:\\fs\\area01.fld: " +
                kFolderRemovalError + "\n");
}

// A run that goes as planned says nothing on the standard error stream but
// what it took away, and how it comes back.
TEST_F(ReasonTest, AGoodRunSaysNothingThere) {
  sandbox_.write_file("c/zam/config.zam", "video=vga\r\n");
  sandbox_.write_file("c/fs/fs3.exe", "FS3");
  sandbox_.write_file("c/fs/config.fs3", "[config]\r\n");
  auto result = run("\ny\nc:\\zam\ny\nc:\\fs\n");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err, "");
  sandbox_.write_file("c/fs/config.fs3", "locator.drv\r\n");
  sandbox_.write_file("c/fs/locator.drv", "the older driver");
  result = run("c:\\nav\nn\ny\nc:\\fs\n");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err, locator_kept_note(true));
}

// A name from the host or a configuration quoted in a reason shows its
// control characters: a terminal would obey them.
TEST_F(ReasonTest, ControlCharactersInAQuotedValueAreShownNotSent) {
  InstallOptions options;
  options.drives = "c=" + sandbox_.path("c") + ";\x1b]0:title\x07\x1b[2J";
  auto result = run("\n", options);
  EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("'\\x1B]0:title\\x07\\x1B[2J'"), std::string::npos) << result.err;
}

// A player who tried two emulators has a configuration of each: the one
// changed last gives the drives, and the run says so, naming the other, so
// that an installation the other emulator never sees is no surprise.
TEST_F(ReasonTest, TheConfigurationChangedLastGivesTheDrivesAndTheOtherIsNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "the emulators' configurations are found by HOME and XDG_CONFIG_HOME on POSIX";
#endif
  const std::string dosbox = "home/.dosbox/dosbox-0.74-3.conf";
  const std::string dosbox_x = "home/.config/dosbox-x/dosbox-x.conf";
  sandbox_.make_dir("dosbox-c");
  sandbox_.write_file(dosbox, "[autoexec]\nmount c " + sandbox_.path("dosbox-c") + "\n");
  sandbox_.write_file(dosbox_x, "[autoexec]\nmount c " + sandbox_.path("c") + "\n");
  InstallOptions options;
  options.env = {{"DOSDRIVES", std::nullopt},
                 {"HOME", sandbox_.path("home")},
                 {"XDG_CONFIG_HOME", sandbox_.path("home/.config")}};
  auto said = [this](const std::string& read, const std::string& passed_over) {
    return INSTALL_PROGRAM_NAME ": " + sandbox_.path(read) +
           " was changed last of the emulators' configurations, so the drives were read from it "
           "and " +
           sandbox_.path(passed_over) +
           " was passed over; to take the drives of another, set DOSDRIVES to its file, for "
           "example DOSDRIVES='" +
           sandbox_.path(passed_over) + "'\n";
  };
  namespace fs = std::filesystem;
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(sandbox_.path(dosbox), now - std::chrono::hours(2));
  fs::last_write_time(sandbox_.path(dosbox_x), now - std::chrono::hours(1));
  auto newer_x = run("\nn\nn\n", options);
  EXPECT_EQ(newer_x.out, base_transcript() + kFsQuestion);
  EXPECT_EQ(newer_x.err, said(dosbox_x, dosbox));
  EXPECT_EQ(newer_x.status, 0);
  EXPECT_EQ(sandbox_.tree("c/VTR"), installed_files());
  EXPECT_EQ(sandbox_.tree("dosbox-c"), Tree{});

  fs::last_write_time(sandbox_.path(dosbox), now);
  auto newer_dosbox = run("\nn\nn\n", options);
  EXPECT_EQ(newer_dosbox.err, said(dosbox, dosbox_x));
  EXPECT_EQ(newer_dosbox.status, 0);
  EXPECT_EQ(sandbox_.tree("dosbox-c/VTR"), installed_files());

  // With one configuration alone there is nothing to say.
  ASSERT_TRUE(fs::remove(sandbox_.path(dosbox_x)));
  auto alone = run("\nn\nn\n", options);
  EXPECT_EQ(alone.err, "");
  EXPECT_EQ(alone.status, 0);
}

// A run that stops after it copied files says what stays, after the reason
// for the stop: here the disk lacks a regional file. A run that stops
// before it changed anything says nothing more than why.
TEST_F(ReasonTest, AStopSaysWhatStaysOnlyWhenTheRunChangedSomething) {
  ASSERT_EQ(std::remove(sandbox_.path(disk_ + "/area06.vtr").c_str()), 0);
  auto copied = run("\nn\nn\n");
  EXPECT_EQ(copied.out, kOpening + installing_regional(6) + "Unable to open area06.vtr\n");
  EXPECT_EQ(copied.err,
            INSTALL_PROGRAM_NAME ": area06.vtr: the host folder " + sandbox_.path(disk_) +
                " has no AREA06.VTR\n" INSTALL_PROGRAM_NAME
                ": 5 files were copied to c:\\vtr (the host folder " +
                sandbox_.path("c/VTR") +
                "); they stay, and " INSTALL_PROGRAM_NAME " --uninstall takes them out\n");
  EXPECT_EQ(copied.status, 1);

  // Without area01.vtr too, the run again: the directory is there already
  // and the first copy stops it, so nothing of this run stays.
  ASSERT_EQ(std::remove(sandbox_.path(disk_ + "/area01.vtr").c_str()), 0);
  auto nothing_copied = run("\nn\nn\n");
  EXPECT_EQ(nothing_copied.out, kOpening + "Installing: area01.vtr\nUnable to open area01.vtr\n");
  EXPECT_EQ(nothing_copied.err, INSTALL_PROGRAM_NAME ": area01.vtr: the host folder " +
                                    sandbox_.path(disk_) + " has no AREA01.VTR\n");
  EXPECT_EQ(nothing_copied.status, 1);
  auto missing_parent = run("d:\\games\\nav\n");
  EXPECT_EQ(missing_parent.out, kOpening + "Unable to make the directory d:\\games\\nav\n");
  EXPECT_EQ(missing_parent.err, INSTALL_PROGRAM_NAME ": d:\\games\\nav: the host folder " +
                                    sandbox_.path("d") + " has no GAMES\n");
  EXPECT_EQ(missing_parent.status, 1);
}

#ifdef _WIN32
// Windows refuses a file that another program holds open without sharing
// it, and one marked read-only, to every user: the run stops at config.zam
// as the original did, and the reason says what to do at the file. Run by
// root, Wine would write a read-only file; the host refuses it all the same.
TEST_F(ReasonTest, AConfigHeldOpenOrMarkedReadOnlyStopsTheRunWithWhatToDo) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    bool held;  // else marked read-only
    std::string err;
  };
  const Case cases[] = {
      {"held open by another program", true,
       INSTALL_PROGRAM_NAME
       ": c:\\zam\\config.zam: the host file {host:c/zam/config.zam} is open in another "
       "program; close it there and run again\n"},
      {"marked read-only", false,
       INSTALL_PROGRAM_NAME
       ": c:\\zam\\config.zam: the host file {host:c/zam/config.zam} is marked "
       "read-only; to clear the mark: attrib -r {host:c/zam/config.zam}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sandbox_.write_file("c/zam/config.zam", "video=vga\r\n");
    const std::string config = sandbox_.path("c/zam/config.zam");
    test_support::RunResult result;
    if (c.held) {
      test_support::FileHolder holder;
      std::string why;
      ASSERT_TRUE(holder.hold(config, &why)) << why;
      result = run("\ny\nc:\\zam\n");
    } else {
      fs::permissions(fs::u8path(config), fs::perms::owner_write, fs::perm_options::remove);
      result = run("\ny\nc:\\zam\n");
      fs::permissions(fs::u8path(config), fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(result.out, base_transcript() + kZamDirQuestion + copies({"vtr.drv", "zam.vtr"}) +
                              "Unable to open c:\\zam\\config.zam\n");
    EXPECT_EQ(result.err, sandbox_.with_host_paths(c.err + copies_stay(17)));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), "video=vga\r\n");
  }
}
#endif

}  // namespace
}  // namespace install_test
