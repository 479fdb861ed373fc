// The installer under real faults. Each case asserts the exact transcript and
// status, and that nothing the user had is lost: the install disk, the
// simulators' files and every line of their configurations.
//
// CI runs as root, where permission bits stop nobody, so the cases that need
// a file or folder the user may not read or write run the installer as the
// user nobody, and skip, visibly, where the test does not run as root. A
// full disk is a row of the table in full_disk_test.cpp.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/installer/install_fixture.h"
#include "tests/support/legacy_files.h"
#include "tests/support/small_disk.h"

namespace install_test {
namespace {

using test_support::SmallDisk;
using Tree = std::map<std::string, std::string>;

// Answers for a full run: the default install directory, ZAM in c:\zam and
// the simulator in c:\fs; and for a run without ZAM.
const char kFullRun[] = "\ny\nc:\\zam\ny\nc:\\fs\n";
const char kFsOnly[] = "\nn\ny\nc:\\fs\n";

const std::string kZamDriverLine = "driver=c:\\vtr\\vtr.drv\r\n";
const std::string kFsDriverLine = "c:\\vtr\\fsvtr.drv\r\n";

const std::string kNoLocator = "[config]\r\nscenery=on\r\n";
const std::string kFsConfigAfter = kNoLocator + kFsDriverLine;

using test_support::kLegacyFiles;

// ZAM's folder: config.zam and, when given, vtr.pth.
Tree zam_tree(const std::string& config, const char* pointer = nullptr) {
  Tree files{{"config.zam", config}};
  if (pointer != nullptr) files["VTR.PTH"] = pointer;
  return files;
}

// The simulator's folder: config.fs3, the older locator's files unless they
// were removed, and vtr.pth when given.
Tree fs_tree(const std::string& config, bool legacy_files, const char* pointer = nullptr) {
  Tree files{{"fs3.exe", "FS3"}, {"config.fs3", config}};
  if (legacy_files) {
    for (const char* name : kLegacyFiles) files[name] = name;
  }
  if (pointer != nullptr) files["VTR.PTH"] = pointer;
  return files;
}

// A full install disk, and folders c/zam and c/fs for the two simulators.
class FaultTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    write_disk();
    write_hookup_files();
    sandbox_.make_dir("c/zam");
    sandbox_.make_dir("c/fs");
  }

  // ZAM with `config.zam`, and a version 3 simulator with `config.fs3` and
  // the older locator's files.
  void write_simulators(const std::string& zam_config = kZamConfig,
                        const std::string& fs_config = kFsConfig) {
    InstallTest::write_simulators(zam_config, fs_config);
    for (const char* name : kLegacyFiles) sandbox_.write_file(std::string("c/fs/") + name, name);
  }

  // Every file the install disk holds, as laid out.
  Tree disk_files() const {
    Tree files = InstallTest::disk_files();
    for (const auto& file : hookup_files()) files.insert(file);
    return files;
  }
};

#if !defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
// Out of memory, for real: an address space limit just above what the
// installer needs to start (found by trying), so that the mebibyte a copy
// between two file systems moves at a time cannot be had. The copy fails as
// a failed write, with its temporary file removed; the run never aborts.
// (The sanitizers' own bookkeeping needs far more address space: no such
// build runs this.)
TEST_F(FaultTest, OutOfMemoryIsAFailedCopyNotAnAbort) {
  sandbox_.make_dir("c/vtr");
  SmallDisk disk;
  std::string why;
  if (!disk.mount(sandbox_.path("c/vtr"), 4096, &why)) GTEST_SKIP() << why;
  write_simulators();
  sandbox_.write_file("c/vtr/area01.vtr", "an earlier copy");
  test_support::RunOptions options;
  options.cwd = sandbox_.path(disk_);
  options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")}};
  int starts_at = 0;
  for (int kib = 2048; kib <= 65536 && starts_at == 0; kib += 64) {
    auto probe = test_support::run_program(
        "/bin/sh",
        {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" --version", INSTALL_PROGRAM},
        options);
    if (probe.status == 0) starts_at = kib;
  }
  ASSERT_NE(starts_at, 0) << "the installer never started under a limit";
  options.input = kFullRun;
  auto result = test_support::run_program(
      "/bin/sh",
      {"-c", "ulimit -v " + std::to_string(starts_at + 512) + " && exec \"$0\"", INSTALL_PROGRAM},
      options);
  EXPECT_EQ(result.out,
            kOpening + installing_regional(1) + "Unable to write c:\\vtr\\area01.vtr\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree("c/vtr"), (Tree{{"area01.vtr", "an earlier copy"}}));
}
#endif

// Files and folders the user may not read or write. Run as nobody, with the
// sandbox open to everyone but the one thing the case takes away.
struct NoAccess {
  const char* name;
  const char* path;  // sandbox path whose mode the case sets
  mode_t mode;
  std::string transcript;
  Tree zam_after;
  Tree fs_after;
  const char* input = kFullRun;
  std::string fs_config = kFsConfig;
};

std::ostream& operator<<(std::ostream& out, const NoAccess& c) { return out << c.name; }

class NoAccessTest : public FaultTest, public ::testing::WithParamInterface<NoAccess> {};

TEST_P(NoAccessTest, StopsTheRunWithTheFileNamed) {
  if (!test_support::running_as_root())
    GTEST_SKIP() << "running the installer as nobody needs root";
  const NoAccess& c = GetParam();
  write_simulators(kZamConfig, c.fs_config);
  sandbox_.make_dir("c/vtr");
  sandbox_.write_file("c/vtr/area01.vtr", "an earlier installation's copy");
  sandbox_.open_to_everyone();
  ASSERT_EQ(chmod(sandbox_.path(c.path).c_str(), c.mode), 0);

  auto result = run(c.input, {kAsNobody});
  EXPECT_EQ(result.out, c.transcript);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree("c/zam"), c.zam_after);
  EXPECT_EQ(sandbox_.tree("c/fs"), c.fs_after);
  ASSERT_EQ(chmod(sandbox_.path(c.path).c_str(), 0755), 0);
  EXPECT_EQ(sandbox_.tree(disk_), disk_files());
}

const std::string kZamHookedUp = kZamConfig + kZamDriverLine;

INSTANTIATE_TEST_SUITE_P(
    Modes, NoAccessTest,
    ::testing::Values(
        NoAccess{"InstalledCopyReadOnly", "c/vtr/area01.vtr", 0444,
                 kOpening + installing_regional(1) + "Unable to open c:\\vtr\\area01.vtr\n",
                 zam_tree(kZamConfig), fs_tree(kFsConfig, true)},
        // The earlier copy of area01.vtr may be written over; area02.vtr
        // cannot be made.
        NoAccess{"InstallDirectoryReadOnly", "c/vtr", 0555,
                 kOpening + installing_regional(2) + "Unable to open c:\\vtr\\area02.vtr\n",
                 zam_tree(kZamConfig), fs_tree(kFsConfig, true)},
        NoAccess{"RegionalFileUnreadable", "disk/area03.vtr", 0000,
                 kOpening + installing_regional(3) + "Unable to open area03.vtr\n",
                 zam_tree(kZamConfig), fs_tree(kFsConfig, true)},
        NoAccess{"ZamConfigReadOnly", "c/zam/config.zam", 0444,
                 base_transcript() + kZamCopies + "Unable to open c:\\zam\\config.zam\n",
                 zam_tree(kZamConfig), fs_tree(kFsConfig, true)},
        NoAccess{"ZamConfigUnreadable", "c/zam/config.zam", 0222,
                 base_transcript() + kZamCopies + "Unable to open c:\\zam\\config.zam\n",
                 zam_tree(kZamConfig), fs_tree(kFsConfig, true)},
        // config.fs3 may be written, its folder not: the new content cannot
        // be put beside it, so nothing is changed and no file removed.
        NoAccess{
            "FsFolderReadOnly", "c/fs", 0555,
            base_transcript() + kZamCopies + kFsCopies + "Unable to write c:\\fs\\config.fs3\n",
            zam_tree(kZamHookedUp, "c:\\vtr"), fs_tree(kFsConfig, true)},
        NoAccess{"FsConfigReadOnly", "c/fs/config.fs3", 0444,
                 base_transcript() + kZamCopies + kFsCopies + "Unable to open c:\\fs\\config.fs3\n",
                 zam_tree(kZamHookedUp, "c:\\vtr"), fs_tree(kFsConfig, true)},
        // The same two without ZAM: the simulator's hookup is the first
        // change of the run.
        NoAccess{"FsConfigReadOnlyWithoutZam", "c/fs/config.fs3", 0444,
                 base_transcript() + kFsCopies + "Unable to open c:\\fs\\config.fs3\n",
                 zam_tree(kZamConfig), fs_tree(kFsConfig, true), kFsOnly},
        NoAccess{"FsFolderReadOnlyWithoutZam", "c/fs", 0555,
                 base_transcript() + kFsCopies + "Unable to write c:\\fs\\config.fs3\n",
                 zam_tree(kZamConfig), fs_tree(kFsConfig, true), kFsOnly},
        // Without a locator line nothing needs a new file: the driver line
        // is appended in place, and then vtr.pth cannot be made.
        NoAccess{"FsFolderReadOnlyWithoutLocatorLine", "c/fs", 0555,
                 base_transcript() + kFsCopies + "Unable to open c:\\fs\\vtr.pth\n",
                 zam_tree(kZamConfig), fs_tree(kFsConfigAfter, true), kFsOnly, kNoLocator}),
    case_name<NoAccess>);

// A configuration file that is a folder stops the run, and the folder and
// what it holds stay as they were.
TEST_F(FaultTest, AZamConfigurationThatIsAFolderStopsTheRun) {
  write_simulators();
  ASSERT_EQ(unlink(sandbox_.path("c/zam/config.zam").c_str()), 0);
  sandbox_.write_file("c/zam/config.zam/notes.txt", "mine");
  auto result = run(kFullRun);
  EXPECT_EQ(result.out, base_transcript() + kZamCopies + "Unable to open c:\\zam\\config.zam\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree("c/zam"), (Tree{{"config.zam/", ""}, {"config.zam/notes.txt", "mine"}}));
  EXPECT_EQ(sandbox_.tree("c/fs"), fs_tree(kFsConfig, true));
}

TEST_F(FaultTest, AFlightSimulatorConfigurationThatIsAFolderStopsTheRun) {
  write_simulators();
  ASSERT_EQ(unlink(sandbox_.path("c/fs/config.fs3").c_str()), 0);
  sandbox_.write_file("c/fs/config.fs3/notes.txt", "mine");
  auto result = run(kFullRun);
  EXPECT_EQ(result.out,
            base_transcript() + kZamCopies + kFsCopies + "Unable to open c:\\fs\\config.fs3\n");
  EXPECT_EQ(result.status, 1);
  Tree fs = fs_tree("", true);
  fs.erase("config.fs3");
  fs["config.fs3/"] = "";
  fs["config.fs3/notes.txt"] = "mine";
  EXPECT_EQ(sandbox_.tree("c/fs"), fs);
}

// Configuration files that are links are edited where they lead, the
// rewrite too, and stay links.
TEST_F(FaultTest, ConfigurationsThatAreLinksAreEditedWhereTheyLead) {
  write_simulators();
  sandbox_.write_file("c/shared/zam.cfg", kZamConfig);
  sandbox_.write_file("c/shared/fs.cfg", kFsConfig);
  for (const char* link : {"c/zam/config.zam", "c/fs/config.fs3"}) {
    ASSERT_EQ(unlink(sandbox_.path(link).c_str()), 0);
  }
  if (!test_support::make_symlink("../shared/zam.cfg", sandbox_.path("c/zam/config.zam")) ||
      !test_support::make_symlink(sandbox_.path("c/shared/fs.cfg"),
                                  sandbox_.path("c/fs/config.fs3")))
    GTEST_SKIP() << "this host does not let the test make a symbolic link";

  auto result = run(kFullRun);
  EXPECT_EQ(result.out, base_transcript() + kZamCopies + kFsCopies);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree("c/shared"),
            (Tree{{"zam.cfg", kZamHookedUp}, {"fs.cfg", kFsConfigAfter}}));
  for (const char* link : {"c/zam/config.zam", "c/fs/config.fs3"}) {
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::u8path(sandbox_.path(link))))
        << link << " is no longer a link";
  }
  EXPECT_EQ(sandbox_.read_file("c/zam/VTR.PTH"), "c:\\vtr");
  EXPECT_EQ(sandbox_.tree("c/fs"), fs_tree(kFsConfigAfter, false, "c:\\vtr"));
}

// The standard input ending at each question of a full run: no question
// waits, every later answer is empty. An empty directory answer names the
// root of the current drive, which here is the disk's folder.
struct InputEnd {
  const char* name;
  const char* input;
  std::string transcript;  // behind the base installation's
  int status;
  Tree zam_after;
  Tree fs_after;
  Tree disk_extra;  // files the run leaves on the disk
};

std::ostream& operator<<(std::ostream& out, const InputEnd& c) { return out << c.name; }

class InputEndTest : public FaultTest, public ::testing::WithParamInterface<InputEnd> {};

TEST_P(InputEndTest, NoQuestionWaitsAndNothingIsLost) {
  const InputEnd& c = GetParam();
  write_simulators();
  auto result = run(c.input);
  EXPECT_EQ(result.out, base_transcript() + c.transcript);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(sandbox_.tree("c/zam"), c.zam_after);
  EXPECT_EQ(sandbox_.tree("c/fs"), c.fs_after);
  Tree disk = disk_files();
  disk.insert(c.disk_extra.begin(), c.disk_extra.end());
  EXPECT_EQ(sandbox_.tree(disk_), disk);
}

const Tree kZamBefore = zam_tree(kZamConfig);
const Tree kFsBefore = fs_tree(kFsConfig, true);
const Tree kZamAfter = zam_tree(kZamHookedUp, "c:\\vtr");

INSTANTIATE_TEST_SUITE_P(
    Questions, InputEndTest,
    ::testing::Values(
        InputEnd{"AtTheInstallDirectory", "", kFsQuestion, 0, kZamBefore, kFsBefore, {}},
        InputEnd{"AtTheZamQuestion", "\n", kFsQuestion, 0, kZamBefore, kFsBefore, {}},
        InputEnd{"AtTheZamDirectory",
                 "\ny\n",
                 kZamCopies + "Unable to open \\config.zam\n",
                 1,
                 kZamBefore,
                 kFsBefore,
                 {}},
        InputEnd{"InTheZamDirectory",
                 "\ny\nc:\\za",
                 kZamCopies + "Unable to open c:\\za\\config.zam\n",
                 1,
                 kZamBefore,
                 kFsBefore,
                 {}},
        InputEnd{"AtTheFsQuestion",
                 "\ny\nc:\\zam\n",
                 kZamCopies + kFsQuestion,
                 0,
                 kZamAfter,
                 kFsBefore,
                 {}},
        // No fs3.exe in the root: config.fs4 is made there, with vtr.pth.
        InputEnd{"AtTheFsDirectory", "\ny\nc:\\zam\ny\n", kZamCopies + kFsCopies, 0, kZamAfter,
                 kFsBefore, Tree{{"CONFIG.FS4", kFsDriverLine}, {"VTR.PTH", "c:\\vtr"}}}),
    case_name<InputEnd>);

// A standard input that cannot be read is not its end: taken for one, every
// question would be answered no and the run would end as if all were done.
// Here it is a folder, whose every read fails.
TEST_F(FaultTest, AnUnreadableStandardInputStopsTheRunAtTheFirstQuestion) {
  write_simulators();
  sandbox_.make_dir("answers");
  Tree before = sandbox_.tree();
  test_support::RunOptions options;
  options.cwd = sandbox_.path(disk_);
  options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")}};
  options.stdin_path = sandbox_.path("answers");
  auto result = test_support::run_program(INSTALL_PROGRAM, {}, options);
  EXPECT_EQ(result.out, kOpening);
  EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME ": cannot read the answer from the standard input: " +
                            test_support::folder_read_reason() + "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree(), before);
}

// The standard output closed, full, or a pipe whose reader went away (as
// `install | head` once head has ended, SIGPIPE not ignored by the caller):
// the dialogue is lost, but the run neither hangs nor stops, and every file
// is as after a normal run, with nothing left beside them. A closed output
// must not become the first file the installer opens either.
TEST_F(FaultTest, AClosedOrFullStandardOutputChangesNoFile) {
  for (const test_support::BrokenOutput& output : test_support::broken_outputs()) {
    SCOPED_TRACE(output.name);
    write_simulators();
    sandbox_.make_dir("c/vtr");
    test_support::RunOptions options;
    options.cwd = sandbox_.path(disk_);
    options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")}};
    options.input = kFullRun;
    output.apply_to(&options);
    auto result = test_support::run_program(INSTALL_PROGRAM, {}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, locator_kept_note(true));
    EXPECT_EQ(sandbox_.tree("c/vtr"), under_dos_names(disk_files()));
    EXPECT_EQ(sandbox_.tree("c/zam"), kZamAfter);
    EXPECT_EQ(sandbox_.tree("c/fs"), fs_tree(kFsConfigAfter, false, "c:\\vtr"));
    EXPECT_EQ(sandbox_.tree(disk_), disk_files());
  }
}

}  // namespace
}  // namespace install_test
