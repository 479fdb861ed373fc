// DOSBox, a real DOS, reads the trees our programs leave: every file under
// its DOS name and size in DIR, the configuration files' lines and the path
// pointer files in TYPE (which, like DOS, stops at a Ctrl-Z). And it runs
// the sample disk's fixbuild.exe, which must be a DOS program.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/dosbox/dosbox_run.h"
#include "tests/support/install_disk.h"
#include "tests/support/legacy_files.h"
#include "tests/support/sandbox.h"

namespace dosbox_test {
namespace {

class DosBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dosbox_ = find_dosbox();
    if (dosbox_.empty()) {
      GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox): "
                      "the real DOS check does not run";
    }
  }

  // Runs `commands` with sandbox folder c/ as drive C:.
  std::vector<std::string> run(const std::vector<std::string>& commands) {
    return run_dosbox(dosbox_, {{'C', drives_.path("c")}}, commands, scratch_);
  }

  std::string dosbox_;
  test_support::Sandbox drives_;
  test_support::Sandbox scratch_;
};

TEST_F(DosBoxTest, ReadsAHandLaidTree) {
  // Host names in either case are one DOS name; TYPE ends at a Ctrl-Z.
  drives_.write_file("c/vtr/AREA01.VTR", "region 1\r\n");
  drives_.write_file("c/vtr/fixbuild.exe", std::string("MZ\0\x01", 4));
  drives_.write_file("c/zam/config.zam",
                     "video=vga\r\ndriver=c:\\vtr\\vtr.drv\r\n\x1a"
                     "after");
  drives_.write_file("c/zam/vtr.pth", "c:\\vtr");

  std::vector<std::string> out =
      run({"dir c:\\vtr", "type c:\\zam\\config.zam", "type c:\\zam\\vtr.pth"});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(dir_files(out[0]),
            (std::map<std::string, std::uint64_t>{{"AREA01.VTR", 10}, {"FIXBUILD.EXE", 4}}))
      << out[0];
  EXPECT_EQ(out[1], "video=vga\r\ndriver=c:\\vtr\\vtr.drv\r\n");
  EXPECT_EQ(out[2], "c:\\vtr");
}

#ifdef SAMPLE_DISK

// The sample disk's fixbuild.exe is a DOS program: started from the disk as
// drive A:, it prints its line and ends with status 0.
TEST_F(DosBoxTest, StartsTheSampleDisksStandInForTheGenerator) {
  std::vector<std::string> out =
      run_dosbox(dosbox_, {{'A', SAMPLE_DISK}},
                 {"a:\\fixbuild.exe", "if not errorlevel 1 echo status 0"}, scratch_);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], test_support::kSampleStandInLine);
  EXPECT_EQ(out[1], "status 0\r\n");
}

#endif  // SAMPLE_DISK

#ifdef INSTALL_PROGRAM

// Every file the install disk holds, by name, with its bytes.
std::map<std::string, std::string> disk_files() {
  std::map<std::string, std::string> files;
  for (int row = 1; row <= 14; ++row) {
    std::string name = (row < 10 ? "area0" : "area") + std::to_string(row) + ".vtr";
    files[name] = std::string(static_cast<std::size_t>(100 * row), static_cast<char>(row));
  }
  files["fixbuild.exe"] = std::string("MZ\x90\0\x03\0generator", 15);
  files["vtr.drv"] = "ZAM driver\r\n";
  files["zam.vtr"] = std::string("zam\0\x1a\r\n", 7);
  files["fsvtr.drv"] = "FS driver";
  files["fs.vtr"] = std::string(3000, '\xff');
  return files;
}

using test_support::kLegacyFiles;

std::string upper(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// Lays out the install disk, ZAM with `zam_config`, and a version 3 Flight
// Simulator with the older locator's line and files; returns how to run the
// installer there, into c:\vtr with both simulators.
test_support::RunOptions lay_out_installation(const test_support::Sandbox& drives,
                                              const std::string& zam_config) {
  for (const auto& file : disk_files()) drives.write_file("disk/" + file.first, file.second);
  drives.write_file("c/zam/config.zam", zam_config);
  drives.write_file("c/fs/fs3.exe", "MZ");
  // Bytes behind a Ctrl-Z inside the file are kept, but DOS reads only the
  // text in front of it: that is where the driver line must be.
  drives.write_file("c/fs/config.fs3",
                    "[config]\r\nLOCATOR.DRV\r\nvideo=vga\r\n\x1a"
                    "old notes\r\n");
  for (const char* name : kLegacyFiles) drives.write_file(std::string("c/fs/") + name, name);
  drives.write_file("c/fs/area10.fld", "not the locator's");

  test_support::RunOptions options;
  options.cwd = drives.path("disk");
  options.env = {{"DOSDRIVES", "c=" + drives.path("c")}};
  options.input = "\ny\nc:\\zam\ny\nc:\\fs\n";
  return options;
}

TEST_F(DosBoxTest, ReadsAFullInstallation) {
  test_support::RunOptions options = lay_out_installation(drives_, "video=vga\r\nsound=sb\r\n\x1a");
  test_support::RunResult install = test_support::run_program(INSTALL_PROGRAM, {}, options);
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  std::vector<std::string> out =
      run({"dir c:\\vtr", "dir c:\\zam", "dir c:\\fs", "type c:\\zam\\config.zam",
           "type c:\\fs\\config.fs3", "type c:\\zam\\vtr.pth", "type c:\\fs\\vtr.pth"});
  ASSERT_EQ(out.size(), 7u);

  std::map<std::string, std::uint64_t> installed;
  for (const auto& file : disk_files()) installed[upper(file.first)] = file.second.size();
  EXPECT_EQ(dir_files(out[0]), installed) << out[0];

  const std::string zam_config = "video=vga\r\nsound=sb\r\ndriver=c:\\vtr\\vtr.drv\r\n";
  const std::string fs_text = "[config]\r\nvideo=vga\r\nc:\\vtr\\fsvtr.drv\r\n";
  const std::size_t fs_config_size = fs_text.size() + 12;  // the Ctrl-Z and the old notes
  EXPECT_EQ(dir_files(out[1]), (std::map<std::string, std::uint64_t>{
                                   {"CONFIG.ZAM", zam_config.size()}, {"VTR.PTH", 6}}))
      << out[1];
  EXPECT_EQ(
      dir_files(out[2]),
      (std::map<std::string, std::uint64_t>{
          {"AREA10.FLD", 17}, {"CONFIG.FS3", fs_config_size}, {"FS3.EXE", 2}, {"VTR.PTH", 6}}))
      << out[2];
  EXPECT_EQ(out[3], zam_config);
  EXPECT_EQ(out[4], fs_text);
  EXPECT_EQ(out[5], "c:\\vtr");
  EXPECT_EQ(out[6], "c:\\vtr");
}

// After an installation and its removal, DOS sees the install directory
// with the user's own file alone, and the simulators' folders as they were
// before the installation: the configuration files with the user's lines
// alone, and the older locator's line and files put back.
TEST_F(DosBoxTest, ReadsWhatTheRemovalLeaves) {
  test_support::RunOptions options = lay_out_installation(drives_, "video=vga\r\nsound=sb\r\n");
  drives_.write_file("c/vtr/MINE.VTR", std::string(40, '\0'));
  test_support::RunResult install = test_support::run_program(INSTALL_PROGRAM, {}, options);
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  test_support::RunResult removal =
      test_support::run_program(INSTALL_PROGRAM, {"--uninstall"}, options);
  ASSERT_EQ(removal.status, 0) << removal.out << removal.err;

  std::vector<std::string> out =
      run({"dir c:\\vtr", "dir c:\\zam", "dir c:\\fs", "type c:\\zam\\config.zam",
           "type c:\\fs\\config.fs3", "type c:\\fs\\locator.drv"});
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(dir_files(out[0]), (std::map<std::string, std::uint64_t>{{"MINE.VTR", 40}})) << out[0];
  EXPECT_EQ(dir_files(out[1]), (std::map<std::string, std::uint64_t>{{"CONFIG.ZAM", 21}}))
      << out[1];
  std::map<std::string, std::uint64_t> fs = {
      {"AREA10.FLD", 17}, {"CONFIG.FS3", 46}, {"FS3.EXE", 2}};
  for (const char* name : kLegacyFiles) {
    std::string shown = name;
    for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fs[shown] = std::string(name).size();
  }
  EXPECT_EQ(dir_files(out[2]), fs) << out[2];
  EXPECT_EQ(out[3], "video=vga\r\nsound=sb\r\n");
  EXPECT_EQ(out[4], "[config]\r\nLOCATOR.DRV\r\nvideo=vga\r\n");
  EXPECT_EQ(out[5], "locator.drv");
}

// A tree's paths with the size of each file, short enough to read when two
// differ.
std::map<std::string, std::size_t> names_and_sizes(const std::map<std::string, std::string>& tree) {
  std::map<std::string, std::size_t> sizes;
  for (const auto& entry : tree) sizes[entry.first] = entry.second.size();
  return sizes;
}

// The names DOS makes: for each install directory as typed, DOSBox's MKDIR
// and COPY of every file into it (the paths the installer composes) leave
// the same tree as the installer does, name for name, beside the host
// folders that were there before.
struct TypedDirectory {
  const char* typed;
  std::vector<std::string> existing;  // host folders under the drive first
};

TEST_F(DosBoxTest, InstallMakesTheNamesDosBoxMakes) {
  const TypedDirectory cases[] = {
      {"c:\\VantrelLocator", {}},
      {"c:\\verylongname.extension", {}},
      {"c:\\12345678.1234", {}},
      {"c:\\trail.", {}},
      {"c:\\vtr ", {}},
      {"c:\\Mixed", {}},
      {"c:\\lo ng.t x t", {}},
      {"c:\\a.b.c", {}},
      {"c:\\x[1]", {}},
      {"c:\\vtr", {"vtr"}},
      {"c:\\LongFolderName", {"LongFolderName"}},
      {"c:\\longfo~1", {"LongFolderName"}},
      {"c:\\Sub\\Deep.Folder", {"sub"}},
  };
  for (const TypedDirectory& c : cases) {
    SCOPED_TRACE(c.typed);
    test_support::Sandbox by_dosbox;
    test_support::Sandbox by_install;
    by_dosbox.make_dir("c");
    by_install.make_dir("c");
    for (const std::string& folder : c.existing) {
      by_dosbox.make_dir("c/" + folder);
      by_install.make_dir("c/" + folder);
    }
    for (const auto& file : disk_files()) {
      by_dosbox.write_file("disk/" + file.first, file.second);
      by_install.write_file("disk/" + file.first, file.second);
    }

    std::vector<std::string> commands = {std::string("mkdir ") + c.typed};
    for (const auto& file : disk_files()) {
      if (file.first.find(".drv") != std::string::npos || file.first.find("zam") == 0 ||
          file.first.find("fs.") == 0)
        continue;  // the simulators' files, which this installation does not copy
      commands.push_back("copy a:\\" + file.first + " \"" + c.typed + "\\" + file.first + "\"");
    }
    test_support::Sandbox scratch;
    run_dosbox(dosbox_, {{'A', by_dosbox.path("disk")}, {'C', by_dosbox.path("c")}}, commands,
               scratch);

    test_support::RunOptions options;
    options.cwd = by_install.path("disk");
    options.env = {{"DOSDRIVES", "c=" + by_install.path("c")}};
    options.input = std::string(c.typed) + "\nn\nn\n";
    test_support::run_program(INSTALL_PROGRAM, {}, options);

    EXPECT_EQ(names_and_sizes(by_install.tree("c")), names_and_sizes(by_dosbox.tree("c")));
  }
}

// Every path the installer writes for the simulators names, in DOS, what
// the installer put there: DOSBox's TYPE finds each driver the
// configuration files name, and the files in the folder vtr.pth names.
TEST_F(DosBoxTest, FindsEveryPathTheInstallerWrote) {
  for (const char* typed : {"c:\\VantrelLocator", "c:\\vtr ", "c:\\Locator.Data", "c:\\trail."}) {
    SCOPED_TRACE(typed);
    test_support::Sandbox sandbox;
    for (const auto& file : disk_files()) sandbox.write_file("disk/" + file.first, file.second);
    sandbox.write_file("c/zam/config.zam", "sound=sb\r\n");
    sandbox.write_file("c/fs/fs3.exe", "MZ");
    sandbox.write_file("c/fs/config.fs3", "[config]\r\n");

    test_support::RunOptions options;
    options.cwd = sandbox.path("disk");
    options.env = {{"DOSDRIVES", "c=" + sandbox.path("c")}};
    options.input = std::string(typed) + "\ny\nc:\\zam\ny\nc:\\fs\n";
    test_support::RunResult install = test_support::run_program(INSTALL_PROGRAM, {}, options);
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    auto last_line = [&](const std::string& relative, const std::string& prefix) {
      std::string text = sandbox.read_file(relative);
      std::string::size_type end = text.rfind("\r\n");
      std::string::size_type start = text.rfind("\r\n", end - 1);
      std::string line = text.substr(start + 2, end - start - 2);
      EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
      return line.substr(prefix.size());
    };
    std::string zam_driver = last_line("c/zam/config.zam", "driver=");
    std::string fs_driver = last_line("c/fs/config.fs3", "");
    std::string zam_pointer = sandbox.read_file("c/zam/VTR.PTH");
    std::string fs_pointer = sandbox.read_file("c/fs/VTR.PTH");
    EXPECT_EQ(zam_driver, std::string(typed) + "\\vtr.drv");
    EXPECT_EQ(zam_pointer, typed);

    test_support::Sandbox scratch;
    std::vector<std::string> out = run_dosbox(
        dosbox_, {{'C', sandbox.path("c")}},
        // In quotes: DOS's shell would split a path at a space, DOS itself not.
        {"type \"" + zam_driver + "\"", "type \"" + fs_driver + "\"",
         "type \"" + zam_pointer + "\\zam.vtr\"", "type \"" + fs_pointer + "\\area01.vtr\""},
        scratch);
    ASSERT_EQ(out.size(), 4u);
    // TYPE stops at a Ctrl-Z, as DOS does.
    auto typed_text = [](const std::string& bytes) { return bytes.substr(0, bytes.find('\x1a')); };
    EXPECT_EQ(out[0], typed_text(disk_files()["vtr.drv"]));
    EXPECT_EQ(out[1], typed_text(disk_files()["fsvtr.drv"]));
    EXPECT_EQ(out[2], typed_text(disk_files()["zam.vtr"]));
    EXPECT_EQ(out[3], typed_text(disk_files()["area01.vtr"]));
  }
}

// Where folder `name` was made below `root`, relative to it, or "" if it
// was made nowhere.
std::string where_made(const test_support::Sandbox& sandbox, const std::string& name) {
  for (const auto& entry : sandbox.tree()) {
    const std::string& path = entry.first;
    std::string tail = name + "/";
    if (path.size() >= tail.size() &&
        path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
        (path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/'))
      return path.substr(0, path.size() - tail.size());
  }
  return "";
}

// The drives: one configuration, read by DOSBox and (as the user's own
// DOSBox configuration, DOSDRIVES unset) by the installer. DOSBox makes a
// folder on each letter, the installer makes its install directory there,
// and both land in the same host folder, or neither is made.
TEST_F(DosBoxTest, InstallTakesTheDrivesOfTheUsersDosBoxConfiguration) {
  test_support::Sandbox sandbox;
  for (const char* folder :
       {"home/dos", "with space", "cd", "floppy", "g", "h1", "h2", "i", "j", "k", "start"})
    sandbox.make_dir(folder);
  // An image that is there: DOSBox takes the letter for it (if it can read
  // it), and the installer names the line it cannot follow.
  sandbox.write_file("game.img", "");
  const std::string root = sandbox.root();
  const std::string autoexec =
      "mount c ~/dos\n"
      "@mount D \"" +
      root +
      "/with space\"\n"
      "MOUNT e " +
      root +
      "/cd -t cdrom\n"
      "mount f " +
      root +
      "/floppy -t floppy -label games\n"
      "mount g " +
      root +
      "/missing\n"
      "mount g " +
      root +
      "/g\n"
      "mount h " +
      root +
      "/h1\n"
      "mount h " +
      root +
      "/h2\n"
      "mount i " +
      root +
      "/i\n"
      "mount -u i\n"
      "# mount j " +
      root +
      "/j\n"
      "mount k: " +
      root +
      "/k\n"
      "imgmount l " +
      root + "/game.img\n";
  const std::string configuration = dosbox_configuration(autoexec);
  sandbox.write_file("home/.dosbox/dosbox-0.74-3.conf", configuration);

  const std::string letters = "cdefghijkl";
  std::vector<std::string> commands;
  for (char letter : letters)
    commands.push_back(std::string("mkdir ") + letter + ":\\DBOX" + letter);
  // The sandbox is DOSBox's scratch folder too, so that its home folder,
  // where "~" leads, is the installer's.
  run_dosbox_configured(dosbox_, configuration, commands, sandbox);

  for (char letter : letters) {
    SCOPED_TRACE(std::string(1, letter) + ":");
    test_support::RunOptions options;
    options.cwd = sandbox.path("start");
    options.env = {{"DOSDRIVES", std::nullopt},
                   {"XDG_CONFIG_HOME", std::nullopt},
                   {"HOME", sandbox.path("home")}};
    options.input = std::string(1, letter) + ":\\INST" + letter + "\nn\nn\n";
    test_support::RunResult install = test_support::run_program(INSTALL_PROGRAM, {}, options);
    std::string dosbox_folder =
        where_made(sandbox, std::string("DBOX") + static_cast<char>(letter - 32));
    std::string install_folder =
        where_made(sandbox, std::string("INST") + static_cast<char>(letter - 32));
    EXPECT_EQ(install_folder, dosbox_folder) << install.out << install.err;
    if (letter == 'l') {
      EXPECT_NE(install.err.find("'imgmount l " + root + "/game.img' of " +
                                 sandbox.path("home/.dosbox/dosbox-0.74-3.conf")),
                std::string::npos)
          << install.err;
    }
  }
  // What the table is meant to cover: each kind of line made its mark.
  EXPECT_EQ(where_made(sandbox, "DBOXC"), "home/dos/");
  EXPECT_EQ(where_made(sandbox, "DBOXH"), "h1/");
  EXPECT_EQ(where_made(sandbox, "DBOXE"), "");
}

#endif  // INSTALL_PROGRAM

}  // namespace
}  // namespace dosbox_test
