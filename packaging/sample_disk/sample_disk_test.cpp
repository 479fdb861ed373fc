// The sample install disk that the packages carry, as the build lays it
// out: the nineteen files the installer copies, DOS text where they are
// text, a fixbuild.exe whose header agrees with its bytes, and a dry run and
// a real installation from it that go as from any install disk.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "installer/installed_files.h"
#include "tests/installer/install_fixture.h"
#include "tests/support/install_disk.h"

namespace install_test {
namespace {

using Tree = std::map<std::string, std::string>;

// The sample disk's files by name, with their bytes.
Tree sample_disk() {
  Tree files;
  for (const auto& entry : std::filesystem::directory_iterator(SAMPLE_DISK)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The word of the DOS executable header `exe` at `offset`, little-endian.
std::size_t header_word(const std::string& exe, std::size_t offset) {
  return static_cast<unsigned char>(exe.at(offset)) |
         static_cast<std::size_t>(static_cast<unsigned char>(exe.at(offset + 1))) << 8;
}

TEST(SampleDiskTest, HoldsTheNineteenFilesTheInstallerCopies) {
  std::vector<std::string> names;
  for (const auto& file : sample_disk()) names.push_back("\\" + file.first);
  std::vector<std::string> expected = installer::installed_files();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST(SampleDiskTest, EveryFileButTheProgramIsDosText) {
  for (const auto& file : sample_disk()) {
    if (file.first == "fixbuild.exe") continue;
    SCOPED_TRACE(file.first);
    const std::string& text = file.second;
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', end + 1))
      EXPECT_EQ(text[end - 1], '\r') << "at byte " << end;
  }
}

TEST(SampleDiskTest, TheStandInIsADosProgramWhoseHeaderFitsItsBytes) {
  const std::string exe = sample_disk()["fixbuild.exe"];
  ASSERT_GE(exe.size(), 32u);
  const std::size_t header = header_word(exe, 0x08) * 16;
  const std::size_t extra = header_word(exe, 0x0a) * 16;
  EXPECT_EQ(exe.substr(0, 2), "MZ");
  EXPECT_EQ(header_word(exe, 0x02), exe.size() % 512);          // bytes in the last page
  EXPECT_EQ(header_word(exe, 0x04), (exe.size() + 511) / 512);  // pages
  EXPECT_EQ(header_word(exe, 0x06), 0u);                        // relocations
  EXPECT_EQ(header_word(exe, 0x18), 0x1cu);                     // the relocation table
  ASSERT_LT(header, exe.size());
  // The stack and the code in the image's own segment, the stack's top
  // inside the memory that DOS gives it.
  EXPECT_EQ(header_word(exe, 0x0e), 0u);
  EXPECT_EQ(header_word(exe, 0x16), 0u);
  EXPECT_LE(header_word(exe, 0x10), exe.size() - header + extra);
  EXPECT_GT(header_word(exe, 0x10), exe.size() - header);
  // DOS's string output ends at a '$'.
  EXPECT_NE(exe.find(std::string(test_support::kSampleStandInLine) + "$", header),
            std::string::npos);
}

// The sample disk in the sandbox's disk/, and ZAM and a version 3 Flight
// Simulator on drive C: for the hookups.
class SampleDiskInstallTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    for (const auto& file : sample_disk())
      sandbox_.write_file(disk_ + "/" + file.first, file.second);
    write_simulators("sound=sb\r\n", "[config]\r\nscenery=on\r\n");
  }

  // `dos_path` with the host path `relative` of the sandbox beside it.
  std::string with_host(const std::string& dos_path, const std::string& kind,
                        const std::string& relative) const {
    return dos_path + " (the host " + kind + " " + sandbox_.path(relative) + ")";
  }

  // The dry run's line for the copy of `name` into c:\vtr.
  std::string would_copy(const std::string& name) const {
    return "Would copy " + name + " to " +
           with_host("c:\\vtr\\" + name, "file", "c/VTR/" + dos_name(name)) + "\n";
  }

  // Answers to the dialogue: the default install directory, then yes to
  // both simulators and their folders.
  const std::string answers_ = "\ny\nc:\\zam\ny\nc:\\fs\n";
};

TEST_F(SampleDiskInstallTest, ADryRunTellsEveryCopyAndEditAndChangesNothing) {
  const Tree before = sandbox_.tree();
  auto result = run(answers_, {kDryRun});
  std::string regional;
  for (int row = 1; row <= 14; ++row) regional += would_copy(regional_name(row));
  const std::string zam = with_host("c:\\zam\\config.zam", "file", "c/zam/config.zam");
  const std::string fs = with_host("c:\\fs\\config.fs3", "file", "c/fs/config.fs3");
  EXPECT_EQ(result.out,
            "Would take the drives from DOSDRIVES: C: is the host folder " + sandbox_.path("c") +
                ", D: is the host folder " + sandbox_.path("d") + "\n" + kOpening +
                "Would make the directory " + with_host("c:\\vtr", "folder", "c/VTR") + "\n" +
                regional + would_copy("fixbuild.exe") + kZamQuestion + kZamDirQuestion +
                would_copy("vtr.drv") + would_copy("zam.vtr") + "Would add line 2 to " + zam +
                ": driver=c:\\vtr\\vtr.drv\n" + "Would write " +
                with_host("c:\\zam\\vtr.pth", "file", "c/zam/VTR.PTH") + " holding c:\\vtr\n" +
                kFsQuestion + "\nEnter the drive\\path where FS is installed\n" +
                would_copy("fsvtr.drv") + would_copy("fs.vtr") + "Would add line 3 to " + fs +
                ": c:\\vtr\\fsvtr.drv\n" + "Would write " +
                with_host("c:\\fs\\vtr.pth", "file", "c/fs/VTR.PTH") + " holding c:\\vtr\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree(), before);
}

TEST_F(SampleDiskInstallTest, AnInstallationCopiesEveryFileByteForByteAndHooksUpBoth) {
  const Tree disk_before = sandbox_.tree(disk_);
  auto result = run(answers_);
  EXPECT_EQ(result.out, base_transcript() + kZamCopies + kFsCopies);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  Tree expected = {{"VTR/", ""},
                   {"zam/", ""},
                   {"zam/config.zam", "sound=sb\r\ndriver=c:\\vtr\\vtr.drv\r\n"},
                   {"zam/VTR.PTH", "c:\\vtr"},
                   {"fs/", ""},
                   {"fs/fs3.exe", "FS3"},
                   {"fs/config.fs3", "[config]\r\nscenery=on\r\nc:\\vtr\\fsvtr.drv\r\n"},
                   {"fs/VTR.PTH", "c:\\vtr"}};
  for (const auto& file : sample_disk()) expected["VTR/" + dos_name(file.first)] = file.second;
  EXPECT_EQ(sandbox_.tree("c"), expected);
  EXPECT_EQ(sandbox_.tree(disk_), disk_before);
}

}  // namespace
}  // namespace install_test
