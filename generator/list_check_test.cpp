/*
 * Holds explain_reading() to its exact wording, one odd line at a time. The fixture sets a case's
 * line into a two-line list, reads that with read_fix_list() and hands the resulting ListReading
 * and ListResult to explain_reading(). The whole account is compared, so an unexpected remark on
 * the other line of the pair fails the case too.
 */
#include "generator/list_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/testing/test_drives.h"

namespace vtr {
namespace {

// An empty `said` means that the check must print nothing at all, not an empty line.
struct Case {
  const char* line;  // the U line, or the name line behind a good U line
  std::string said;  // what the check says of it, without "line N: " and the newline
};

class ListCheckTest : public dos::DrivesTest {
 protected:
  // What the check says of the list `bytes`.
  std::string explain(const std::string& bytes) {
    // Written by its host path but opened below by its bare DOS name, so the base fixture must
    // have DISK on drive C as the current folder.
    sandbox_.write_file("c/DISK/MINE.IN", bytes);
    dos::DosFile input;
    // The ASSERT macros cannot be used in a function that returns a value, so a failed open is
    // recorded and the reading still runs.
    EXPECT_TRUE(input.open("MINE.IN", dos::OpenMode::kRead, dos::DataMode::kText));
    auto table = std::make_unique<FixTable>();
    // `data` gets just a pointer into `area`, so the vector must outlive the read_fix_list() call.
    std::vector<unsigned char> area(kDataAreaSize);
    DataArea data;
    data.bytes = area.data();
    ListReading reading;
    ListResult result = read_fix_list(input, table.get(), &data, &reading);
    return explain_reading(reading, result, "MINE.IN");
  }

  // Each case's line as the U line of a pair, or as the name line behind a
  // good U line, and what the check must say of it.
  void expect_said(const std::vector<Case>& cases, bool name_lines) {
    for (const Case& c : cases) {
      std::string list = name_lines ? "U    1 2 3 4 5\r\n" + std::string(c.line) + "\r\n"
                                    : std::string(c.line) + "\r\nNAME\r\n";
      std::string line = name_lines ? "line 2: " : "line 1: ";
      EXPECT_EQ(explain(list), c.said.empty() ? "" : line + c.said + "\n") << c.line;
    }
  }
};

// Columns 2 to 5 are skipped. In "U 2A1C 9B40 0312 0000 0001" that takes ' 2A1', the C left over
// is no number, and 9B40 moves up to first place, so the fifth number is missing and reads as
// 0000. The literal with \x1b is split because a hex escape takes in all hex digits behind it,
// here the 2.
TEST_F(ListCheckTest, TellsEachWordOfAULineThatIsNotReadAsWritten) {
  const std::vector<Case> cases = {
      {"U    0001 0002 0003 0004 0005", ""},
      {"U    1,2,3,4,5", ""},
      {"U    1aBc 0FfF 9 ; the old mill", ""},
      {"U    +2 3h 0FFFF 00001 1", ""},
      {"U**** 1 2 3 4 5", ""},
      {"U", ""},
      {"U    A1B2 1 2 3 4",
       "read as 01B2 0001 0002 0003 0004: 'A1B2' reads as 01B2: a number begins with a digit 0 "
       "to 9"},
      {"U    FFFF 1 2 3 4",
       "read as 0001 0002 0003 0004 0000: 'FFFF' is skipped: a number begins with a digit 0 to 9"},
      {"U    12345 1 2 3 4",
       "read as 2345 0001 0002 0003 0004: '12345' reads as 2345: only the last four digits count"},
      {"U    0x1F 1 2 3", "read as 0000 001F 0001 0002 0003: '0x1F' reads as 0000 001F"},
      {"U    -1 2 3 4 5", "read as 0001 0002 0003 0004 0005: '-1' reads as 0001"},
      {"U    1 2 3 4 5 6 7  ",
       "read as 0001 0002 0003 0004 0005: '6 7' is not read: a U line has five numbers"},
      {"U    1 2 3 4 5 ; BEEF",
       "read as 0001 0002 0003 0004 0005: 'BEEF' is not read: a U line has five numbers"},
      {"U9999 1 2 3 4 5", "read as 0001 0002 0003 0004 0005: '9999' in columns 2 to 5 is skipped"},
      {"U12", "read as 0000 0000 0000 0000 0000: '12' in columns 2 to 5 is skipped"},
      {"U 2A1C 9B40 0312 0000 0001",
       "read as 9B40 0312 0000 0001 0000: ' 2A1' in columns 2 to 5 is skipped; 'C' is skipped: a "
       "number begins with a digit 0 to 9"},
      {"U    1\x1b"
       "2 3 4 5",
       "read as 0001 0002 0003 0004 0005: '1\\x1B2' reads as 0001 0002"},
  };
  expect_said(cases, false);
}

// One space in front stays in the name without remark, 30 drop the fix, and spaces at the end are
// cut and told. The \x1b must come out spelled as \x1B, so that a name cannot send an escape
// sequence to the terminal.
TEST_F(ListCheckTest, TellsANameLineThatIsNotReadAsItLooks) {
  const std::vector<Case> cases = {
      {"ALPHA", ""},
      {" LEADING SPACE", ""},
      {"UNION FIELD", ""},
      {"U2 TOWER", ""},
      // A digit inside a word is part of a name, not a number.
      {"U HANGAR B2", ""},
      {"HOME FIELD   ", "read as the name 'HOME FIELD': the spaces at its end are dropped"},
      {"A \x1b[2J ", "read as the name 'A \\x1B[2J': the spaces at its end are dropped"},
      {"", "read as the empty name of the fix of line 1"},
      {"   ", "read as the empty name of the fix of line 1"},
      {"U    6 7 8 9 A",
       "read as the name 'U    6 7 8 9 A' of the fix of line 1, not as a U line: the pairs are out "
       "of step from here"},
      {"  u 7",
       "read as the name '  u 7' of the fix of line 1, not as a U line: the pairs are out "
       "of step from here"},
      {"                              ANYTHING",
       "begins with 30 spaces, so the fix of line 1 is dropped"},
  };
  expect_said(cases, true);
}

// Remarks on one name are joined by "; ", the one on its end first. A character that occurs twice
// is told once, as the case with two \xC3\x89 shows. \xC9 or \xC3 at the end of a name is a UTF-8
// lead byte with nothing behind it, so it is told as a single byte.
TEST_F(ListCheckTest, TellsANameThatHoldsWhatCannotBeSeen) {
  // Tabs at the end are stored with the name, and each byte of a UTF-8
  // character is a character to DOS.
  const std::vector<Case> cases = {
      {"OLD\tMILL", ""},
      {"OLD MILL\t", "read as the name 'OLD MILL\\x09': the tab at its end stays part of the name"},
      {"OLD MILL\t\t",
       "read as the name 'OLD MILL\\x09\\x09': the tabs at its end stay part of the name"},
      {"OLD MILL \t",
       "read as the name 'OLD MILL \\x09': the space and tab at its end stay part of the name"},
      {"OLD MILL  \t\t",
       "read as the name 'OLD MILL  \\x09\\x09': the spaces and tabs at its end stay part of the "
       "name"},
      {"OLD MILL\t  ",
       "read as the name 'OLD MILL\\x09': the spaces at its end are dropped, the tab before them "
       "stays part of the name"},
      {"\t", "read as the name '\\x09': the tab at its end stays part of the name"},
      {"\xC3\x89"
       "CLUSE",
       "read as the name '\xC3\x89"
       "CLUSE': '\xC3\x89' is stored as the 2 bytes \\xC3\\x89, which DOS shows as 2 characters"},
      {"\xC3\x89T\xC3\x89",
       "read as the name '\xC3\x89T\xC3\x89': '\xC3\x89' is stored as the 2 bytes \\xC3\\x89, "
       "which DOS shows as 2 characters"},
      {"CAF\xC3\xA9 \xE2\x82\xAC",
       "read as the name 'CAF\xC3\xA9 \xE2\x82\xAC': '\xC3\xA9' is stored as the 2 bytes "
       "\\xC3\\xA9, which DOS shows as 2 characters; '\xE2\x82\xAC' is stored as the 3 bytes "
       "\\xE2\\x82\\xAC, which DOS shows as 3 characters"},
      {"CAF\xC9",
       "read as the name 'CAF\xC9': the byte \\xC9 is shown by DOS as its code page has it"},
      {"CAF\xC3",
       "read as the name 'CAF\xC3': the byte \\xC3 is shown by DOS as its code page has it"},
      {"\xC3\x89"
       "CLUSE\t ",
       "read as the name '\xC3\x89"
       "CLUSE\\x09': the spaces at its end are dropped, the tab before them stays part of the "
       "name; '\xC3\x89' is stored as the 2 bytes \\xC3\\x89, which DOS shows as 2 characters"},
  };
  expect_said(cases, true);
}

}  // namespace
}  // namespace vtr
