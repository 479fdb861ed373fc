// End-to-end tests of the installation's dry run (--dry-run): the same
// dialogue, every change it would make told in place of making it, and the
// message and status of the real run where that would fail at a check that
// needs no writing; never a file, folder, lock or temporary file left.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <string>

#include "tests/installer/install_fixture.h"
#include "tests/support/legacy_files.h"
#include "tests/support/small_disk.h"

namespace install_test {
namespace {

using Tree = std::map<std::string, std::string>;

const std::string kFsDirQuestion = "\nEnter the drive\\path where FS is installed\n";

// The copies of the base installation into `dir`, as the dry run tells them.
std::string would_copy_regional(const std::string& dir, int last = 14) {
  std::string lines;
  for (int row = 1; row <= last; ++row)
    lines += "Would copy " + regional_name(row) + " to " + dir + "\\" + regional_name(row) + "\n";
  return lines;
}

class DryRunTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    write_disk();
    write_hookup_files();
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
  EXPECT_EQ(result.out, kOpening + "Would make the directory c:\\vtr\n" +
                            would_copy_regional("c:\\vtr") +
                            "Would copy fixbuild.exe to c:\\vtr\\fixbuild.exe\n" + kZamQuestion +
                            kZamDirQuestion +
                            "Would copy vtr.drv to c:\\vtr\\vtr.drv\n"
                            "Would copy zam.vtr to c:\\vtr\\zam.vtr\n"
                            "Would drop the Ctrl-Z at the end of c:\\zam\\config.zam\n"
                            "Would add line 2 to c:\\zam\\config.zam: driver=c:\\vtr\\vtr.drv\n"
                            "Would write c:\\zam\\vtr.pth holding c:\\vtr\n" +
                            kFsQuestion + kFsDirQuestion +
                            "Would copy fsvtr.drv to c:\\vtr\\fsvtr.drv\n"
                            "Would copy fs.vtr to c:\\vtr\\fs.vtr\n"
                            "Would remove line 2 from c:\\fs\\config.fs3: Locator.Drv\n"
                            "Would end line 3 of c:\\fs\\config.fs3 with a line end\n"
                            "Would add line 3 to c:\\fs\\config.fs3: c:\\vtr\\fsvtr.drv\n"
                            "Would remove c:\\fs\\locator.drv\n"
                            "Would remove c:\\fs\\default.fld\n"
                            "Would remove c:\\fs\\area14.fld\n"
                            "Would write c:\\fs\\vtr.pth holding c:\\vtr\n");
  EXPECT_EQ(result.err, locator_kept_note(true));
  EXPECT_EQ(result.status, 0);
}

TEST_F(DryRunTest, AnExistingDirectoryAndAMissingConfigurationAreToldAsTheyAre) {
  sandbox_.make_dir("c/VTR");
  sandbox_.make_dir("c/fs");
  auto result = dry_run("C:\\Vtr\nn\ny\nc:\\fs\n");
  EXPECT_EQ(result.out, kOpening + would_copy_regional("C:\\Vtr") +
                            "Would copy fixbuild.exe to C:\\Vtr\\fixbuild.exe\n" + kZamQuestion +
                            kFsQuestion + kFsDirQuestion +
                            "Would copy fsvtr.drv to C:\\Vtr\\fsvtr.drv\n"
                            "Would copy fs.vtr to C:\\Vtr\\fs.vtr\n"
                            "Would create c:\\fs\\config.fs4\n"
                            "Would add line 1 to c:\\fs\\config.fs4: C:\\Vtr\\fsvtr.drv\n"
                            "Would write c:\\fs\\vtr.pth holding C:\\Vtr\n");
  EXPECT_EQ(result.status, 0);
}

TEST_F(DryRunTest, TheDiskSwapComesWhereTheRealRunAsksForIt) {
  unlink(sandbox_.path(disk_ + "/fixbuild.exe").c_str());
  auto result = dry_run("\n\nn\nn\n");
  EXPECT_EQ(result.out, kOpening + "Would make the directory c:\\vtr\n" +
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
       kOpening + "Unable to make the directory d:\\games\\nav\n"},
      {"a missing regional file", "\n",
       kOpening + "Would make the directory c:\\vtr\n" + would_copy_regional("c:\\vtr", 5) +
           "Unable to open area06.vtr\n",
       true},
      {"ZAM's missing configuration", "\ny\nc:\\nozam\n",
       kOpening + "Would make the directory c:\\vtr\n" + would_copy_regional("c:\\vtr") +
           "Would copy fixbuild.exe to c:\\vtr\\fixbuild.exe\n" + kZamQuestion + kZamDirQuestion +
           "Would copy vtr.drv to c:\\vtr\\vtr.drv\nWould copy zam.vtr to c:\\vtr\\zam.vtr\n"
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
  EXPECT_EQ(dry.err, real.err);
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
      {"c:\\vtr", mounted, "install: the directory c:\\vtr stays: another disk is mounted on it\n",
       "c/VTR", "c/VTR"},
      {"c:\\link", linked,
       "install: the directory c:\\link stays: it is a link to a folder elsewhere\n", "c/LINK",
       "elsewhere"},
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
    EXPECT_TRUE(ends_with_line(dry.out, "Would remove " + std::string(c.dir) + "\\fixbuild.exe"))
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
      {{"--dry-run", "x"}, "install: extra operand 'x'"},
      {{"--Uninstall"}, "install: unrecognized option '--Uninstall'"},
      {{"--uninstall", "--dry-ru"}, "install: unrecognized option '--dry-ru'"},
  };
  for (const auto& c : refused) {
    auto result = run("\n", {0, c.args});
    EXPECT_EQ(result.status, 2) << c.first_line;
    EXPECT_EQ(result.out, "") << c.first_line;
    EXPECT_EQ(result.err, c.first_line + "\nTry 'install --help' for more information.\n");
  }
  auto help = run("", {0, {"--help"}});
  EXPECT_NE(help.out.find("--uninstall"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--dry-run"), std::string::npos) << help.out;
  EXPECT_EQ(sandbox_.tree(), before);
}

}  // namespace
}  // namespace install_test
