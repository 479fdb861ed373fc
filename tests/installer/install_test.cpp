// End-to-end tests of the base installation: the title, the install
// directory, the fourteen regional files and the generator.
#include <unistd.h>

#include <map>
#include <ostream>
#include <string>

#include "tests/installer/install_fixture.h"

namespace install_test {
namespace {

// `files` placed in folder `dir` (one or two levels) of a tree, as
// Sandbox::tree() lists it.
std::map<std::string, std::string> in_folder(const std::string& dir,
                                             const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> tree{{dir + "/", ""}};
  std::string::size_type slash = dir.find('/');
  if (slash != std::string::npos) tree[dir.substr(0, slash + 1)] = "";
  for (const auto& file : files) tree[dir + "/" + file.first] = file.second;
  return tree;
}

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = kKiB * 1024;

using BaseInstallTest = InstallTest;

TEST_F(BaseInstallTest, EnterAtTheFirstQuestionInstallsToCVtr) {
  write_disk();
  auto disk_before = sandbox_.tree(disk_);
  auto result = run("\n\n\n");
  EXPECT_EQ(result.out, base_transcript() + kFsQuestion);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree("c"), in_folder("VTR", installed_files()));
  EXPECT_EQ(sandbox_.tree(disk_), disk_before);
}

TEST_F(BaseInstallTest, AnExistingInstallDirectoryIsReusedAndEveryFileCopiedAgain) {
  write_disk();
  sandbox_.write_file("c/vtr/area01.vtr", "an older and longer copy of the region\r\n");
  sandbox_.write_file("c/vtr/MINE.VTR", "the user's own database");
  auto result = run("\n");
  EXPECT_EQ(result.out, base_transcript() + kFsQuestion);
  EXPECT_EQ(result.status, 0);
  // The folder and the older copy keep their names; new copies get DOS names.
  auto expected = in_folder("vtr", installed_files());
  expected.erase("vtr/AREA01.VTR");
  expected["vtr/area01.vtr"] = installed_files()["AREA01.VTR"];
  expected["vtr/MINE.VTR"] = "the user's own database";
  EXPECT_EQ(sandbox_.tree("c"), expected);
}

// Each run answers the first question with `answer`, in a sandbox where
// `existing` (if any) was made first; the files must land in `folder`.
struct TypedDirectory {
  const char* name;
  const char* answer;
  const char* existing;
  const char* drive;
  const char* folder;
};

// Printed by name: a trailing backslash in a test's description would
// confuse CTest's listing.
std::ostream& operator<<(std::ostream& out, const TypedDirectory& c) { return out << c.name; }

class TypedDirectoryTest : public InstallTest,
                           public ::testing::WithParamInterface<TypedDirectory> {};

// The directory is held as typed; the layer finds an existing folder whatever
// its case, makes a new one under its DOS name, and a trailing backslash
// only doubles the separator in the composed paths.
TEST_P(TypedDirectoryTest, InstallsIntoTheFolderTyped) {
  const TypedDirectory& c = GetParam();
  write_disk();
  if (*c.existing) sandbox_.make_dir(c.existing);
  auto result = run(std::string(c.answer) + "\n");
  EXPECT_EQ(result.out, base_transcript() + kFsQuestion);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree(c.drive), in_folder(c.folder, installed_files()));
}

INSTANTIATE_TEST_SUITE_P(Answers, TypedDirectoryTest,
                         ::testing::Values(TypedDirectory{"Capitals", "C:\\VTR", "", "c", "VTR"},
                                           TypedDirectory{"CapitalsOverAnExistingFolder", "C:\\VTR",
                                                          "c/Vtr", "c", "Vtr"},
                                           TypedDirectory{"TrailingBackslash", "c:\\vtr\\", "", "c",
                                                          "VTR"},
                                           TypedDirectory{"TwoLevelsOnDriveD", "D:\\GAMES\\Nav",
                                                          "d/games", "d", "games/NAV"}),
                         case_name<TypedDirectory>);

TEST_F(BaseInstallTest, AMissingParentDirectoryStopsTheRunBeforeAnyCopy) {
  write_disk();
  auto result = run("d:\\games\\nav\n");
  EXPECT_EQ(result.out, kOpening + "Unable to make the directory d:\\games\\nav\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree("d"), (std::map<std::string, std::string>{}));
}

TEST_F(BaseInstallTest, AnUnmappedDriveIsAMissingParent) {
  write_disk();
  auto result = run("e:\\vtr\n");
  EXPECT_EQ(result.out, kOpening + "Unable to make the directory e:\\vtr\n");
  EXPECT_NE(result.err.find("drive E: is not mapped"), std::string::npos) << result.err;
  EXPECT_EQ(result.status, 1);
}

TEST_F(BaseInstallTest, AMissingRegionalFileStopsTheRunAndKeepsTheCopiesBeforeIt) {
  write_disk();
  unlink(sandbox_.path(disk_ + "/area06.vtr").c_str());
  auto result = run("\n");
  EXPECT_EQ(result.out, kOpening + installing_regional(6) + "Unable to open area06.vtr\n");
  EXPECT_EQ(result.status, 1);
  std::map<std::string, std::string> copied;
  for (int row = 1; row <= 5; ++row)
    copied[dos_name(regional_name(row))] = installed_files()[dos_name(regional_name(row))];
  EXPECT_EQ(sandbox_.tree("c"), in_folder("VTR", copied));
}

TEST_F(BaseInstallTest, TheGeneratorOnNeitherDiskIsAskedForOnceThenReported) {
  write_disk(/*with_generator=*/false);
  auto result = run("\n\nn\n");
  EXPECT_EQ(result.out, kOpening + installing_regional() + kDisk2 +
                            "Installing: fixbuild.exe\nUnable to open fixbuild.exe\n");
  EXPECT_EQ(result.status, 1);
  auto expected = installed_files();
  expected.erase("FIXBUILD.EXE");
  EXPECT_EQ(sandbox_.tree("c"), in_folder("VTR", expected));
}

// The end of the input lasts: every later answer is empty, so the default
// directory is taken, the disk-2 wait passes and both questions count as no.
// A Ctrl-Z ends the input as the end of a redirected file does.
struct EndOfInput {
  const char* name;
  const char* input;
  bool with_generator;
  const char* after_copies;  // what follows the regional files' lines
  int status;
};

std::ostream& operator<<(std::ostream& out, const EndOfInput& c) { return out << c.name; }

class EndOfInputTest : public InstallTest, public ::testing::WithParamInterface<EndOfInput> {};

TEST_P(EndOfInputTest, AnswersEveryLaterQuestionEmpty) {
  const EndOfInput& c = GetParam();
  write_disk(c.with_generator);
  auto result = run(c.input);
  EXPECT_EQ(result.out, kOpening + installing_regional() + c.after_copies);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(sandbox_.read_file("c/VTR/AREA14.VTR"), installed_files()["AREA14.VTR"]);
  EXPECT_FALSE(sandbox_.exists("d/nav"));
}

const char kGeneratorThenQuestions[] =
    "Installing: fixbuild.exe\n"
    "\nDo you have Tesmara's ZAM? "
    "\nDo you have Microsoft Flight Simulator? ";

INSTANTIATE_TEST_SUITE_P(
    Inputs, EndOfInputTest,
    ::testing::Values(EndOfInput{"AtTheFirstQuestion", "", true, kGeneratorThenQuestions, 0},
                      EndOfInput{"InTheFirstAnswer", "c:\\vtr", true, kGeneratorThenQuestions, 0},
                      EndOfInput{"AtTheDisk2Wait", "\r\n", false,
                                 "\nPut disk 2 in the drive and press enter when ready"
                                 "Installing: fixbuild.exe\nUnable to open fixbuild.exe\n",
                                 1},
                      EndOfInput{"CtrlZAtTheZamQuestion",
                                 "\n\x1a"
                                 "y\nd:\\nav\n",
                                 true, kGeneratorThenQuestions, 0}),
    case_name<EndOfInput>);

// Sizes around the copy's blocks, and DOS bytes that a text copy would
// change: CR LF, a bare CR, NUL and Ctrl-Z.
TEST_F(BaseInstallTest, EveryFileIsCopiedByteForByte) {
  write_disk();
  auto pattern = [](std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    return bytes;
  };
  std::map<std::string, std::string> disk = disk_files();
  disk["area01.vtr"] = "";
  const char dos_bytes[] = "line\r\nbare\rcr\0nul\x1a\r\n\x1a";
  disk["area02.vtr"] = std::string(dos_bytes, sizeof dos_bytes - 1);
  disk["area03.vtr"] = pattern(kKiB * 64 - 1);
  disk["area04.vtr"] = pattern(kKiB * 64);
  disk["area05.vtr"] = pattern(kMiB);
  disk["area06.vtr"] = pattern(kMiB + 1);
  disk["area07.vtr"] = pattern(kMiB * 3 + 4097);
  for (const auto& file : disk) sandbox_.write_file(disk_ + "/" + file.first, file.second);
  auto result = run("\n");
  EXPECT_EQ(result.out, base_transcript() + kFsQuestion);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(sandbox_.tree("c") == in_folder("VTR", under_dos_names(disk)))
      << "the copies differ from the disk";
}

TEST_F(BaseInstallTest, AnUpperCaseDiskIsInstalledUnderTheNamesItWasAskedFor) {
  for (const auto& file : installed_files()) {
    std::string upper = file.first;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    sandbox_.write_file(disk_ + "/" + upper, file.second);
  }
  auto result = run("\n");
  EXPECT_EQ(result.out, base_transcript() + kFsQuestion);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree("c"), in_folder("VTR", installed_files()));
}

// Installing into the disk's own folder, however it is typed, must leave the
// disk as it was: each file is announced and skipped.
TEST_F(BaseInstallTest, InstallingIntoTheDisksOwnFolderLeavesEveryFileWhole) {
  disk_ = "d/disk";
  write_disk();
  auto disk_before = sandbox_.tree(disk_);
  for (const char* answer : {"D:\\DISK", "d:\\disk\\", ".", "\\Disk\\..\\disk"}) {
    SCOPED_TRACE(answer);
    auto result = run(std::string(answer) + "\n");
    EXPECT_EQ(result.out, base_transcript() + kFsQuestion);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sandbox_.tree(disk_), disk_before);
  }
}

// Text that would not fit the DOS program's 80-character buffers is refused
// before it is used, never cut into another path.
TEST_F(BaseInstallTest, TooLongAnswersAndDirectoriesAreRefusedBeforeAnythingIsMade) {
  write_disk(/*with_generator=*/false);
  const std::string longest_dir = "c:\\" + std::string(76 - 13, 'd');  // 66 + 13 = 79
  struct Case {
    std::string input;
    std::string transcript;
  };
  const Case cases[] = {
      {"c:\\" + std::string(77, 'v') + "\n",
       kOpening + "That answer is longer than 79 characters\n"},
      {longest_dir + "x\n",
       kOpening + "The path " + longest_dir + "x\\fixbuild.exe is longer than 79 characters\n"},
      {"\n" + std::string(80, ' ') + "\n",
       kOpening + installing_regional() + kDisk2 + "That answer is longer than 79 characters\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto result = run(c.input);
    EXPECT_EQ(result.out, c.transcript);
    EXPECT_EQ(result.status, 1);
  }
  EXPECT_EQ(sandbox_.tree("c"), in_folder("VTR", [&] {
              auto files = installed_files();
              files.erase("FIXBUILD.EXE");
              return files;
            }()));

  // The longest directory that fits is used whole.
  write_disk();
  auto result = run(longest_dir + "\n");
  EXPECT_EQ(result.out, base_transcript() + kFsQuestion);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree("c/DDDDDDDD").size(), 15u);
}

}  // namespace
}  // namespace install_test
