// End-to-end tests of the installation's dry run (--dry-run): the drives it
// works on named first, the same dialogue, every change it would make told
// in place of making it with the host file or folder it changes, and the
// message and status of the real run where that would fail at a check that
// needs no writing; never a file, folder, lock or temporary file left.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "tests/installer/install_fixture.h"
#include "tests/support/legacy_files.h"
#include "tests/support/small_disk.h"

namespace install_test {
namespace {

using Tree = std::map<std::string, std::string>;

const std::string kFsDirQuestion = "\nEnter the drive\\path where FS is installed\n";

class DryRunTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    write_disk();
    write_hookup_files();
  }

  // The dry run's first line: the fixture's drives C: and D:.
  std::string would_take_drives() const {
    return "Would take the drives from DOSDRIVES: C: is the host folder " + sandbox_.path("c") +
           ", D: is the host folder " + sandbox_.path("d") + "\n";
  }

  // `dos_path` with the host file `relative` of the sandbox beside it, as
  // the dry run names a file it changes.
  std::string with_host_file(const std::string& dos_path, const std::string& relative) const {
    return dos_path + " (the host file " + sandbox_.path(relative) + ")";
  }

  // The copy of `name` into `dir`, the host folder c/VTR, as the dry run
  // tells it.
  std::string would_copy(const std::string& name, const std::string& dir) const {
    return "Would copy " + name + " to " +
           with_host_file(dir + "\\" + name, "c/VTR/" + dos_name(name)) + "\n";
  }

  // The copies of the base installation's regional files into `dir`.
  std::string would_copy_regional(const std::string& dir, int last = 14) const {
    std::string lines;
    for (int row = 1; row <= last; ++row) lines += would_copy(regional_name(row), dir);
    return lines;
  }

  // The line that makes the install directory c:\vtr.
  std::string would_make_vtr() const {
    return "Would make the directory c:\\vtr (the host folder " + sandbox_.path("c/VTR") + ")\n";
  }

  // Runs the dry run with `input`, which must change nothing at all.
  test_support::RunResult dry_run(const std::string& input) {
    Tree before = sandbox_.tree();
    auto result = run(input, {kDryRun});
    EXPECT_EQ(sandbox_.tree(), before);
    return result;
  }
};

TEST_F(DryRunTest, TellsEveryChangeOfAFullInstallation) {
  sandbox_.write_file("c/zam/config.zam", "video=vga\r\n\x1a");
  sandbox_.write_file("c/fs/fs3.exe", "FS3");
  sandbox_.write_file("c/fs/config.fs3", "[config]\r\nLocator.Drv\r\nscenery=on");
  for (const char* name : {"locator.drv", "default.fld", "area14.fld", "area10.fld"})
    sandbox_.write_file(std::string("c/fs/") + name, name);
  auto result = dry_run("\ny\nc:\\zam\ny\nc:\\fs\n");
  const std::string zam = with_host_file("c:\\zam\\config.zam", "c/zam/config.zam");
  const std::string fs = with_host_file("c:\\fs\\config.fs3", "c/fs/config.fs3");
  EXPECT_EQ(result.out,
            would_take_drives() + kOpening + would_make_vtr() + would_copy_regional("c:\\vtr") +
                would_copy("fixbuild.exe", "c:\\vtr") + kZamQuestion + kZamDirQuestion +
                would_copy("vtr.drv", "c:\\vtr") + would_copy("zam.vtr", "c:\\vtr") +
                "Would drop the Ctrl-Z at the end of " + zam + "\n" + "Would add line 2 to " + zam +
                ": driver=c:\\vtr\\vtr.drv\n" + "Would write " +
                with_host_file("c:\\zam\\vtr.pth", "c/zam/VTR.PTH") + " holding c:\\vtr\n" +
                kFsQuestion + kFsDirQuestion + would_copy("fsvtr.drv", "c:\\vtr") +
                would_copy("fs.vtr", "c:\\vtr") + "Would remove line 2 from " + fs +
                ": Locator.Drv\n" + "Would end line 3 of " + fs + " with a line end\n" +
                "Would add line 3 to " + fs + ": c:\\vtr\\fsvtr.drv\n" + "Would remove " +
                with_host_file("c:\\fs\\locator.drv", "c/fs/locator.drv") + "\n" + "Would remove " +
                with_host_file("c:\\fs\\default.fld", "c/fs/default.fld") + "\n" + "Would remove " +
                with_host_file("c:\\fs\\area14.fld", "c/fs/area14.fld") + "\n" + "Would write " +
                with_host_file("c:\\fs\\vtr.pth", "c/fs/VTR.PTH") + " holding c:\\vtr\n");
  EXPECT_EQ(result.err, locator_kept_note(true));
  EXPECT_EQ(result.status, 0);
}

TEST_F(DryRunTest, AnExistingDirectoryAndAMissingConfigurationAreToldAsTheyAre) {
  sandbox_.make_dir("c/VTR");
  sandbox_.make_dir("c/fs");
  auto result = dry_run("C:\\Vtr\nn\ny\nc:\\fs\n");
  const std::string fs = with_host_file("c:\\fs\\config.fs4", "c/fs/CONFIG.FS4");
  EXPECT_EQ(result.out, would_take_drives() + kOpening + would_copy_regional("C:\\Vtr") +
                            would_copy("fixbuild.exe", "C:\\Vtr") + kZamQuestion + kFsQuestion +
                            kFsDirQuestion + would_copy("fsvtr.drv", "C:\\Vtr") +
                            would_copy("fs.vtr", "C:\\Vtr") + "Would create " + fs + "\n" +
                            "Would add line 1 to " + fs + ": C:\\Vtr\\fsvtr.drv\n" +
                            "Would write " + with_host_file("c:\\fs\\vtr.pth", "c/fs/VTR.PTH") +
                            " holding C:\\Vtr\n");
  EXPECT_EQ(result.status, 0);
}

// A dry run started in the install directory itself tells what the real
// run does there: each file is the disk's own and stays, so there is no
// copy of a file to itself to tell.
TEST_F(DryRunTest, ADryRunInTheDisksOwnFolderTellsNoCopy) {
  disk_ = "d/disk";
  write_disk();
  for (const char* answer : {"D:\\DISK", "."}) {
    SCOPED_TRACE(answer);
    auto result = dry_run(std::string(answer) + "\n");
    EXPECT_EQ(result.out, would_take_drives() + kOpening + kZamQuestion + kFsQuestion);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// Drives from the user's DOSBox configuration: the first line names the
// file and each drive's host folder, CD-ROM drives marked, and the lines
// that follow name the host folders of those drives.
TEST_F(DryRunTest, TheFirstLineNamesTheConfigurationTheDrivesComeFrom) {
#ifdef _WIN32
  GTEST_SKIP() << "the emulators' configurations are found by HOME and XDG_CONFIG_HOME on POSIX";
#endif
  const std::string config = "home/.config/dosbox-x/dosbox-x.conf";
  sandbox_.write_file(config, "[autoexec]\nmount c " + sandbox_.path("c") + "\nmount e " +
                                  sandbox_.path("d") + " -t cdrom\n");
  InstallOptions options;
  options.flags = kDryRun;
  options.env = {{"DOSDRIVES", std::nullopt},
                 {"HOME", sandbox_.path("home")},
                 {"XDG_CONFIG_HOME", sandbox_.path("home/.config")}};
  Tree before = sandbox_.tree();
  auto result = run("\nn\nn\n", options);
  EXPECT_EQ(sandbox_.tree(), before);
  EXPECT_EQ(result.out, "Would take the drives from " + sandbox_.path(config) +
                            ": C: is the host folder " + sandbox_.path("c") +
                            ", E: is the host folder " + sandbox_.path("d") +
                            " (a CD-ROM drive)\n" + kOpening + would_make_vtr() +
                            would_copy_regional("c:\\vtr") + would_copy("fixbuild.exe", "c:\\vtr") +
                            kZamQuestion + kFsQuestion);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST_F(DryRunTest, TheDiskSwapComesWhereTheRealRunAsksForIt) {
  unlink(sandbox_.path(disk_ + "/fixbuild.exe").c_str());
  auto result = dry_run("\n\nn\nn\n");
  EXPECT_EQ(result.out, would_take_drives() + kOpening + would_make_vtr() +
                            would_copy_regional("c:\\vtr") + kDisk2 +
                            "Unable to open fixbuild.exe\n");
  EXPECT_EQ(result.status, 1);
}

// Each run fails as the real run would, with its message and status, at
// the check that needs no writing; nothing is left behind.
TEST_F(DryRunTest, FailsWhereTheRealRunFailsBeforeWriting) {
  struct Case {
    const char* name;
    std::string input;
    std::string out;
    bool without_area06 = false;
  } cases[] = {
      {"a missing parent directory", "d:\\games\\nav\n",
       would_take_drives() + kOpening + "Unable to make the directory d:\\games\\nav\n"},
      {"a missing regional file", "\n",
       would_take_drives() + kOpening + would_make_vtr() + would_copy_regional("c:\\vtr", 5) +
           "Unable to open area06.vtr\n",
       true},
      {"ZAM's missing configuration", "\ny\nc:\\nozam\n",
       would_take_drives() + kOpening + would_make_vtr() + would_copy_regional("c:\\vtr") +
           would_copy("fixbuild.exe", "c:\\vtr") + kZamQuestion + kZamDirQuestion +
           would_copy("vtr.drv", "c:\\vtr") + would_copy("zam.vtr", "c:\\vtr") +
           "Unable to open c:\\nozam\\config.zam\n"},
  };
  std::string area06 = sandbox_.read_file(disk_ + "/area06.vtr");
  for (const Case& c : cases) {
    if (c.without_area06) unlink(sandbox_.path(disk_ + "/area06.vtr").c_str());
    auto dry = dry_run(c.input);
    EXPECT_EQ(dry.out, c.out) << c.name;
    EXPECT_EQ(dry.status, 1) << c.name;
    sandbox_.write_file(disk_ + "/area06.vtr", area06);
  }
}

// What a real run meets without writing, the dry run meets too, being the
// same run on a host that writes nothing: it stops with the real run's
// message, reason and status, where it would stop.
struct Refusal {
  const char* name;
  bool as_nobody;  // CI runs as root, whom no permission bit stops
  void (*lay_out)(test_support::Sandbox& sandbox);
  const char* input;
  const char* last_line;  // of the standard output, where both runs stop
};

const Refusal kRefusals[] = {
    {"AReadOnlyConfigZam", true,
     [](test_support::Sandbox& sandbox) {
       sandbox.open_to_everyone();
       ASSERT_EQ(chmod(sandbox.path("c/zam/config.zam").c_str(), 0444), 0);
     },
     "\ny\nc:\\zam\nn\n", "Unable to open c:\\zam\\config.zam"},
    {"ADriveFolderThatTakesNoNewFolder", true,
     [](test_support::Sandbox& sandbox) {
       sandbox.open_to_everyone();
       ASSERT_EQ(chmod(sandbox.path("c").c_str(), 0555), 0);
     },
     "\nn\nn\n", "Unable to open c:\\vtr\\area01.vtr"},
    {"AnotherUsersConfiguration", true,
     [](test_support::Sandbox& sandbox) {
       sandbox.open_to_everyone();
       ASSERT_EQ(chmod(sandbox.path("c/zam/config.zam").c_str(), 0644), 0);
     },
     "\ny\nc:\\zam\nn\n", "Unable to open c:\\zam\\config.zam"},
    {"TheInstallDirectoryIsAFile", false,
     [](test_support::Sandbox& sandbox) { sandbox.write_file("c/VTR", "a file"); }, "\nn\nn\n",
     "Unable to open c:\\vtr\\area01.vtr"},
    {"ARegionalFileIsAFolder", false,
     [](test_support::Sandbox& sandbox) { sandbox.make_dir("c/VTR/AREA01.VTR"); }, "\nn\nn\n",
     "Unable to open c:\\vtr\\area01.vtr"},
};

void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class DryRunRefusalTest : public DryRunTest, public ::testing::WithParamInterface<Refusal> {};

// Whether `out` ends with the line `line`.
bool ends_with_line(const std::string& out, const std::string& line) {
  return out.size() > line.size() &&
         out.compare(out.size() - line.size() - 1, line.size(), line) == 0 && out.back() == '\n';
}

// `err` without its last line when that says what stays of a stopped run:
// the real run made what the dry run only told.
std::string without_what_stays(const std::string& err) {
  std::string::size_type last = err.rfind('\n', err.size() < 2 ? 0 : err.size() - 2);
  last = last == std::string::npos ? 0 : last + 1;
  if (err.find(" --uninstall takes ", last) == std::string::npos) return err;
  return err.substr(0, last);
}

TEST_P(DryRunRefusalTest, StopsWhereTheRealRunStops) {
  const Refusal& c = GetParam();
  if (c.as_nobody && !test_support::running_as_root())
    GTEST_SKIP() << "needs root to run the installer as nobody";
  sandbox_.write_file("c/zam/config.zam", "video=vga\r\n");
  c.lay_out(sandbox_);
  unsigned user = c.as_nobody ? kAsNobody : 0u;
  Tree before = sandbox_.tree();
  auto dry = run(c.input, {kDryRun | user});
  EXPECT_EQ(sandbox_.tree(), before) << "the dry run wrote";
  auto real = run(c.input, {user});
  EXPECT_TRUE(ends_with_line(real.out, c.last_line)) << real.out;
  EXPECT_EQ(real.status, 1);
  EXPECT_TRUE(ends_with_line(dry.out, c.last_line)) << dry.out;
  EXPECT_EQ(dry.err, without_what_stays(real.err));
  EXPECT_EQ(dry.status, real.status);
}

INSTANTIATE_TEST_SUITE_P(Refusals, DryRunRefusalTest, ::testing::ValuesIn(kRefusals),
                         case_name<Refusal>);

#ifndef _WIN32
// A run as root follows no link of another user's to write, and its dry
// run refuses it as well.
TEST_F(DryRunTest, AnotherUsersLinkIsRefusedToRootInTheDryRunToo) {
  if (!test_support::running_as_root()) GTEST_SKIP() << "only a run as root refuses the link";
  sandbox_.make_dir("elsewhere");
  ASSERT_EQ(symlink(sandbox_.path("elsewhere").c_str(), sandbox_.path("c/VTR").c_str()), 0);
  ASSERT_EQ(lchown(sandbox_.path("c/VTR").c_str(), 65534, 65534), 0);
  Tree before = sandbox_.tree();
  auto dry = run("\nn\nn\n", {kDryRun});
  EXPECT_EQ(sandbox_.tree(), before);
  auto real = run("\nn\nn\n");
  EXPECT_TRUE(ends_with_line(real.out, "Unable to open c:\\vtr\\area01.vtr")) << real.out;
  EXPECT_NE(real.err.find("a link that user 65534 owns"), std::string::npos) << real.err;
  EXPECT_TRUE(ends_with_line(dry.out, "Unable to open c:\\vtr\\area01.vtr")) << dry.out;
  EXPECT_EQ(dry.err, real.err);
  EXPECT_EQ(dry.status, 1);
  EXPECT_EQ(sandbox_.tree("elsewhere"), Tree{});
}

// An install directory that the installation did not make, since it was a
// mount point or a link before: the removal and its dry run both take the
// installed files out of it, leave the folder with a note, and end with
// status 0.
TEST_F(DryRunTest, AnInstallDirectoryThatIsAMountPointOrALinkStaysInBothRemovals) {
  sandbox_.make_dir("c/VTR");
  sandbox_.make_dir("elsewhere");
  test_support::SmallDisk disk;
  std::string why;
  bool mounted = disk.mount(sandbox_.path("c/VTR"), 4096, &why);
  bool linked = test_support::make_symlink(sandbox_.path("elsewhere"), sandbox_.path("c/LINK"));
  if (!mounted && !linked) GTEST_SKIP() << why << ", and no symbolic link can be made here";
  const struct {
    const char* dir;
    bool made;
    const char* note;
    const char* entry;   // the install directory's sandbox entry, which stays
    const char* folder;  // the sandbox folder that holds the installed files
  } cases[] = {
      {"c:\\vtr", mounted,
       INSTALL_PROGRAM_NAME ": the directory c:\\vtr stays: another disk is mounted on it\n",
       "c/VTR", "c/VTR"},
      {"c:\\link", linked,
       INSTALL_PROGRAM_NAME ": the directory c:\\link stays: it is a link to a folder elsewhere\n",
       "c/LINK", "elsewhere"},
  };
  for (const auto& c : cases) {
    if (!c.made) continue;
    const std::string answers = std::string(c.dir) + "\nn\nn\n";
    ASSERT_EQ(run(answers).status, 0) << c.dir;
    ASSERT_TRUE(sandbox_.exists(std::string(c.folder) + "/AREA01.VTR")) << c.dir;
    Tree before = sandbox_.tree();
    auto dry = run(answers, {kUninstall | kDryRun});
    EXPECT_EQ(sandbox_.tree(), before) << c.dir << ": the dry run wrote";
    auto real = run(answers, {kUninstall});
    EXPECT_TRUE(ends_with_line(real.out, "Removing: " + std::string(c.dir) + "\\fixbuild.exe"))
        << real.out;
    EXPECT_NE(dry.out.find("\nWould remove " + std::string(c.dir) + "\\fixbuild.exe (the host "),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(real.err, c.note);
    EXPECT_EQ(dry.err, real.err);
    EXPECT_EQ(real.status, 0);
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(sandbox_.tree(c.folder), Tree{}) << c.dir;
    EXPECT_TRUE(sandbox_.exists(c.entry)) << c.dir;
  }
}
#endif

TEST_F(DryRunTest, TheOptionsAreTakenInAnyOrderAndAnythingElseIsRefused) {
  sandbox_.write_file("c/zam/config.zam", "video=vga\r\n");
  Tree before = sandbox_.tree();
  auto uninstall = run("\ny\nc:\\zam\nn\n", {0, {"--dry-run", "--uninstall"}});
  EXPECT_EQ(uninstall.status, 0);
  EXPECT_EQ(uninstall.out.compare(0, 19, "\n\nVantrel removal\n\n"), 0) << uninstall.out;
  const struct {
    std::vector<std::string> args;
    std::string first_line;
  } refused[] = {
      {{"--dry-run", "x"}, INSTALL_PROGRAM_NAME ": extra operand 'x'"},
      {{"--Uninstall"}, INSTALL_PROGRAM_NAME ": unrecognized option '--Uninstall'"},
      {{"--uninstall", "--dry-ru"}, INSTALL_PROGRAM_NAME ": unrecognized option '--dry-ru'"},
  };
  for (const auto& c : refused) {
    auto result = run("\n", {0, c.args});
    EXPECT_EQ(result.status, 2) << c.first_line;
    EXPECT_EQ(result.out, "") << c.first_line;
    EXPECT_EQ(result.err,
              c.first_line + "\nTry '" INSTALL_PROGRAM_NAME " --help' for more information.\n");
  }
  auto help = run("", {0, {"--help"}});
  EXPECT_NE(help.out.find("--uninstall"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--dry-run"), std::string::npos) << help.out;
  EXPECT_EQ(sandbox_.tree(), before);
}

}  // namespace
}  // namespace install_test
