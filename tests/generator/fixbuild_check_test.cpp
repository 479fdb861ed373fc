// End-to-end tests of fixbuild --check: the real program, run in C:\VTR of
// a fresh sandbox drive on lists that hold the traps of the reading rules,
// with the exact lines it prints, its status, and the proof that it writes
// nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fixbuild_run.h"
#include "tests/support/sandbox.h"

namespace {

using test_support::RunResult;

const std::string kWords = "U    2A1C 9B40 0312 0000 0001\r\n";

std::string sample_list() {
  std::ifstream in(VANTREL_SAMPLE_LIST, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << VANTREL_SAMPLE_LIST;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FixbuildCheckTest : public ::testing::Test {
 protected:
  FixbuildCheckTest() { sandbox_.make_dir("c/VTR"); }

  RunResult check(test_support::RunOptions options = {}) {
    return test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox_, options, {"--check"});
  }

  test_support::Sandbox sandbox_;
};

TEST_F(FixbuildCheckTest, SaysEachLineThatIsReadOtherwiseThanItLooks) {
  struct Case {
    const char* name;
    std::string list;
    std::string said;  // the standard output, exactly
  };
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += kWords + "F" + std::to_string(i) + "\r\n";
  const std::string u79 = "U    1 2 3 4 5" + std::string(65, ' ');
  const std::vector<Case> cases = {
      {"the sample list", sample_list(), ""},
      {"an empty file", "", ""},
      {"a good list", kWords + "HOME FIELD\r\n" + kWords + "OLD MILL", ""},
      {"a good list with an empty line at its end", kWords + "HOME FIELD\r\n\r\n\r\n", ""},
      {"a good list saved with a UTF-8 mark", "\xEF\xBB\xBF" + kWords + "HOME FIELD\r\n", ""},
      {"a comment first", "# my fixes\r\n" + kWords + "HOME FIELD\r\n",
       "line 1: the list ends here: '# my fixes' is read where a U line is due; 2 more lines are "
       "not read, 1 of them a U line\n"},
      {"an empty line between pairs",
       kWords + "HOME FIELD\r\n\r\n" + kWords + "OLD MILL\r\n" + kWords + "KELLY LAKE\r\n",
       "line 3: the list ends here: an empty line is read where a U line is due; 4 more lines are "
       "not read, 2 of them U lines\n"},
      {"a small u", kWords + "HOME FIELD\r\nu    1 2 3 4 5\r\n",
       "line 3: the list ends here: 'u    1 2 3 4 5' is read where a U line is due\n"},
      {"one space after the U", "U 2A1C 9B40 0312 0000 0001\r\nHOME FIELD\r\n",
       "line 1: read as 9B40 0312 0000 0001 0000: ' 2A1' in columns 2 to 5 is skipped; 'C' is "
       "skipped: a number begins with a digit 0 to 9\n"},
      {"a name line missing", kWords + kWords + "HOME FIELD\r\n",
       "line 2: read as the name 'U    2A1C 9B40 0312 0000 0001' of the fix of line 1, not as a "
       "U line: the pairs are out of step from here\n"},
      {"a U line at the end", kWords + "HOME FIELD\r\n" + kWords,
       "line 3: the file ends before the name line of this U line: the U line is dropped\n"},
      {"30 spaces", kWords + std::string(30, ' ') + "HOME FIELD\r\n" + kWords + "OLD MILL\r\n",
       "line 2: begins with 30 spaces, so the fix of line 1 is dropped\n"},
      {"spaces after a name", kWords + "HOME FIELD  \r\n",
       "line 2: read as the name 'HOME FIELD': the spaces at its end are dropped\n"},
      {"a tab after a name", kWords + "OLD MILL\t\r\n",
       "line 2: read as the name 'OLD MILL\\x09': the tab at its end stays part of the name\n"},
      {"a name in UTF-8",
       kWords + "\xC3\x89"
                "CLUSE\r\n",
       "line 2: read as the name '\xC3\x89"
       "CLUSE': '\xC3\x89' is stored as the 2 bytes \\xC3\\x89, which DOS shows as 2 "
       "characters\n"},
      {"an empty name", kWords + "\r\n" + kWords + "OLD MILL\r\n",
       "line 2: read as the empty name of the fix of line 1\n"},
      {"a U line longer than 79 characters", u79 + "X\r\nHOME FIELD\r\n" + kWords + "OLD MILL\r\n",
       "line 1: longer than 79 characters: read in pieces of 79, each as a line of its own, so the "
       "pairs are out of step from here; its rest is read as the name 'X' of the fix of line 1\n"
       "line 2: the list ends here: 'HOME FIELD' is read where a U line is due; 2 more lines are "
       "not read, 1 of them a U line\n"},
      {"a U line of 79 characters", u79 + "\r\nHOME FIELD\r\n",
       "line 1: 79 characters long: its line end is read as a line of its own, the empty name of "
       "the fix of line 1, so the pairs are out of step from here\n"},
      {"a name that is too long",
       kWords + "HOME FIELD\r\n" + kWords + std::string(34, 'N') + "\r\n",
       "line 4: fixbuild stops here: Fix name too long in MINE.IN at line 4: at most 33 characters "
       "fit\n"},
      {"too many fixes", thousand + kWords + "ONE TOO MANY  \r\n",
       "line 2001: fixbuild stops here: Too many fixes in MINE.IN at line 2001: at most 1000 "
       "fit\n"},
      {"UTF-16", "\xFF\xFE" + test_support::utf16_text(kWords),
       "line 1: fixbuild stops here: MINE.IN is saved as UTF-16, which holds no DOS text; save it "
       "as plain text (in Notepad: File, Save As, Encoding ANSI or UTF-8) and run fixbuild "
       "again\n"},
      {"traps on several lines, in their order",
       "U    12345 1 2 3 4 5 6\r\nHOME FIELD \r\nU    FFFF 1\r\nOLD MILL\r\n\r\nU 1\r\n",
       "line 1: read as 2345 0001 0002 0003 0004: '12345' reads as 2345: only the last four digits "
       "count; '5 6' is not read: a U line has five numbers\n"
       "line 2: read as the name 'HOME FIELD': the spaces at its end are dropped\n"
       "line 3: read as 0001 0000 0000 0000 0000: 'FFFF' is skipped: a number begins with a digit "
       "0 to 9\n"
       "line 5: the list ends here: an empty line is read where a U line is due; 1 more line is "
       "not read, a U line\n"},
  };
  for (const Case& c : cases) {
    sandbox_.write_file("c/VTR/MINE.IN", c.list);
    RunResult result = check();
    EXPECT_EQ(result.out, c.said) << c.name;
    EXPECT_EQ(result.status, c.said.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
}

TEST_F(FixbuildCheckTest, WritesNothing) {
  // No MINE.VTR made, an earlier one kept, no lock taken, no banner.
  sandbox_.write_file("c/VTR/MINE.IN", "# my fixes\r\n" + kWords + "HOME FIELD\r\n");
  for (bool earlier : {false, true}) {
    if (earlier) sandbox_.write_file("c/VTR/MINE.VTR", "an earlier database");
    auto before = sandbox_.tree();
    RunResult result = check();
    EXPECT_EQ(result.status, 1) << earlier;
    EXPECT_EQ(result.out.rfind("line 1: ", 0), 0u) << result.out;
    EXPECT_EQ(sandbox_.tree(), before) << earlier;
  }
}

TEST_F(FixbuildCheckTest, AListThatCannotBeReadIsStatusTwo) {
  struct Case {
    const char* name;
    std::string err;
  };
  RunResult missing = check();
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "fixbuild: cannot open MINE.IN: No such file or directory\n");
  EXPECT_TRUE(sandbox_.tree("c/VTR").empty());

  sandbox_.make_dir("c/VTR/MINE.IN");
  RunResult folder = check();
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.out, "");
  EXPECT_EQ(folder.err, "fixbuild: cannot open MINE.IN: Is a directory\n");
}

TEST_F(FixbuildCheckTest, AnAccountThatCannotBeWrittenIsStatusTwo) {
  const std::string full = test_support::full_device();
  if (full.empty()) GTEST_SKIP() << "no always-full device on this host";
  sandbox_.write_file("c/VTR/MINE.IN", "# my fixes\r\n");
  test_support::RunOptions options;
  options.stdout_path = full;
  // The list reads as it looks: there is nothing to write, and no failure.
  EXPECT_EQ(check(options).status, 0);
  sandbox_.write_file("c/VTR/MINE.IN", "# my fixes\r\n" + kWords + "HOME FIELD\r\n");
  RunResult result = check(options);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "fixbuild: cannot write the check: No space left on device\n");
}

}  // namespace
