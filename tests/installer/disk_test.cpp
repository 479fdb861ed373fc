// End-to-end tests of --disk: the install disks read from a folder, from
// floppy images and from the drive a DOSBox configuration mounts them on,
// each held against the same installation from folders that hold the same
// files; and the refusals of images that are no FAT disk. The images are
// made with mkfs.fat and mcopy (dosfstools and mtools); without them those
// tests are skipped with a reason.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/installer/install_fixture.h"
#include "tests/support/find_program.h"
#include "tests/support/install_disk.h"

namespace install_test {
namespace {

using ::testing::HasSubstr;

// The answers of a whole installation with both hookups: the default
// install directory, Enter at the prompt for disk 2 where `swap`, and the
// simulators in c:\zam and c:\fs.
std::string answers(bool swap) {
  return std::string("\n") + (swap ? "\n" : "") + "y\nc:\\zam\ny\nc:\\fs\n";
}

class DiskInstallTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    sandbox_.make_dir(disk_);
    write_simulators();
  }

  // Skips the test unless the tools that make images are there.
  bool have_image_tools() {
    mkfs_ = test_support::find_program("mkfs.fat");
    mcopy_ = test_support::find_program("mcopy");
    return !mkfs_.empty() && !mcopy_.empty();
  }

  // The files of disk 1 (the regional files) and disk 2 (the generator and
  // the hookups' files) of a set of two.
  static std::map<std::string, std::string> first_disk() {
    std::map<std::string, std::string> files = test_support::base_disk_files();
    files.erase("fixbuild.exe");
    return files;
  }
  static std::map<std::string, std::string> second_disk() {
    std::map<std::string, std::string> files = hookup_files();
    files["fixbuild.exe"] = test_support::base_disk_files()["fixbuild.exe"];
    return files;
  }
  // Every file, for a set of one disk.
  static std::map<std::string, std::string> one_disk() {
    std::map<std::string, std::string> files = first_disk();
    files.merge(second_disk());
    return files;
  }

  // Writes `files` into the sandbox's folder `dir`.
  void write_folder(const std::string& dir, const std::map<std::string, std::string>& files) {
    sandbox_.make_dir(dir);
    for (const auto& file : files) sandbox_.write_file(dir + "/" + file.first, file.second);
  }

  // Makes the 1.44 MB floppy image `image` in the sandbox holding `files`,
  // with mkfs.fat and mcopy as a player's tools make one; its host path.
  std::string make_image(const std::string& image,
                         const std::map<std::string, std::string>& files) {
    std::string staging = image + ".files";
    write_folder(staging, files);
    std::string path = sandbox_.path(image);
    test_support::RunOptions quiet;
    quiet.cwd = sandbox_.path("");
    auto made = test_support::run_program(mkfs_, {"-C", path, "1440"}, quiet);
    EXPECT_EQ(made.status, 0) << made.err;
    std::vector<std::string> args = {"-i", path};
    for (const auto& file : files) args.push_back(sandbox_.path(staging + "/" + file.first));
    args.push_back("::/");
    auto copied = test_support::run_program(mcopy_, args, quiet);
    EXPECT_EQ(copied.status, 0) << copied.err;
    return path;
  }

  // The installation with `disks` (each a --disk), answered `input`.
  test_support::RunResult run_with(const std::vector<std::string>& disks, const std::string& input,
                                   InstallOptions options = {}) {
    for (const std::string& disk : disks) {
      options.extra_args.push_back("--disk");
      options.extra_args.push_back(disk);
    }
    return run(input, options);
  }

  // Runs the same installation from the folders `folders` (--disk each),
  // or from the current folder holding one_disk() when `folders` is empty,
  // into a fresh c/, and gives back its result and c/'s tree; c/ is put
  // back as it was after.
  struct Reference {
    test_support::RunResult result;
    std::map<std::string, std::string> tree;
  };
  // A run that ended as the reference did: its transcript, its error
  // stream, status 0 and the whole tree of drive C:.
  void expect_same_installation(const test_support::RunResult& result, const Reference& ref) {
    EXPECT_EQ(result.out, ref.result.out);
    EXPECT_EQ(result.err, ref.result.err);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sandbox_.tree("c"), ref.tree);
  }
  Reference reference(const std::vector<std::string>& folders, const std::string& input,
                      InstallOptions options = {}) {
    auto before = sandbox_.tree("c");
    Reference ref;
    if (folders.empty()) {
      write_folder(disk_, one_disk());
      ref.result = run(input, options);
      for (const auto& file : one_disk()) unlink(sandbox_.path(disk_ + "/" + file.first).c_str());
    } else {
      ref.result = run_with(folders, input, options);
    }
    ref.tree = sandbox_.tree("c");
    clear_c(before);
    return ref;
  }

  // Gives c/ back the tree `before` (only files were added or changed).
  void clear_c(const std::map<std::string, std::string>& before) {
    auto now = sandbox_.tree("c");
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
      if (before.count(it->first) != 0) continue;
      std::string path = sandbox_.path("c/" + it->first);
      if (it->first.back() == '/') {
        rmdir(path.c_str());
      } else {
        unlink(path.c_str());
      }
    }
    for (const auto& file : before) {
      if (file.first.back() != '/') sandbox_.write_file("c/" + file.first, file.second);
    }
  }

  std::string mkfs_;
  std::string mcopy_;
};

#define REQUIRE_IMAGE_TOOLS()                                                                \
  if (!have_image_tools())                                                                   \
  GTEST_SKIP() << "mkfs.fat or mcopy is not installed (apt-get install dosfstools mtools): " \
                  "no images to install from"

TEST_F(DiskInstallTest, AFolderGivenWithDiskInstallsAsTheCurrentFolderDoes) {
  write_folder("floppy", one_disk());
  Reference ref = reference({}, answers(false));
  auto result = run_with({sandbox_.path("floppy")}, answers(false));
  expect_same_installation(result, ref);
  EXPECT_EQ(sandbox_.tree("c/VTR").size(), one_disk().size());
}

TEST_F(DiskInstallTest, TwoImagesInstallAsTwoFoldersWithTheSwapAfterThePrompt) {
  REQUIRE_IMAGE_TOOLS();
  std::string disk1 = make_image("disk1.img", first_disk());
  std::string disk2 = make_image("disk2.img", second_disk());
  write_folder("one", first_disk());
  write_folder("two", second_disk());
  Reference ref = reference({sandbox_.path("one"), sandbox_.path("two")}, answers(true));
  ASSERT_EQ(ref.result.status, 0) << ref.result.err;
  EXPECT_THAT(ref.result.out, HasSubstr(kDisk2));

  std::string image_before = sandbox_.read_file("disk1.img");
  auto result = run_with({disk1, disk2}, answers(true));
  expect_same_installation(result, ref);
  EXPECT_EQ(sandbox_.read_file("disk1.img"), image_before);
}

TEST_F(DiskInstallTest, DriveAOfADosBox074ImgmountLineIsItsImage) {
  REQUIRE_IMAGE_TOOLS();
  std::string image = make_image("floppy.img", one_disk());
  sandbox_.write_file("dosbox.conf", "[autoexec]\nmount c \"" + sandbox_.path("c") +
                                         "\"\nmount d \"" + sandbox_.path("d") +
                                         "\"\nimgmount a \"" + image + "\" -t floppy\n");
  Reference ref = reference({}, answers(false));
  InstallOptions options;
  options.drives = sandbox_.path("dosbox.conf");
  auto result = run_with({"a:"}, answers(false), options);
  expect_same_installation(result, ref);
}

TEST_F(DiskInstallTest, DriveAOfADosBoxStagingListIsItsImagesInOrder) {
  REQUIRE_IMAGE_TOOLS();
  // The images named as DOS paths on D:, which DOSBox tries when they are
  // no host paths.
  make_image("d/disk1.img", first_disk());
  make_image("d/disk2.img", second_disk());
  sandbox_.write_file("dosbox-staging.conf",
                      "[autoexec]\nmount c \"" + sandbox_.path("c") + "\"\nmount d \"" +
                          sandbox_.path("d") +
                          "\"\nimgmount a d:\\disk1.img d:\\disk2.img -t floppy\n");
  write_folder("one", first_disk());
  write_folder("two", second_disk());
  Reference ref = reference({sandbox_.path("one"), sandbox_.path("two")}, answers(true));
  InstallOptions options;
  options.drives = sandbox_.path("dosbox-staging.conf");
  auto result = run_with({"a:"}, answers(true), options);
  expect_same_installation(result, ref);
}

TEST_F(DiskInstallTest, AStagingWildcardIsItsImagesInNaturalOrder) {
  REQUIRE_IMAGE_TOOLS();
  // By their bytes disk10.img would come first.
  make_image("floppies/disk9.img", first_disk());
  make_image("floppies/disk10.img", second_disk());
  sandbox_.write_file("dosbox-staging.conf", "[autoexec]\nmount c \"" + sandbox_.path("c") +
                                                 "\"\nimgmount a " + sandbox_.path("floppies") +
                                                 "/DISK*.img -t floppy\n");
  write_folder("one", first_disk());
  write_folder("two", second_disk());
  Reference ref = reference({sandbox_.path("one"), sandbox_.path("two")}, answers(true));
  InstallOptions options;
  options.drives = sandbox_.path("dosbox-staging.conf");
  auto result = run_with({"a:"}, answers(true), options);
  expect_same_installation(result, ref);
}

TEST_F(DiskInstallTest, ADosBox074ListIsRefusedAsDosBoxRefusesIt) {
  REQUIRE_IMAGE_TOOLS();
  std::string disk1 = make_image("disk1.img", first_disk());
  std::string disk2 = make_image("disk2.img", second_disk());
  sandbox_.write_file("dosbox.conf", "[autoexec]\nmount c \"" + sandbox_.path("c") +
                                         "\"\nimgmount a " + disk1 + " " + disk2 + " -t floppy\n");
  InstallOptions options;
  options.drives = sandbox_.path("dosbox.conf");
  auto before = sandbox_.tree("c");
  auto result = run_with({"a:"}, answers(true), options);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME ": drive A: is not mapped by " +
                            sandbox_.path("dosbox.conf") + ": C: is the host folder " +
                            sandbox_.path("c") + ": give --disk the disk's folder or image\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree("c"), before);
}

// An image that is no FAT disk stops the run at its first file, as a disk
// without the file does, with a reason that names the image.
struct RefusedImage {
  const char* name;
  // Makes the image from a good one's bytes.
  std::string (*make)(const std::string& good);
};

class RefusedImageTest : public DiskInstallTest,
                         public ::testing::WithParamInterface<RefusedImage> {};

TEST_P(RefusedImageTest, StopsTheRunBeforeTheFirstCopyNamingTheImage) {
  REQUIRE_IMAGE_TOOLS();
  make_image("good.img", one_disk());
  sandbox_.write_file("bad.img", GetParam().make(sandbox_.read_file("good.img")));
  std::string image = sandbox_.path("bad.img");
  // The same run from a folder without the disk's files.
  auto before = sandbox_.tree("c");
  auto ref = run(answers(false));
  auto ref_tree = sandbox_.tree("c");
  clear_c(before);

  auto result = run_with({image}, answers(false));
  EXPECT_EQ(result.out, ref.out);
  EXPECT_EQ(result.out, kOpening + "Installing: area01.vtr\nUnable to open area01.vtr\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree("c"), ref_tree);
  // The reason names the image; what stays is as without the image.
  std::string first_line = result.err.substr(0, result.err.find('\n') + 1);
  EXPECT_EQ(first_line.rfind(INSTALL_PROGRAM_NAME ": " + image + ": ", 0), 0u) << result.err;
  EXPECT_EQ(result.err.substr(first_line.size()), ref.err.substr(ref.err.find('\n') + 1));
}

INSTANTIATE_TEST_SUITE_P(Images, RefusedImageTest,
                         ::testing::Values(RefusedImage{"Garbage",
                                                        [](const std::string& good) {
                                                          return std::string(good.size(), '\x5a');
                                                        }},
                                           RefusedImage{"Truncated",
                                                        [](const std::string& good) {
                                                          return good.substr(0, good.size() / 2);
                                                        }}),
                         case_name<RefusedImage>);

TEST_F(DiskInstallTest, ADiskWithoutTheFileNamesTheImageAndWhatItHolds) {
  REQUIRE_IMAGE_TOOLS();
  std::string image = make_image("disk1.img", first_disk());
  auto result = run_with({image}, answers(true));
  EXPECT_EQ(result.out, kOpening + installing_regional() + kDisk2 +
                            "Installing: fixbuild.exe\nUnable to open fixbuild.exe\n");
  std::string held;
  for (int row = 1; row <= 14; ++row) held += (row == 1 ? "" : ", ") + dos_name(regional_name(row));
  EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
            INSTALL_PROGRAM_NAME ": " + image + " holds no fixbuild.exe; it holds " + held + "\n");
  EXPECT_EQ(result.status, 1);
  // A disk with no file at all says so.
  std::string empty = make_image("empty.img", {});
  result = run_with({empty}, answers(false));
  EXPECT_EQ(result.out, kOpening + "Installing: area01.vtr\nUnable to open area01.vtr\n");
  EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
            INSTALL_PROGRAM_NAME ": " + empty + " holds no area01.vtr: it holds no files\n");
}

TEST_F(DiskInstallTest, TheDryRunNamesTheImageAndTheFileOfEachCopy) {
  REQUIRE_IMAGE_TOOLS();
  std::string disk1 = make_image("disk1.img", first_disk());
  std::string disk2 = make_image("disk2.img", second_disk());
  auto before = sandbox_.tree("c");
  auto result = run_with({disk1, disk2}, answers(true), {kDryRun});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("Would copy area01.vtr (" + disk1 + ": AREA01.VTR) to "));
  EXPECT_THAT(result.out, HasSubstr("Would copy fixbuild.exe (" + disk2 + ": FIXBUILD.EXE) to "));
  EXPECT_THAT(result.out, HasSubstr("Would copy vtr.drv (" + disk2 + ": VTR.DRV) to "));
  EXPECT_EQ(sandbox_.tree("c"), before);
}

TEST_F(DiskInstallTest, AnInstallDirectoryOnTheImagesDriveIsRefused) {
  REQUIRE_IMAGE_TOOLS();
  std::string image = make_image("disk1.img", one_disk());
  std::string image_before = sandbox_.read_file("disk1.img");
  for (std::string answer : {"a:\\vtr", "vtr"}) {
    SCOPED_TRACE(answer);
    auto result = run_with({image}, answer + "\n");
    EXPECT_EQ(result.status, 1);
    std::string copy = answer + "\\area01.vtr";
    EXPECT_EQ(result.out, kOpening + "Installing: area01.vtr\nUnable to open " + copy + "\n");
    EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME ": " + copy + ": the host folder " + image +
                              " has no VTR; drive A: holds the disk image " + image +
                              ", where DOS programs can make no folder\n");
    EXPECT_EQ(sandbox_.read_file("disk1.img"), image_before);
  }
}

TEST_F(DiskInstallTest, TheUninstallTakesTheDisksToo) {
  REQUIRE_IMAGE_TOOLS();
  std::string image = make_image("disk1.img", one_disk());
  const std::string removal = "\ny\n\ny\n\n";
  auto before = sandbox_.tree("c");
  write_folder(disk_, one_disk());
  ASSERT_EQ(run(answers(false)).status, 0);
  auto ref = run(removal, {kUninstall});
  auto ref_tree = sandbox_.tree("c");
  for (const auto& file : one_disk()) unlink(sandbox_.path(disk_ + "/" + file.first).c_str());
  clear_c(before);

  ASSERT_EQ(run_with({image}, answers(false)).status, 0);
  auto removed = run_with({image}, removal, {kUninstall});
  EXPECT_EQ(removed.out, ref.out);
  EXPECT_EQ(removed.err, ref.err);
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(sandbox_.tree("c"), ref_tree);
}

TEST_F(DiskInstallTest, ADiskThatIsNotThereStopsTheRunBeforeItsFirstQuestion) {
  auto result = run_with({sandbox_.path("nowhere.img")}, answers(false));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME ": cannot find the disk " +
                            sandbox_.path("nowhere.img") + ": No such file or directory\n");
  EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace install_test
