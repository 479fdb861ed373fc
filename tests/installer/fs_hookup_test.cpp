// End-to-end tests of the Flight Simulator hookup: the question, the version
// probe, the two copied files, the edit of config.fs3 or config.fs4, the
// removal of the older locator's files and the path pointer vtr.pth.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/installer/install_fixture.h"
#include "tests/support/legacy_files.h"
#include "tests/support/numbered_lines.h"

namespace install_test {
namespace {

// Printed straight after a yes to kFsQuestion. An answer other than yes must leave it out of the
// output.
const std::string kFsDirQuestion = "\nEnter the drive\\path where FS is installed\n";
// Holds a NUL, a line end and a Ctrl-Z on purpose: a copy that stopped at the NUL, or treated the
// file as DOS text, would come out shorter or changed and fail the tree comparison. Its length
// must be taken with sizeof less 1, which gives 13 bytes; building a std::string from the bare
// array would stop after the 9 letters of "FS driver".
const char kFsDriver[] = "FS driver\0\r\n\x1a";
const char kFsDatabase[] = "FS database\r\n";
// The line for the default install directory. A test that installs elsewhere must spell out its
// own, since the line carries the directory as it was answered.
const char kDriverLine[] = "c:\\vtr\\fsvtr.drv\r\n";

using test_support::kLegacyFiles;
using test_support::numbered_lines;

// Answers: the default install directory, no ZAM, the simulator in c:\fs.
const char kFsOnly[] = "\nn\ny\nc:\\fs\n";

// The transcript of a run that says no to ZAM and yes to the simulator, up to
// the copies of its two files.
std::string fs_copies_transcript() {
  // base_transcript() already ends with the ZAM question, so the simulator's question follows it
  // directly. Tests compare the whole standard output with this text, which means that the edit of
  // the configuration, the removal of the old files and the writing of vtr.pth must print nothing
  // there.
  return base_transcript() + kFsQuestion + kFsDirQuestion +
         "Installing: fsvtr.drv\nInstalling: fs.vtr\n";
}

// Lays out a simulator folder and builds the tree that a run must leave. write_fs3() and
// fs3_tree() describe the same files and must change together: the tests compare whole trees, so a
// file known to one of them alone fails every test that uses both.
class FsHookupTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    write_disk();
    // The explicit length carries the bytes behind the NUL to the disk; install_tree() builds its
    // expected copy the same way.
    sandbox_.write_file(disk_ + "/fsvtr.drv", std::string(kFsDriver, sizeof kFsDriver - 1));
    sandbox_.write_file(disk_ + "/fs.vtr", kFsDatabase);
  }

  // A version 3 simulator in c/fs with `config` as config.fs3, the older
  // locator's files, area10.fld and a file of its own.
  void write_fs3(const std::string& config) {
    // This file makes the run choose config.fs3; without it the run edits config.fs4.
    sandbox_.write_file("c/fs/fs3.exe", "FS3");
    sandbox_.write_file("c/fs/config.fs3", config);
    // Each file holds its own name, so that one left with the wrong contents shows up in the
    // comparison.
    for (const char* name : kLegacyFiles) sandbox_.write_file(std::string("c/fs/") + name, name);
    // Named like the locator's area files but not one of them: it must outlive their removal.
    sandbox_.write_file("c/fs/area10.fld", "area 10");
    sandbox_.write_file("c/fs/scenery.dat", "scenery");
  }

  // The tree of c/fs that write_fs3() made, with config.fs3 holding
  // `config`, the legacy files unless `removed`, and vtr.pth when given.
  static std::map<std::string, std::string> fs3_tree(const std::string& config, bool removed,
                                                     const char* pointer = nullptr) {
    std::map<std::string, std::string> tree{{"fs3.exe", "FS3"},
                                            {"config.fs3", config},
                                            {"area10.fld", "area 10"},
                                            {"scenery.dat", "scenery"}};
    // The old files go or stay as a group, so one flag covers them all.
    if (!removed) {
      for (const char* name : kLegacyFiles) tree[name] = name;
    }
    // A file that the installer creates gets an upper-case name, while files found there keep
    // theirs. The pointer is the bare directory with no line end behind it.
    if (pointer != nullptr) tree["VTR.PTH"] = pointer;
    return tree;
  }

  // The install directory's tree after a base installation and the
  // simulator's two files.
  std::map<std::string, std::string> install_tree() const {
    // A tree lists a folder under its name with a slash at the end and with empty contents.
    std::map<std::string, std::string> tree{{"VTR/", ""}};
    for (const auto& file : installed_files()) tree["VTR/" + file.first] = file.second;
    tree["VTR/FSVTR.DRV"] = std::string(kFsDriver, sizeof kFsDriver - 1);
    tree["VTR/FS.VTR"] = kFsDatabase;
    return tree;
  }

  // `tree` with the files of `fs` in its folder fs/.
  static std::map<std::string, std::string> with_fs(std::map<std::string, std::string> tree,
                                                    const std::map<std::string, std::string>& fs) {
    // `tree` is taken by value, so the caller's map stays as it was.
    tree["fs/"] = "";
    for (const auto& file : fs) tree["fs/" + file.first] = file.second;
    return tree;
  }
};

// The answer must be y and nothing else on the line: a space in front or the word "no" counts as a
// no. The folder's line is supplied all the same, to show that it is not asked for. The runs share
// one sandbox, so the later ones install over the first one's files.
TEST_F(FsHookupTest, AnythingButYesEndsTheRunWithNothingCopied) {
  write_fs3("locator.drv\r\n");
  for (const char* answer : {"n", "", " y", "no"}) {
    SCOPED_TRACE(answer);
    auto result = run("\nn\n" + std::string(answer) + "\nc:\\fs\n");
    EXPECT_EQ(result.out, base_transcript() + kFsQuestion);
    EXPECT_EQ(result.status, 0);
    // The locator line is still there, the old files too, and no vtr.pth has been written.
    EXPECT_EQ(sandbox_.tree("c/fs"), fs3_tree("locator.drv\r\n", false));
    EXPECT_FALSE(sandbox_.exists("c/VTR/FSVTR.DRV"));
  }
}

// config.fs3 as found, and as the hookup must leave it.
struct ConfigCase {
  const char* name;
  std::string before;
  // The whole file, byte for byte. A last line without a line end gets one before the driver line
  // is added, and a Ctrl-Z that is the very last byte is dropped: "scenery=on\r\n\x1a" becomes the
  // scenery line followed by the driver line.
  std::string after;
  // True exactly where the edit takes a locator line out. A locator line that is not recognised
  // leaves the old files in place as well.
  bool removes_legacy_files;
};

// Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ConfigCase& c) { return out << c.name; }

class FsConfigTest : public FsHookupTest, public ::testing::WithParamInterface<ConfigCase> {};

// Compares all of drive C:, so that a temporary file left behind or a change to an unrelated file
// fails too.
TEST_P(FsConfigTest, EditsTheConfigurationAndRemovesTheLegacyFilesWithTheLocatorLine) {
  const ConfigCase& c = GetParam();
  write_fs3(c.before);
  auto result = run(kFsOnly);
  EXPECT_EQ(result.out, fs_copies_transcript());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree("c"),
            with_fs(install_tree(), fs3_tree(c.after, c.removes_legacy_files, "c:\\vtr")));
}

// 100 characters do not fit in one row of 79, so such a line takes two rows of the table, 79 and
// 21 characters. In LongLinesFillTheTable the rows before the locator line number 10 + 2 + 7 + 2 =
// 21. The locator line is therefore missed, though it is only the twentieth line of the file.
const std::string kLong(100, 'x');

INSTANTIATE_TEST_SUITE_P(
    Configs, FsConfigTest,
    ::testing::Values(
        ConfigCase{"NoLocatorLine", "scenery=on\r\nsound=off\r\n",
                   std::string("scenery=on\r\nsound=off\r\n") + kDriverLine, false},
        ConfigCase{"Empty", "", kDriverLine, false},
        ConfigCase{"LowerCaseLocatorLine", "scenery=on\r\nlocator.drv\r\nsound=off\r\n",
                   std::string("scenery=on\r\nsound=off\r\n") + kDriverLine, true},
        ConfigCase{"UpperCaseLocatorLine", "LOCATOR.DRV\r\nscenery=on\r\nsound=off\r\n",
                   std::string("scenery=on\r\nsound=off\r\n") + kDriverLine, true},
        ConfigCase{"MixedCaseLocatorLineLast", "scenery=on\r\nsound=off\r\nLocator.Drv\r\n",
                   std::string("scenery=on\r\nsound=off\r\n") + kDriverLine, true},
        ConfigCase{"TwoLocatorLinesOnlyTheLaterGoes",
                   "locator.drv first\r\nscenery=on\r\nLOCATOR.DRV second\r\nsound=off\r\n",
                   std::string("locator.drv first\r\nscenery=on\r\nsound=off\r\n") + kDriverLine,
                   true},
        ConfigCase{"ElevenCharactersMatchASpaceInFrontDoesNot",
                   "scenery=on\r\nlocator.drv.old\r\n locator.drv\r\n",
                   std::string("scenery=on\r\n locator.drv\r\n") + kDriverLine, true},
        ConfigCase{"OnlyASpacedLocatorLine", " locator.drv\r\n",
                   std::string(" locator.drv\r\n") + kDriverLine, false},
        ConfigCase{"LastLineWithoutLineEnd", "scenery=on\r\nsound=off",
                   std::string("scenery=on\r\nsound=off\r\n") + kDriverLine, false},
        ConfigCase{"RemovedLastLineWithoutLineEnd", "scenery=on\r\nlocator.drv",
                   std::string("scenery=on\r\n") + kDriverLine, true},
        ConfigCase{"LastLineWithoutLineEndAfterTheRemovedOne", "locator.drv\r\nsound=off",
                   std::string("sound=off\r\n") + kDriverLine, true},
        ConfigCase{"TrailingCtrlZ", "scenery=on\r\n\x1a",
                   std::string("scenery=on\r\n") + kDriverLine, false},
        ConfigCase{"TrailingCtrlZWithLocatorLine", "scenery=on\r\nlocator.drv\r\n\x1a",
                   std::string("scenery=on\r\n") + kDriverLine, true},
        ConfigCase{"CtrlZBeforeTheLastByte", "scenery=on\r\n\x1ajunk\r\n",
                   std::string("scenery=on\r\n\x1ajunk\r\n") + kDriverLine, false},
        ConfigCase{"LocatorLineBehindACtrlZIsNotSeen", "scenery=on\r\n\x1alocator.drv\r\n",
                   std::string("scenery=on\r\n\x1alocator.drv\r\n") + kDriverLine, false},
        // The driver line must stay in front of the Ctrl-Z, where the
        // simulator still reads it.
        ConfigCase{"WhatFollowsACtrlZIsKeptBehindTheDriverLineInARewrite",
                   "locator.drv\r\nscenery=on\r\n\x1ajunk",
                   std::string("scenery=on\r\n") + kDriverLine + "\x1ajunk", true},
        ConfigCase{"MoreThanTwentyLinesWithTheLocatorLineAmongThem",
                   numbered_lines(1, 6) + "locator.drv\r\n" + numbered_lines(8, 40),
                   numbered_lines(1, 6) + numbered_lines(8, 40) + kDriverLine, true},
        ConfigCase{"LocatorLinePastTheTwentiethLine", numbered_lines(1, 20) + "locator.drv\r\n",
                   numbered_lines(1, 20) + "locator.drv\r\n" + kDriverLine, false},
        ConfigCase{"LinesLongerThan79CharactersStayWhole",
                   kLong + "\r\nlocator.drv\r\n" + kLong + "\r\n" + kLong,
                   kLong + "\r\n" + kLong + "\r\n" + kLong + "\r\n" + kDriverLine, true},
        ConfigCase{"LongLinesFillTheTable",
                   numbered_lines(1, 10) + kLong + "\r\n" + numbered_lines(12, 18) + kLong +
                       "\r\nlocator.drv\r\n",
                   numbered_lines(1, 10) + kLong + "\r\n" + numbered_lines(12, 18) + kLong +
                       "\r\nlocator.drv\r\n" + kDriverLine,
                   false},
        ConfigCase{"AContinuationIsNoLineStart", std::string(79, 'x') + "locator.drv\r\n",
                   std::string(79, 'x') + "locator.drv\r\n" + kDriverLine, false}),
    case_name<ConfigCase>);

// The program file decides the version, not the configuration files: config.fs3 is present with a
// locator line and must stay untouched. The old files are absent here, and having none to remove
// is no failure.
TEST_F(FsHookupTest, WithoutFs3ExeTheConfigurationIsConfigFs4) {
  sandbox_.write_file("c/fs/config.fs3", "locator.drv\r\n");
  sandbox_.write_file("c/fs/config.fs4", "scenery=on\r\nlocator.drv\r\n");
  auto result = run(kFsOnly);
  EXPECT_EQ(result.out, fs_copies_transcript());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree("c/fs"), (std::map<std::string, std::string>{
                                       {"config.fs3", "locator.drv\r\n"},
                                       {"config.fs4", std::string("scenery=on\r\n") + kDriverLine},
                                       {"VTR.PTH", "c:\\vtr"}}));
}

TEST_F(FsHookupTest, NamesMatchInAnyCaseAndKeepTheirCase) {
  sandbox_.write_file("c/FS/FS3.EXE", "FS3");
  sandbox_.write_file("c/FS/CONFIG.FS3", "LOCATOR.DRV\r\nscenery=on\r\n");
  sandbox_.write_file("c/FS/LOCATOR.DRV", "old");
  sandbox_.write_file("c/FS/Area01.Fld", "old");
  sandbox_.write_file("c/FS/AREA10.FLD", "old");
  auto result = run("d:\\nav\nn\ny\nc:\\fs\n");
  EXPECT_EQ(result.out, fs_copies_transcript());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.tree("c/FS"), (std::map<std::string, std::string>{
                                       {"FS3.EXE", "FS3"},
                                       {"CONFIG.FS3", "scenery=on\r\nd:\\nav\\fsvtr.drv\r\n"},
                                       {"AREA10.FLD", "old"},
                                       {"VTR.PTH", "d:\\nav"}}));
}

// The new file's name is in upper case, like that of any file the installer creates.
TEST_F(FsHookupTest, AMissingConfigurationIsCreatedWithTheDriverLineAlone) {
  struct Case {
    bool fs3;
    const char* config;
  } cases[] = {{true, "CONFIG.FS3"}, {false, "CONFIG.FS4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    sandbox_.make_dir("c/fs");
    if (c.fs3) sandbox_.write_file("c/fs/fs3.exe", "FS3");
    auto result = run(kFsOnly);
    EXPECT_EQ(result.out, fs_copies_transcript());
    EXPECT_EQ(result.status, 0);
    std::map<std::string, std::string> expected{{c.config, kDriverLine}, {"VTR.PTH", "c:\\vtr"}};
    if (c.fs3) expected["fs3.exe"] = "FS3";
    EXPECT_EQ(sandbox_.tree("c/fs"), expected);
    // Both cases use the same folder. The configuration, the pointer and fs3.exe must go before
    // the next round, or the second case would be taken for version 3 and its tree would not
    // match. Where there is no fs3.exe the unlink fails without harm.
    unlink(sandbox_.path(std::string("c/fs/") + c.config).c_str());
    unlink(sandbox_.path("c/fs/VTR.PTH").c_str());
    unlink(sandbox_.path("c/fs/fs3.exe").c_str());
  }
}

// The edit appends without replacing: an existing driver line is reported on standard error and
// kept.
TEST_F(FsHookupTest, ASecondRunAppendsASecondDriverLine) {
  write_fs3("scenery=on\r\nlocator.drv\r\n");
  auto first = run(kFsOnly);
  EXPECT_EQ(first.err, locator_kept_note(true));
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), std::string("scenery=on\r\n") + kDriverLine);
  // The legacy files come back with some other program; the second run
  // finds no locator line and leaves them.
  for (const char* name : kLegacyFiles) sandbox_.write_file(std::string("c/fs/") + name, name);
  auto second = run(kFsOnly);
  EXPECT_EQ(second.out, fs_copies_transcript());
  EXPECT_EQ(second.err, INSTALL_PROGRAM_NAME
            ": c:\\fs\\config.fs3 already had a driver line for c:\\vtr (line 2: "
            "c:\\vtr\\fsvtr.drv), so it now has two; --uninstall of c:\\vtr takes both out\n");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(sandbox_.tree("c/fs"),
            fs3_tree(std::string("scenery=on\r\n") + kDriverLine + kDriverLine, false, "c:\\vtr"));
}

// The earlier line is named by its number in the file as the run leaves it,
// where the locator's line above it is gone.
TEST_F(FsHookupTest, ASecondLineIsToldByItsNumberAfterTheLocatorLineWent) {
  const std::string config = "LOCATOR.DRV\r\nC:\\VTR\\fsvtr.drv\r\nscenery=on\r\n";
  write_fs3(config);
  const std::string told =
      INSTALL_PROGRAM_NAME
      ": c:\\fs\\config.fs3 already had a driver line for c:\\vtr (line 1: "
      "C:\\VTR\\fsvtr.drv), so it now has two; --uninstall of c:\\vtr takes both out\n" +
      locator_kept_note(true);
  // The dry run goes first because it leaves the file alone; after the real run the configuration
  // would already hold two driver lines. It must give the number that the line would have after
  // the edit.
  auto dry = run(kFsOnly, {kDryRun});
  EXPECT_EQ(dry.err, told);
  auto result = run(kFsOnly);
  EXPECT_EQ(result.out, fs_copies_transcript());
  EXPECT_EQ(result.err, told);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      sandbox_.tree("c/fs"),
      fs3_tree(std::string("C:\\VTR\\fsvtr.drv\r\nscenery=on\r\n") + kDriverLine, true, "c:\\vtr"));
}

// Both hookups share one install directory, but each simulator gets its own vtr.pth. ZAM's line
// has driver= in front of the path, the flight simulator's is the path alone.
TEST_F(FsHookupTest, AFullRunWithBothSimulatorsLeavesExactlyTheExpectedTrees) {
  sandbox_.write_file(disk_ + "/vtr.drv", "ZAM driver");
  sandbox_.write_file(disk_ + "/zam.vtr", "ZAM database");
  sandbox_.write_file("c/zam/config.zam", "sound=on\r\n");
  write_fs3("scenery=on\r\nlocator.drv\r\nsound=off\r\n");
  auto result = run("\ny\nc:\\zam\ny\nc:\\fs\n");
  // Written out in full because fs_copies_transcript() assumes a no to ZAM.
  EXPECT_EQ(result.out, base_transcript() + "\nEnter the drive\\path where ZAM is installed\n" +
                            "Installing: vtr.drv\nInstalling: zam.vtr\n" + kFsQuestion +
                            kFsDirQuestion + "Installing: fsvtr.drv\nInstalling: fs.vtr\n");
  EXPECT_EQ(result.status, 0);
  auto expected = install_tree();
  expected["VTR/VTR.DRV"] = "ZAM driver";
  expected["VTR/ZAM.VTR"] = "ZAM database";
  expected["zam/"] = "";
  expected["zam/config.zam"] = "sound=on\r\ndriver=c:\\vtr\\vtr.drv\r\n";
  expected["zam/VTR.PTH"] = "c:\\vtr";
  EXPECT_EQ(sandbox_.tree("c"),
            with_fs(expected, fs3_tree(std::string("scenery=on\r\nsound=off\r\n") + kDriverLine,
                                       true, "c:\\vtr")));
}

TEST_F(FsHookupTest, AConfigurationThatCannotBeOpenedOrCreatedStopsTheRun) {
  // A folder in the place of the file, and a simulator folder that is not
  // there: nothing is opened, nothing created.
  sandbox_.make_dir("c/fs/config.fs4");
  auto result = run(kFsOnly);
  // The two files are copied before the configuration is opened, so their lines come ahead of the
  // failure.
  EXPECT_EQ(result.out, fs_copies_transcript() + "Unable to open c:\\fs\\config.fs4\n");
  EXPECT_EQ(result.status, 1);
  // No VTR.PTH either: the run stops before it writes the pointer.
  EXPECT_EQ(sandbox_.tree("c/fs"), (std::map<std::string, std::string>{{"config.fs4/", ""}}));

  result = run("\nn\ny\nc:\\nofs\n");
  EXPECT_EQ(result.out, fs_copies_transcript() + "Unable to open c:\\nofs\\config.fs4\n");
  EXPECT_EQ(result.status, 1);
  // A folder that does not exist is not made for the user.
  EXPECT_FALSE(sandbox_.exists("c/nofs"));
}

TEST_F(FsHookupTest, AFolderTooLongForTheLegacyFilesIsRefusedBeforeAnythingIsDone) {
  // 68 characters: config.fs3 would fit, default.fld would not.
  const std::string dir = "c:\\" + std::string(65, 'f');
  // The folder c/fs is not the one answered; it is there to show that a refused run leaves it
  // alone.
  write_fs3("locator.drv\r\n");
  auto before = sandbox_.tree("c/fs");
  // The folder has 3 + 65 = 68 characters. With \config.fs3 (11) that makes 79, just within the
  // limit; with \default.fld (12) it makes 80. The check must therefore cover the names of the
  // files to be removed, and come before the copies, so that the run does not stop halfway.
  auto result = run("\nn\ny\n" + dir + "\n");
  EXPECT_EQ(result.out, base_transcript() + kFsQuestion + kFsDirQuestion + "The path " + dir +
                            "\\default.fld is longer than 79 characters\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(sandbox_.exists("c/VTR/FSVTR.DRV"));
  EXPECT_EQ(sandbox_.tree("c/fs"), before);
}

#ifndef _WIN32  // the data folder is XDG_DATA_HOME's on POSIX hosts alone
// A run whose record cannot be kept (its data folder is a plain file) goes
// on and says so once, and claims no copy of the locator that it could not
// keep.
TEST_F(FsHookupTest, ARecordThatCannotBeKeptIsToldOnceAndNoCopyIsClaimed) {
  // The locator line is needed here: it brings about the removal, and with it the point where a
  // copy would be claimed.
  write_fs3("scenery=on\r\nlocator.drv\r\n");
  // With a plain file in its place, no folder can be made beneath it for the record.
  sandbox_.write_file("data", "not a folder");
  InstallOptions options;
  options.env = {{"XDG_DATA_HOME", sandbox_.path("data")}};
  auto result = run(kFsOnly, options);
  EXPECT_EQ(result.out, fs_copies_transcript());
  // rfind() from position 0 can match at the start alone, so this checks how the message begins
  // and leaves open the folder and the reason that follow.
  EXPECT_EQ(result.err.rfind(
                INSTALL_PROGRAM_NAME ": the record of this installation cannot be kept in ", 0),
            0u)
      << result.err;
  // The first line end is also the last character, hence exactly one line. An empty text would
  // pass this check as well, as npos equals size() - 1 there, but the check above rules that out.
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "told once: " << result.err;
  EXPECT_EQ(result.err.find("a copy is kept"), std::string::npos) << result.err;
  EXPECT_EQ(result.status, 0);
  // The hookup itself is completed even though its record is not.
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), std::string("scenery=on\r\n") + kDriverLine);
  EXPECT_EQ(sandbox_.read_file("data"), "not a folder");
}
#endif

}  // namespace
}  // namespace install_test
