// End-to-end tests of fixbuild --check: the real program, run in C:\VTR of
// a fresh sandbox drive on lists that hold the traps of the reading rules,
// with the exact lines it prints, its status, and the proof that it writes
// nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/fixbuild_run.h"
#include "tests/support/sandbox.h"

namespace {

using test_support::RunResult;

// One whole U line with its CR LF, so a test makes a pair by putting the name straight after it.
// The U and four spaces fill columns 1 to 5, and the first number starts in column 6.
const std::string kWords = "U    2A1C 9B40 0312 0000 0001\r\n";

// Reads the bytes unchanged, CR LF included. If the file cannot be opened the result is an empty
// string, and an empty list also passes the check without a word, so it is the EXPECT that tells
// an unreadable sample from a good one.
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
      // A line longer than the reader's limit is one line of the file, however
      // many pieces it is read in.
      {"a long comment first", "# " + std::string(150, '=') + "\r\n" + kWords + "HOME FIELD\r\n",
       "line 1: the list ends here: '# " + std::string(77, '=') +
           "' is read where a U line is due; 2 more lines are not read, 1 of them a U line\n"},
      {"a long line after the end",
       "# my fixes\r\n" + std::string(79, '=') + kWords + "HOME FIELD\r\n" + kWords +
           "OLD MILL\r\n",
       "line 1: the list ends here: '# my fixes' is read where a U line is due; 4 more lines are "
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

// Whether this build runs under AddressSanitizer, whose shadow memory takes
// more address space than any limit a test could set.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The names in the folder `path`: a list made of the process's own memory
// cannot be read for a comparison of contents.
std::set<std::string> names_in(const std::string& path) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A comment, then a million lines of one letter.
std::string million_lines() {
  std::string lines = "# my fixes\r\n";
  for (int i = 0; i < 1000000; ++i) lines += "x\n";
  return lines;
}

TEST_F(FixbuildCheckTest, AListThatCannotBeReadIsStatusTwo) {
  // The check keeps the start of every line after the end of the list, so
  // million_lines() needs far more memory than this.
  [[maybe_unused]] constexpr std::size_t kMemoryLimit = 32 << 20;
  struct Case {
    const char* name;
    void (*set_up)(test_support::Sandbox& sandbox);
    std::size_t memory_limit;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"no list", [](test_support::Sandbox&) {}, 0, 2,
       FIXBUILD_PROGRAM_NAME ": cannot open MINE.IN: No such file or directory\n"},
      {"a folder", [](test_support::Sandbox& sandbox) { sandbox.make_dir("c/VTR/MINE.IN"); }, 0, 2,
       FIXBUILD_PROGRAM_NAME ": cannot open MINE.IN: Is a directory\n"},
#ifndef _WIN32
      // Reading the start of a process's own memory file fails with EIO: a
      // real read error on a list that opened fine.
      {"a read error",
       [](test_support::Sandbox& sandbox) {
         ASSERT_TRUE(test_support::make_symlink("/proc/self/mem", sandbox.path("c/VTR/MINE.IN")));
       },
       0, 2, FIXBUILD_PROGRAM_NAME ": cannot read MINE.IN: Input/output error\n"},
      // The same limit leaves room for a run on a short list, so the status
      // below is the memory's, not the start's.
      {"a short list in little memory",
       [](test_support::Sandbox& sandbox) {
         sandbox.write_file("c/VTR/MINE.IN", "# my fixes\r\n" + kWords + "HOME FIELD\r\n");
       },
       kMemoryLimit, 1, ""},
      {"a list too long for the memory",
       [](test_support::Sandbox& sandbox) { sandbox.write_file("c/VTR/MINE.IN", million_lines()); },
       kMemoryLimit, 2, FIXBUILD_PROGRAM_NAME ": out of memory\n"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.memory_limit != 0 && kAddressSanitizer) continue;  // no room for the sanitizer
    test_support::Sandbox sandbox;
    sandbox.make_dir("c/VTR");
    c.set_up(sandbox);
    std::set<std::string> before = names_in(sandbox.path("c/VTR"));
    test_support::RunOptions options;
    options.memory_limit = c.memory_limit;
    RunResult result = test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox, options, {"--check"});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    if (c.status == 2) {
      EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(names_in(sandbox.path("c/VTR")), before);
  }
  // Without the limit, the long list is read whole and told.
  if (kAddressSanitizer) return;
  sandbox_.write_file("c/VTR/MINE.IN", million_lines());
  RunResult whole = check();
  EXPECT_EQ(whole.status, 1);
  EXPECT_EQ(whole.out,
            "line 1: the list ends here: '# my fixes' is read where a U line is due; 1000000 "
            "more lines are not read, none of them a U line\n");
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
  EXPECT_EQ(result.err,
            FIXBUILD_PROGRAM_NAME ": cannot write the check: No space left on device\n");
}

}  // namespace
