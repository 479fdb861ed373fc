// DOSBox, a real DOS, reads the trees our programs leave: every file under
// its DOS name and size in DIR, the configuration files' lines and the path
// pointer files in TYPE (which, like DOS, stops at a Ctrl-Z).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/dosbox/dosbox_run.h"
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

TEST_F(DosBoxTest, ReadsAFullInstallation) {
  for (const auto& file : disk_files()) drives_.write_file("disk/" + file.first, file.second);
  drives_.write_file("c/zam/config.zam", "video=vga\r\nsound=sb\r\n\x1a");
  drives_.write_file("c/fs/fs3.exe", "MZ");
  // Bytes behind a Ctrl-Z inside the file are kept, but DOS reads only the
  // text in front of it: that is where the driver line must be.
  drives_.write_file("c/fs/config.fs3",
                     "[config]\r\nLOCATOR.DRV\r\nvideo=vga\r\n\x1a"
                     "old notes\r\n");
  for (const char* name : kLegacyFiles) drives_.write_file(std::string("c/fs/") + name, name);
  drives_.write_file("c/fs/area10.fld", "not the locator's");

  test_support::RunOptions options;
  options.cwd = drives_.path("disk");
  options.env = {{"DOSDRIVES", "c=" + drives_.path("c")}};
  options.input = "\ny\nc:\\zam\ny\nc:\\fs\n";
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

#endif  // INSTALL_PROGRAM

}  // namespace
}  // namespace dosbox_test
