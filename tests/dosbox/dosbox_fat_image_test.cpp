// DOSBox, a real DOS, mounts the floppy images that mkfs.fat made and mcopy
// filled, with imgmount as a player does, and shows in DIR the same files
// in the same order, with the same sizes, as FatImage lists of them: a long
// name under its short one, a deleted file and the volume label gone, a
// folder not among the files.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dos/fat_image.h"
#include "tests/dosbox/dosbox_run.h"
#include "tests/support/find_program.h"
#include "tests/support/sandbox.h"

namespace dosbox_test {
namespace {

class DosBoxFatImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dosbox_ = find_dosbox();
    if (dosbox_.empty()) {
      GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox): "
                      "the real DOS check does not run";
    }
    for (const char* tool : {"mkfs.fat", "mcopy", "mdel", "mmd"}) {
      tools_[tool] = test_support::find_program(tool);
      if (tools_[tool].empty()) {
        GTEST_SKIP() << tool << " is not installed (apt-get install dosfstools mtools): "
                     << "DOSBox is not held to the images it makes";
      }
    }
  }

  void run(const std::string& tool, const std::vector<std::string>& args) {
    test_support::RunOptions options;
    options.cwd = images_.root();
    // DMF's 21 sectors a track is no geometry mtools expects of a drive.
    options.env = {{"MTOOLS_SKIP_CHECK", "1"}};
    test_support::RunResult result = test_support::run_program(tools_[tool], args, options);
    ASSERT_EQ(result.status, 0) << tool << ": " << result.err;
  }

  // Image `name` of `kib` KiB with mkfs.fat's `options`, holding a label, a
  // long name, a fragmented file, a deleted entry and a folder.
  void make_image(const std::string& name, int kib, std::vector<std::string> options) {
    std::string image = images_.path(name);
    options.insert(options.begin(), {"-C", image, "-n", "PLAYER"});
    options.push_back(std::to_string(kib));
    run("mkfs.fat", options);
    images_.write_file("A.BIN", std::string(3000, 'a'));
    images_.write_file("B.BIN", std::string(1000, 'b'));
    images_.write_file("C.BIN", std::string(9000, 'c'));
    images_.write_file("longfilename.txt", "long\r\n");
    run("mcopy", {"-i", image, images_.path("A.BIN"), images_.path("B.BIN"), "::"});
    run("mdel", {"-i", image, "::A.BIN"});
    run("mcopy", {"-i", image, images_.path("C.BIN"), images_.path("longfilename.txt"), "::"});
    run("mcopy", {"-i", image, images_.path("B.BIN"), "::GONE.BIN"});
    run("mdel", {"-i", image, "::GONE.BIN"});
    run("mmd", {"-i", image, "::GAMES"});
  }

  std::string dosbox_;
  std::map<std::string, std::string> tools_;
  test_support::Sandbox images_;
  test_support::Sandbox scratch_;
};

TEST_F(DosBoxFatImageTest, ShowsTheFilesFatImageListsOfTheSameImages) {
  struct Floppy {
    char drive;
    const char* name;
    int kib;
    std::vector<std::string> options;
  };
  const Floppy floppies[] = {
      {'A', "disk1.img", 1440, {}},
      {'B', "disk2.img", 360, {}},
      {'D', "dmf.img", 1680, {"-f", "2", "-r", "16", "-s", "4", "-g", "2/21"}},
  };
  std::string autoexec;
  std::vector<std::string> commands;
  for (const Floppy& floppy : floppies) {
    make_image(floppy.name, floppy.kib, floppy.options);
    autoexec +=
        std::string("imgmount ") + floppy.drive + " " + images_.path(floppy.name) + " -t floppy\n";
    commands.push_back(std::string("dir /b ") + floppy.drive + ":\\");
    commands.push_back(std::string("dir ") + floppy.drive + ":\\");
  }
  if (HasFatalFailure()) return;
  std::vector<std::string> out =
      run_dosbox_configured(dosbox_, dosbox_configuration(autoexec), commands, scratch_);
  ASSERT_EQ(out.size(), commands.size());

  for (std::size_t i = 0; i < std::size(floppies); ++i) {
    SCOPED_TRACE(floppies[i].name);
    dos::FatImage image;
    std::string reason;
    ASSERT_TRUE(dos::FatImage::open(images_.read_file(floppies[i].name), &image, &reason))
        << reason;
    std::vector<std::string> ours;
    std::map<std::string, std::uint64_t> our_sizes;
    for (const dos::FatFile& file : image.files()) {
      ours.push_back(file.name);
      our_sizes[file.name] = file.size;
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"C.BIN", "B.BIN", "LONGFI~1.TXT"}));

    // DIR /B names folders too; DIR tells them apart.
    std::map<std::string, std::uint64_t> dos_sizes = dir_files(out[2 * i + 1]);
    std::vector<std::string> dos_files;
    for (const std::string& name : bare_names(out[2 * i])) {
      if (dos_sizes.count(name)) dos_files.push_back(name);
    }
    EXPECT_EQ(ours, dos_files) << out[2 * i];
    EXPECT_EQ(our_sizes, dos_sizes) << out[2 * i + 1];
    EXPECT_NE(out[2 * i].find("GAMES\r\n"), std::string::npos) << "the folder is on the disk";
  }
}

}  // namespace
}  // namespace dosbox_test
