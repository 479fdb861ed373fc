// End-to-end tests of fixbuild: the real program, run in C:\VTR of a fresh
// sandbox drive, with exact output, exact statuses and the exact bytes of
// every file it leaves.
#include "tests/support/fixbuild_run.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "format/fix_database_layout.h"
#include "tests/generator/vtrdump_check.h"
#include "tests/support/fix_database_bytes.h"
#include "tests/support/sandbox.h"
#include "tests/support/silent_fifo.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using test_support::fix_list_text;
using test_support::kFixbuildBanner;
using test_support::make_database;
using test_support::RunResult;
using test_support::TestFix;

// Fixes the program under test, so a caller gives only the sandbox. Tests that need other options
// or another program path call the test_support functions by their full name.
RunResult run_fixbuild(const test_support::Sandbox& sandbox) {
  return test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox);
}

// GoogleTest makes a new fixture for each test, so tests never share a drive. The cases looped
// over within one test do share it: files of one case are still there for the next unless the test
// rewrites or removes them.
class FixbuildTest : public ::testing::Test {
 protected:
  FixbuildTest() { sandbox_.make_dir("c/VTR"); }

  RunResult run() { return run_fixbuild(sandbox_); }

  // Runs fixbuild on `list` and returns the MINE.VTR it wrote, after checking
  // that it succeeded silently and left nothing else.
  std::string build(const std::string& list, const std::string& label) {
    sandbox_.write_file("c/VTR/MINE.IN", list);
    RunResult result = run();
    EXPECT_EQ(result.status, 0) << label;
    EXPECT_EQ(result.out, kFixbuildBanner) << label;
    EXPECT_EQ(result.err, "") << label;
    std::map<std::string, std::string> tree = sandbox_.tree("c/VTR");
    // Only the list and the database may be there, so a lock or temporary file left behind fails
    // the count.
    EXPECT_EQ(tree.size(), 2u) << label;
    EXPECT_EQ(tree["MINE.IN"], list) << label;
    expect_vtrdump_accepts(sandbox_, label);
    // If no MINE.VTR was written, operator[] gives an empty string, so callers that compare the
    // result fail there instead of crashing here.
    return tree["MINE.VTR"];
  }

  test_support::Sandbox sandbox_;
};

TEST_F(FixbuildTest, EmptyListGivesTheBareHeader) {
  // The zero runs are built by count because a plain literal would end at its first NUL. The sizes
  // add up to 21 + 13 + 4 + 2 + 2916 = 2956. The bytes 8C 0B at offset 36 are 0x0B8C,
  // little-endian for 2956: with no name entries, the offset stored there is the end of the header
  // itself. The last 2916 bytes are 27 x 27 index cells of 4 bytes, all zero here.
  std::string expected = std::string("VTR USER FIX DATABASE") + std::string(13, '\0') +
                         "\xff\xff\x8c\x0b" + std::string(2, '\0') + std::string(2916, '\0');
  ASSERT_EQ(expected.size(), 2956u);
  EXPECT_EQ(build("", "empty"), expected);
}

TEST_F(FixbuildTest, OneFixByteForByte) {
  std::string vtr = build("U    0001 0002 0003 0004 0005\r\nALPHA\r\n", "ALPHA");
  // The 11 bytes are the name entry: a length byte, a 4-byte offset and ALPHA with its NUL. The 10
  // bytes are the five words of the fix. This is an ASSERT because the substr calls below throw
  // when the file is too short.
  ASSERT_EQ(vtr.size(), 2956u + 11u + 10u);
  // 0x0B97 is 2967, or 2956 + 11: the words start right after the last name entry.
  EXPECT_EQ(vtr.substr(36, 4), std::string("\x97\x0b\x00\x00", 4));
  // The cells start at offset 40 and take 4 bytes each, so cell 39 is at 40 + 39 * 4 = 196. A is
  // row 1 and L is column 12, with '@' as 0, which gives 1 * 27 + 12 = 39. The cell holds 2956,
  // the offset of the first name entry.
  EXPECT_EQ(vtr.substr(196, 4), std::string("\x8c\x0b\x00\x00", 4));  // cell 39, (A, L)
  // The other 728 cells, on both sides of cell 39, must stay zero.
  EXPECT_EQ(vtr.substr(40, 156) + vtr.substr(200, 2756), std::string(2912, '\0'));
  // The length byte is 6 because it counts the NUL after ALPHA. The offset 2967 points at the
  // words of this fix. The literal is split before ALPHA because A is a hex digit and would
  // otherwise be read as part of the \x00 escape; the explicit 11 keeps the NULs inside the
  // string.
  EXPECT_EQ(vtr.substr(2956, 11), std::string("\x06\x97\x0b\x00\x00"
                                              "ALPHA\0",
                                              11));
  EXPECT_EQ(vtr.substr(2967), std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00", 10));
}

TEST_F(FixbuildTest, NamesAreSortedAndIndexedByTheirFirstTwoLetters) {
  struct Case {
    const char* label;
    std::vector<std::string> names;  // in input order
    // The number beside each name is its place in the input, which is what tells two equal names
    // apart, such as ALPHA 0 and ALPHA 5.
    std::vector<TestFix> sorted;
    std::vector<std::pair<std::string, int>> cells;  // cell to the position of its entry
  };
  // A cell is set when a name's pair of letters differs from the pair before it, not once per
  // pair. ALPHA and ALTO share AL, so the cell keeps entry 0. Aa, A_, AA sort by byte value to AA,
  // A_, Aa: AA sets its cell to 0, A_ sets A@ to 1, and Aa, taken as AA, sets the first cell
  // again, to 2. The row depends on the names before it too: alpha after BETA lands in BL, not AL.
  const std::vector<Case> cases = {
      {"a run of one pair sets one cell",
       {"ALPHA", "ALTO"},
       {{"ALPHA", 0}, {"ALTO", 1}},
       {{"AL", 0}}},
      {"a one-letter name takes '@'", {"BA", "B"}, {{"B", 1}, {"BA", 0}}, {{"B@", 0}, {"BA", 1}}},
      {"capitals before small letters, compared as capitals",
       {"alpha", "BETA"},
       {{"BETA", 1}, {"alpha", 0}},
       {{"BE", 0}, {"BL", 1}}},
      {"a later name sets a cell again",
       {"Aa", "A_", "AA"},
       {{"AA", 2}, {"A_", 1}, {"Aa", 0}},
       {{"AA", 2}, {"A@", 1}}},
      {"duplicates stay in input order",
       {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "ALPHA"},
       {{"ALPHA", 0}, {"ALPHA", 5}, {"BRAVO", 1}, {"CHARLIE", 2}, {"DELTA", 3}, {"ECHO", 4}},
       {{"AL", 0}, {"BR", 2}, {"CH", 3}, {"DE", 4}, {"EC", 5}}},
      {"an empty name sets no cell", {"ALPHA", ""}, {{"", 1}, {"ALPHA", 0}}, {{"AL", 1}}},
      {"'[' after capitals goes back to row '@'",
       {"[X", "BRAVO", "ALPHA"},
       {{"ALPHA", 2}, {"BRAVO", 1}, {"[X", 0}},
       {{"AL", 0}, {"BR", 1}, {"@X", 2}}},
      {"digits use the row in use", {"1A", "2A"}, {{"1A", 0}, {"2A", 1}}, {{"@A", 0}}},
      {"high bytes never raise the letters",
       {"A\xe9", "ALPHA"},
       {{"ALPHA", 1}, {"A\xe9", 0}},
       {{"AL", 0}}},
      {"a high first byte counts as '@'", {"\xe9X"}, {{"\xe9X", 0}}, {{"@X", 0}}},
      {"a lone CR stays in the name", {"A\r"}, {{"A\r", 0}}, {{"A@", 0}}},
  };
  for (const Case& c : cases) {
    // Whole files are compared, so the sort order, the cells and the words are checked together.
    EXPECT_EQ(build(fix_list_text(c.names), c.label), make_database(c.sorted, c.cells)) << c.label;
  }
}

TEST_F(FixbuildTest, FindsItsFilesWhateverTheirCase) {
  // The files are written here and not through build(), which always uses the spelling MINE.IN.
  sandbox_.write_file("c/VTR/mine.in", fix_list_text({"ALPHA"}));
  sandbox_.write_file("c/VTR/Mine.Vtr", "old");
  RunResult result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::map<std::string, std::string> tree = sandbox_.tree("c/VTR");
  // Still two files: the database went into Mine.Vtr, and no second file named MINE.VTR was made
  // beside it.
  EXPECT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree["Mine.Vtr"], make_database({{"ALPHA", 0}}, {{"AL", 0}}));
  expect_vtrdump_accepts(sandbox_, "Mine.Vtr");
}

TEST_F(FixbuildTest, AListSavedAsUtf8WithAMarkGivesTheSameDatabase) {
  // Notepad's "UTF-8 with BOM": the mark is passed over, and nothing else
  // of the list changes.
  std::string list = fix_list_text({"ALPHA", "BETA"});
  std::string without_mark = build(list, "without the mark");
  EXPECT_EQ(build("\xEF\xBB\xBF" + list, "with the mark"), without_mark);
  // Checks the baseline against known bytes as well, since two equally wrong databases would pass
  // the comparison above.
  EXPECT_EQ(without_mark, make_database({{"ALPHA", 0}, {"BETA", 1}}, {{"AL", 0}, {"BE", 1}}));
}

TEST_F(FixbuildTest, RefusesAUtf16ListAndKeepsTheEarlierDatabase) {
  const std::string earlier = make_database({{"ALPHA", 0}}, {{"AL", 0}});
  const std::string text = "U    1\r\nALPHA\r\n";
  const std::string le = test_support::utf16_text(text);
  const std::string be = test_support::utf16_text(text, true);
  // The last list has no mark at its start, so the refusal cannot depend on the mark alone.
  const std::vector<std::pair<const char*, std::string>> lists = {
      {"little-endian, as Notepad saves Unicode", "\xFF\xFE" + le},
      {"big-endian", "\xFE\xFF" + be},
      {"without a mark", le},
  };
  for (const auto& [label, list] : lists) {
    sandbox_.write_file("c/VTR/MINE.IN", list);
    // Both files are written afresh for each list, so a database damaged in one round cannot
    // affect the next.
    sandbox_.write_file("c/VTR/MINE.VTR", earlier);
    RunResult result = run();
    EXPECT_EQ(result.status, 1) << label;
    // The banner is printed even though the list is refused; only the error stream and the status
    // tell of the refusal.
    EXPECT_EQ(result.out, kFixbuildBanner) << label;
    EXPECT_EQ(result.err, FIXBUILD_PROGRAM_NAME
              ": MINE.IN is saved as UTF-16, which holds no DOS text; save it as plain "
              "text (in Notepad: File, Save As, Encoding ANSI or UTF-8) and run fixbuild again\n")
        << label;
    std::map<std::string, std::string> tree = sandbox_.tree("c/VTR");
    EXPECT_EQ(tree.size(), 2u) << label;
    EXPECT_EQ(tree["MINE.IN"], list) << label;
    EXPECT_EQ(tree["MINE.VTR"], earlier) << label;
  }
}

TEST_F(FixbuildTest, TakesNoDriveMap) {
  // Whatever DOSDRIVES holds and whatever the DOSBox configuration is (here
  // a FIFO whose writer sends nothing), fixbuild reads neither and says
  // nothing of drives.
  sandbox_.make_dir("home/.dosbox");
  std::string config = sandbox_.path("home/.dosbox/dosbox-0.74-3.conf");
  // This value names drive c twice and ends in an entry without '=', so a program that read it
  // would have something to complain of.
  std::vector<std::optional<std::string>> settings = {"c=/x;c=/y;bogus"};
  test_support::SilentFifo fifo;
  std::string why;
  // Windows has no FIFOs: there only the setting is tried.
  if (fifo.make(config, &why)) {
    // These two settings make sense only with the FIFO in place: DOSDRIVES unset, with the FIFO
    // under HOME, and DOSDRIVES holding the FIFO's own path.
    settings.push_back(std::nullopt);
    settings.push_back(config);
  }
  std::string list = fix_list_text({"ALPHA"});
  sandbox_.write_file("c/VTR/MINE.IN", list);
  for (const std::optional<std::string>& dosdrives : settings) {
    std::string label = dosdrives ? "DOSDRIVES=" + *dosdrives : "no DOSDRIVES";
    // Without this, the database of an earlier round could pass for the work of this one. In the
    // first round there is nothing to remove, which is not an error.
    std::filesystem::remove(sandbox_.path("c/VTR/MINE.VTR"));
    test_support::RunOptions options;
    options.cwd = sandbox_.path("c/VTR");
    // XDG_CONFIG_HOME is unset so that a value from the host cannot lead away from the HOME given
    // here.
    options.env = {{"DOSDRIVES", dosdrives},
                   {"HOME", sandbox_.path("home")},
                   {"XDG_CONFIG_HOME", std::nullopt}};
    RunResult result = test_support::run_program(FIXBUILD_PROGRAM, {}, options);
    EXPECT_EQ(result.status, 0) << label;
    EXPECT_EQ(result.out, kFixbuildBanner) << label;
    EXPECT_EQ(result.err, "") << label;
    std::map<std::string, std::string> tree = sandbox_.tree("c/VTR");
    EXPECT_EQ(tree.size(), 2u) << label;
    EXPECT_EQ(tree["MINE.VTR"], make_database({{"ALPHA", 0}}, {{"AL", 0}})) << label;
  }
}

TEST_F(FixbuildTest, OnATerminalItPointsAtTheCheck) {
#ifdef _WIN32
  GTEST_SKIP() << "the test's terminal is a POSIX pseudo-terminal";
#else
  // What a pipe gets stays what it always was; a terminal on the standard
  // error stream gets one line more, and the same database and status.
  struct Case {
    const char* name;
    std::string list;
    std::string advice;  // the standard error stream when it is a terminal
  };
  // Leaves out the U and the blanks after it, so each case can put its own start before the
  // numbers.
  const std::string words = "2A1C 9B40 0312 0000 0001\r\n";
  const std::string one_line = FIXBUILD_PROGRAM_NAME
      ": 1 line of MINE.IN was read otherwise than it looks: run '" FIXBUILD_PROGRAM_NAME
      " --check' to "
      "see where\n";
  const std::vector<Case> cases = {
      {"a clean list", "U    " + words + "HOME FIELD\r\n", ""},
      {"a tab after the U", "U\t" + words + "HOME FIELD\r\n", one_line},
      {"a letter O for a zero", "U    2A1C 9B4O 0312 0000 0001\r\nHOME FIELD\r\n", one_line},
      {"a name line before its U line", "HOME FIELD\r\nU    " + words, one_line},
      {"lines after the end of the list, and a tab after a name",
       "U    " + words + "HOME FIELD\t\r\n\r\nU    " + words + "OLD MILL\r\n",
       FIXBUILD_PROGRAM_NAME
       ": 2 lines of MINE.IN were read otherwise than they look: run '" FIXBUILD_PROGRAM_NAME
       " --check' "
       "to see where\n"},
  };
  test_support::RunOptions watched;
  watched.stderr_terminal = true;
  for (const Case& c : cases) {
    sandbox_.write_file("c/VTR/MINE.IN", c.list);
    // The piped run comes first and gives the database that the terminal run must match.
    RunResult piped = run();
    std::string database = sandbox_.read_file("c/VTR/MINE.VTR");
    EXPECT_EQ(piped.status, 0) << c.name;
    EXPECT_EQ(piped.out, kFixbuildBanner) << c.name;
    EXPECT_EQ(piped.err, "") << c.name;
    // Removed so that the second run has to write the database itself.
    std::filesystem::remove(sandbox_.path("c/VTR/MINE.VTR"));
    RunResult shown = test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox_, watched);
    EXPECT_EQ(shown.status, 0) << c.name;
    EXPECT_EQ(shown.out, kFixbuildBanner) << c.name;
    EXPECT_EQ(shown.err, c.advice) << c.name;
    EXPECT_EQ(sandbox_.read_file("c/VTR/MINE.VTR"), database) << c.name;
  }

  // The command it names is the one it was started by.
  std::string link = sandbox_.path("vantrel-fixbuild");
  ASSERT_TRUE(test_support::make_symlink(FIXBUILD_PROGRAM, link));
  RunResult renamed = test_support::run_fixbuild(link, sandbox_, watched);
  EXPECT_EQ(renamed.status, 0);
  EXPECT_EQ(renamed.err,
            "vantrel-fixbuild: 2 lines of MINE.IN were read otherwise than they look: run "
            "'vantrel-fixbuild --check' to see where\n");
#endif
}

TEST_F(FixbuildTest, TakesTheTablesToTheirLimits) {
  std::vector<std::string> names;
  std::vector<TestFix> sorted;
  for (int i = 0; i < vtr::kMaxFixes; ++i) {
    std::string number = std::to_string(i);
    // 3 + 4 + 26 = 33 characters, as in FIX0007ZZZ... for 7. Padding to four digits makes byte
    // order equal number order, so the sorted list is the input list. A number of five digits
    // would make 4 - size() wrap around.
    names.push_back("FIX" + std::string(4 - number.size(), '0') + number + std::string(26, 'Z'));
    sorted.push_back({names.back(), i});
  }
  ASSERT_EQ(names.back().size(), vtr::kMaxNameLength);
  std::string vtr = build(fix_list_text(names), "1,000 fixes of 33 characters");
  // Each entry takes 1 + 4 + 33 + 1 = 39 bytes and each fix 10 bytes of words, 51956 bytes in all.
  EXPECT_EQ(vtr.size(), 2956u + 1000u * 39u + 10000u);
  // All names begin with FI, so one cell is set, to the first entry.
  EXPECT_EQ(vtr, make_database(sorted, {{"FI", 0}}));
}

#ifndef _WIN32
// A chain of folders in `root` whose path is longer than the host's calls
// take (PATH_MAX bytes), made and entered name by name since no call takes
// its whole path. This process works in its deepest folder while the object
// lives, so a program started then starts there; the sandbox cannot remove
// the chain by its path, so the object does.
class DeepFolder {
 public:
  // A failed step returns early with ready_ still false. The object exists all the same, so its
  // destructor undoes whatever the counters say was done.
  explicit DeepFolder(const std::string& root) {
    // Opened before the first chdir, as the way back to where the process was. O_CLOEXEC keeps the
    // descriptor out of the programs started meanwhile.
    back_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (back_ == -1 || chdir(root.c_str()) != 0) return;
    std::size_t length = root.size();
    // Each level adds 201 bytes, the name and its slash. With a PATH_MAX of 4096 and a root of 20
    // bytes, 20 levels reach 4040 and the 21st reaches 4241, which ends the loop.
    while (length <= PATH_MAX) {
      if (mkdir(kName.c_str(), 0700) != 0) return;
      // Counted before the chdir, so a folder that was made but could not be entered is still
      // removed.
      ++made_;
      if (chdir(kName.c_str()) != 0) return;
      ++entered_;
      length += 1 + kName.size();
    }
    ready_ = true;
  }

  ~DeepFolder() {
    // The files go first, by relative name, while the process is still in the deepest folder:
    // rmdir takes only empty folders.
    for (const std::string& name : files_) unlink(name.c_str());
    if (made_ > entered_) rmdir(kName.c_str());
    for (; entered_ > 0; --entered_) {
      // Goes up one level, then removes the folder just left. If the step up fails, the loop must
      // stop, since rmdir would then look for the name in the wrong folder.
      if (chdir("..") != 0) break;
      rmdir(kName.c_str());
    }
    if (back_ != -1) {
      if (fchdir(back_) != 0) ADD_FAILURE() << "cannot go back to the test's folder";
      close(back_);
    }
  }

  // A copy would remove the same folders and close the same descriptor a second time.
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  // Whether this process works in the deepest folder.
  bool ready() const { return ready_; }

  // Writes `bytes` to the file `name` of the deepest folder.
  void write_file(const std::string& name, const std::string& bytes) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Recorded as soon as the file exists, even if the write then fails, since a file left behind
    // would keep the folder from being removed.
    if (fd != -1) files_.push_back(name);
    if (fd == -1 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      ADD_FAILURE() << "cannot write " << name;
    if (fd != -1) close(fd);
  }

 private:
  // Long enough to need few levels, yet under the 255 bytes that common file systems allow for one
  // name.
  const std::string kName = std::string(200, 'd');
  int back_ = -1;
  // made_ is equal to entered_ or, after a failed chdir, one more.
  int made_ = 0;
  int entered_ = 0;
  bool ready_ = false;
  std::vector<std::string> files_;
};
#endif

TEST(LongPathTest, ACurrentFolderWhosePathIsTooLongIsNamedAsTheReason) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows program cannot start in a folder whose path is this long";
#else
  test_support::Sandbox sandbox;
  // Declared after the sandbox so that it is destroyed first: the chain must be gone, and the
  // process back in its old folder, before the sandbox is removed.
  DeepFolder deep(sandbox.root());
  ASSERT_TRUE(deep.ready());
  // Both files are there: only the folder's path stops the programs.
  deep.write_file("MINE.IN", fix_list_text({"ALPHA"}));
  deep.write_file("MINE.VTR", make_database({{"ALPHA", 0}}, {{"AL", 0}}));
  const std::string reason = "the current folder's path is too long for this host (" +
                             std::to_string(PATH_MAX) + " bytes or more)";
  struct Case {
    const char* program;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {FIXBUILD_PROGRAM, kFixbuildBanner, "Unable to open input file MINE.IN\n: " + reason + "\n"},
      {VTRDUMP_PROGRAM, "", "vtrdump: cannot open MINE.VTR: " + reason + "\n"},
  };
  for (const Case& c : cases) {
    test_support::RunOptions options;  // no cwd: the program starts where this process is
    // Drive c is the sandbox root here, not its folder c, because the chain of folders starts in
    // the root.
    options.env = {{"DOSDRIVES", "c=" + sandbox.root()}};
    RunResult result = test_support::run_program(c.program, {}, options);
    EXPECT_EQ(result.status, 1) << c.program;
    EXPECT_EQ(result.out, c.out) << c.program;
    EXPECT_EQ(result.err, c.err) << c.program;
  }
#endif
}

}  // namespace
