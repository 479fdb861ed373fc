/*
 * Feeds small list texts to the reader through a real file and checks what it leaves in the fix
 * table and the data area. The fixture writes a text as MINE.IN, reads it through a DOS text
 * stream and copies the tables into a plain value that can be compared. One table of cases states
 * the reading rules and is run twice, plain and behind a UTF-8 mark, so a new rule goes in there
 * once. Separate tests cover UTF-16 text, the account of a reading, the limits with their line
 * numbers, and a read error. The number parser is tested on its own, without a file.
 */
#include "generator/fix_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/testing/test_drives.h"
#include "tests/support/fixbuild_run.h"

namespace vtr {
namespace {

// What read_fix_list left, in a form that prints well when a case fails.
struct Reading {
  ListEnd end = ListEnd::kComplete;
  int line = 0;
  std::vector<std::string> keys;       // by row
  std::vector<std::uint32_t> offsets;  // by row
  std::vector<int> words;              // the filled part of the data area
  std::uint32_t name_area_size = 0;
};

// Tests that need just the result call read(); those that need the stream's error or the account
// open the file themselves and call read_open().
class FixListTest : public dos::DrivesTest {
 protected:
  // Reads the list twice, with and without the account of the reading,
  // which must not change what is read.
  Reading read(const std::string& bytes) {
    sandbox_.write_file("c/DISK/MINE.IN", bytes);
    dos::DosFile input;
    EXPECT_TRUE(input.open("MINE.IN", dos::OpenMode::kRead, dos::DataMode::kText));
    Reading plain = read_open(input);
    // Opened again so that the second reading starts at the first byte: the first one left the
    // stream where it stopped.
    EXPECT_TRUE(input.open("MINE.IN", dos::OpenMode::kRead, dos::DataMode::kText));
    ListReading account;
    Reading accounted = read_open(input, &account);
    EXPECT_EQ(accounted.end, plain.end) << bytes;
    EXPECT_EQ(accounted.line, plain.line) << bytes;
    EXPECT_EQ(accounted.keys, plain.keys) << bytes;
    EXPECT_EQ(accounted.words, plain.words) << bytes;
    EXPECT_EQ(accounted.name_area_size, plain.name_area_size) << bytes;
    return plain;
  }

  // Gives the reader a fresh table and data area, since it counts on both being empty, and copies
  // the results out before they are freed. `input` must be open already; it stays open, so the
  // caller can still ask for its error.
  Reading read_open(dos::DosFile& input, ListReading* account = nullptr) {
    auto table = std::make_unique<FixTable>();
    std::vector<unsigned char> bytes(kDataAreaSize);
    DataArea data;
    // The data area borrows the vector's memory, so the vector must outlive the reading and must
    // not be resized.
    data.bytes = bytes.data();
    ListResult result = read_fix_list(input, table.get(), &data, account);

    Reading reading;
    reading.end = result.end;
    reading.line = result.line;
    // Rows past `count` were never filled. After a refusal the rows accepted before it are still
    // there, so a refused list can give keys too.
    for (int i = 0; i < table->count; ++i) {
      EXPECT_EQ(table->kind[i], kKindUserFix);
      reading.keys.emplace_back(table->sort_key[i]);
      reading.offsets.push_back(table->record_offset[i]);
    }
    // The reader stores a word low byte first: 0x2345 lies as 45 23 and is put together again
    // here. The words of all fixes follow one another, five to a fix.
    for (std::size_t i = 0; i < data.used; i += 2)
      reading.words.push_back(bytes[i] | bytes[i + 1] << 8);
    reading.name_area_size = table->name_area_size;
    return reading;
  }
};

// One text and the rows it must give. There is no field for the end, because these lists all have
// to end with kComplete; `words` holds five values for each entry of `keys`.
struct ListCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;
  std::vector<int> words;
};

// Four spaces behind the U put the first digit at offset 5, where the reader starts to look for
// numbers.
const std::string kWords = "U    0001 0002 0003 0004 0005\r\n";
const std::vector<int> kOneToFive = {1, 2, 3, 4, 5};
const std::vector<int> kZeros = {0, 0, 0, 0, 0};

// Lists and what they read as, by the rules of the DOS program.
std::vector<ListCase> dos_rule_cases() {
  // 14 characters and 65 spaces make 79, all that one read with the limit of 80 can hold beside
  // the terminator. The line end, or a Q before it, is then left for the next read, which takes it
  // as the name; the real name line comes where a U line is due and ends the list.
  const std::string u79 = "U    1 2 3 4 5" + std::string(65, ' ');
  // A number starts at a decimal digit, which explains the odder words below: in "ffff 1aBc 0FfF 9
  // a0" the ffff is skipped whole and a0 gives 0, and the fifth word is 0 because nothing is left.
  // In "U   71 2 3 4 5" the 7 stands at offset 4 and is passed over. With 29 spaces the newline is
  // the 30th character, so the line is not blank and its name trims to nothing.
  return {
      {"empty file", "", {}, {}},
      {"first line not a U line", "X    1 2 3 4 5\r\nALPHA\r\n", {}, {}},
      {"one pair", kWords + "ALPHA\r\n", {"ALPHA 00000"}, kOneToFive},
      {"three numbers", "U    1 2 3\r\nA\r\n", {"A 00000"}, {1, 2, 3, 0, 0}},
      {"columns 2 to 5 skipped", "U9999 1 2 3 4 5\r\nA\r\n", {"A 00000"}, kOneToFive},
      {"numbers from the sixth character", "U   71 2 3 4 5\r\nA\r\n", {"A 00000"}, {1, 2, 3, 4, 5}},
      {"five digits keep the last four",
       "U    12345 2 3 4 5\r\nA\r\n",
       {"A 00000"},
       {0x2345, 2, 3, 4, 5}},
      {"hex letters of both cases",
       "U    ffff 1aBc 0FfF 9 a0\r\nA\r\n",
       {"A 00000"},
       {0x1ABC, 0x0FFF, 9, 0, 0}},
      {"signs and prefixes separate",
       "U    -1 +2 3h 0x1F\r\nA\r\n",
       {"A 00000"},
       {1, 2, 3, 0, 0x1F}},
      {"high bytes separate",
       "U    1\x80\xff"
       "2 3 4 5\r\nA\r\n",
       {"A 00000"},
       kOneToFive},
      {"U alone", "U\r\nA\r\n", {"A 00000"}, kZeros},
      // Nothing of a longer line before is left in a bare U line's numbers.
      {"U alone after a longer U line",
       kWords + "A\r\nU\r\nB\r\n",
       {"A 00000", "B 00001"},
       {1, 2, 3, 4, 5, 0, 0, 0, 0, 0}},
      // The name ends at a NUL, as a C string does.
      {"a NUL ends the name", kWords + std::string("AB\0CD\r\n", 7), {"AB 00000"}, kOneToFive},
      {"U and four spaces", "U    \r\nA\r\n", {"A 00000"}, kZeros},
      {"30 spaces drop the pair",
       kWords + std::string(30, ' ') + "\r\nU    7\r\nB\r\n",
       {"B 00000"},
       {7, 0, 0, 0, 0}},
      {"30 spaces then text still blank", kWords + std::string(30, ' ') + "X\r\n", {}, {}},
      {"29 spaces are an empty name",
       kWords + std::string(29, ' ') + "\r\n",
       {" 00000"},
       kOneToFive},
      {"empty name line", kWords + "\r\n", {" 00000"}, kOneToFive},
      {"trailing spaces trimmed, inner kept",
       kWords + "NEW FIX   \r\n",
       {"NEW FIX 00000"},
       kOneToFive},
      {"leading spaces kept", kWords + " ALPHA\r\n", {" ALPHA 00000"}, kOneToFive},
      {"tab kept", kWords + "AB\t\r\n", {"AB\t 00000"}, kOneToFive},
      {"lone CR kept", kWords + "AB\r\r\n", {"AB\r 00000"}, kOneToFive},
      {"last name without line end", kWords + "ALPHA", {"ALPHA 00000"}, kOneToFive},
      {"bare LF line ends",
       "U    1 2 3 4 5\nALPHA\nU    6\nBETA\n",
       {"ALPHA 00000", "BETA 00001"},
       {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}},
      {"trailing U line dropped", kWords + "A\r\n" + kWords, {"A 00000"}, kOneToFive},
      {"empty line ends the list",
       kWords + "A\r\n\r\n" + kWords + "B\r\n",
       {"A 00000"},
       kOneToFive},
      {"small u ends the list", kWords + "A\r\nu    1\r\nB\r\n", {"A 00000"}, kOneToFive},
      {"Ctrl-Z alone drops the U line", kWords + "\x1a\r\n", {}, {}},
      {"Ctrl-Z behind a name", kWords + "A\x1a\r\n" + kWords + "B\r\n", {"A 00000"}, kOneToFive},
      {"79-character U line: its line end is the name",
       u79 + "\r\nALPHA\r\n" + kWords + "B\r\n",
       {" 00000"},
       kOneToFive},
      {"80-character U line: its last character is the name",
       u79 + "Q\r\nB\r\n",
       {"Q 00000"},
       kOneToFive},
      {"79-character name line: its line end ends the list",
       kWords + std::string(33, 'N') + std::string(46, ' ') + "\r\n" + kWords + "B\r\n",
       {std::string(33, 'N') + " 00000"},
       kOneToFive},
  };
}

TEST_F(FixListTest, ReadsPairsByTheDosRules) {
  for (const ListCase& c : dos_rule_cases()) {
    Reading reading = read(c.bytes);
    // Stopping early at a line that is not a U line is a normal end too, not a refusal.
    EXPECT_EQ(reading.end, ListEnd::kComplete) << c.name;
    EXPECT_EQ(reading.keys, c.keys) << c.name;
    EXPECT_EQ(reading.words, c.words) << c.name;
  }
}

TEST_F(FixListTest, AUtf8MarkAtTheStartIsReadAsIfItWereNotThere) {
  // Notepad's "UTF-8 with BOM": every list reads as it does without the
  // mark, its first line's limit counted behind the mark too.
  for (const ListCase& c : dos_rule_cases()) {
    // For the 79-character first lines, the first read brings the mark and 76 characters; the
    // reader then fetches the 3 that the mark displaced, so the line is cut at the same place as
    // without it.
    Reading reading = read("\xEF\xBB\xBF" + c.bytes);
    EXPECT_EQ(reading.end, ListEnd::kComplete) << c.name;
    EXPECT_EQ(reading.keys, c.keys) << c.name;
    EXPECT_EQ(reading.words, c.words) << c.name;
  }
  // With the mark taken off nothing is left, and the reading ends as for an empty file.
  EXPECT_EQ(read("\xEF\xBB\xBF").keys, std::vector<std::string>{});
  // Only at the very start: elsewhere the bytes are part of a name.
  EXPECT_EQ(read(kWords + "\xEF\xBB\xBF"
                          "A\r\n")
                .keys,
            std::vector<std::string>{"\xEF\xBB\xBF"
                                     "A 00000"});
  // One mark is passed over, not two: the second leaves a first line that does not begin with U,
  // so the list ends at once.
  EXPECT_EQ(read("\xEF\xBB\xBF\xEF\xBB\xBF" + kWords + "A\r\n").keys, std::vector<std::string>{});
}

TEST_F(FixListTest, RefusesUtf16Text) {
  struct Case {
    const char* name;
    std::string bytes;
    ListEnd end;
  };
  const std::string text = "U    1\r\nA\r\n";
  // Both texts come without a byte order mark; the cases that want one put it in front.
  const std::string le = test_support::utf16_text(text);
  const std::string be = test_support::utf16_text(text, true);
  // The check looks at the first line alone, less its newline. The empty little-endian line is CR,
  // NUL, newline: two characters remain and the second is NUL, so it counts as UTF-16. A lone NUL
  // leaves one character, too few to judge. In "U\0\0x" neither the even nor the odd places are
  // all NUL, so it is read as a bare U line.
  const std::vector<Case> cases = {
      {"little-endian with its mark", "\xFF\xFE" + le, ListEnd::kUtf16},
      {"big-endian with its mark", "\xFE\xFF" + be, ListEnd::kUtf16},
      {"a mark alone", "\xFF\xFE", ListEnd::kUtf16},
      {"little-endian without a mark", le, ListEnd::kUtf16},
      {"big-endian without a mark", be, ListEnd::kUtf16},
      {"an empty first line", test_support::utf16_text("\r\n") + le, ListEnd::kUtf16},
      {"a first line longer than the limit", std::string(200, '\0'), ListEnd::kUtf16},
      {"a NUL alone is no UTF-16", std::string("\0\r\n", 3) + kWords + "A\r\n", ListEnd::kComplete},
      {"NULs not every other place", std::string("U\0\0x\r\nA\r\n", 9), ListEnd::kComplete},
      {"a NUL in a later line", kWords + std::string("A\0B\0\r\n", 6), ListEnd::kComplete},
  };
  for (const Case& c : cases) {
    Reading reading = read(c.bytes);
    EXPECT_EQ(reading.end, c.end) << c.name;
    EXPECT_EQ(reading.line, c.end == ListEnd::kUtf16 ? 1 : 0) << c.name;
    // UTF-16 is recognised before the first row is made, so a refusal must leave no keys.
    EXPECT_TRUE(c.end != ListEnd::kUtf16 || reading.keys.empty()) << c.name;
  }
}

TEST_F(FixListTest, TheAccountOfAReadingHoldsEachPieceAsRead) {
  sandbox_.write_file("c/DISK/MINE.IN", "U    A1B2 12345\r\nALPHA  \r\nU\r\n" +
                                            std::string(30, ' ') + "\r\n# end\r\nU 1\r\n\r\n");
  dos::DosFile input;
  ASSERT_TRUE(input.open("MINE.IN", dos::OpenMode::kRead, dos::DataMode::kText));
  ListReading account;
  read_open(input, &account);
  using Role = ReadPiece::Role;
  // Fatal on a mismatch, because the checks below index the pieces directly.
  ASSERT_EQ(account.pieces.size(), 5u);
  const Role roles[] = {Role::kULine, Role::kNameLine, Role::kULine, Role::kBlankNameLine,
                        Role::kListEnd};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(account.pieces[i].role, roles[i]) << i;
    // No line here reaches the limit, so pieces and file lines run in step.
    EXPECT_EQ(account.pieces[i].line, static_cast<int>(i) + 1) << i;
    EXPECT_TRUE(account.pieces[i].ends_line) << i;
  }
  EXPECT_EQ(account.pieces[0].text, "U    A1B2 12345\n");
  const ReadPiece& u = account.pieces[0];
  EXPECT_EQ(u.numbers[0].digits, 6u);  // the letter A is skipped
  EXPECT_EQ(u.numbers[0].end, 9u);
  EXPECT_EQ(u.numbers[0].value, 0x1B2);
  EXPECT_EQ(u.numbers[1].digits, 10u);
  // The span covers all five digits of 12345, though the value keeps just the last four.
  EXPECT_EQ(u.numbers[1].end, 15u);
  EXPECT_EQ(u.numbers[1].value, 0x2345);
  EXPECT_EQ(u.numbers[2].digits, u.numbers[2].end);  // none left
  EXPECT_EQ(account.pieces[1].name_length, 5u);
  EXPECT_EQ(account.pieces[4].text, "# end\n");
  // Behind the line that ended the list even a line beginning with U is merely noted as unread,
  // not parsed.
  EXPECT_EQ(account.unread_lines, (std::vector<std::string>{"U 1\n", "\n"}));
}

TEST_F(FixListTest, RowsPointAtTheirRecordsAndNamesAreTotalled) {
  // The second pair's name line starts with 30 spaces, so the pair is dropped and uses up neither
  // a fix number nor a record: the numbers and offsets below run on without a gap.
  Reading reading = read(kWords + "ALPHA\r\n" + kWords + std::string(40, ' ') + "\r\n" + kWords +
                         "\r\n" + kWords + "NEW FIX  \r\n");
  EXPECT_EQ(reading.keys, (std::vector<std::string>{"ALPHA 00000", " 00001", "NEW FIX 00002"}));
  EXPECT_EQ(reading.offsets, (std::vector<std::uint32_t>{0, 10, 20}));
  // An entry takes its name's length plus 6: ALPHA 5 + 6, the empty name 0 + 6, NEW FIX 7 + 6.
  EXPECT_EQ(reading.name_area_size, 11u + 6u + 13u);
}

TEST_F(FixListTest, RefusesWhatDoesNotFitAndSaysWhere) {
  std::string thousand;
  for (int i = 0; i < kMaxFixes; ++i) thousand += kWords + "F" + std::to_string(i) + "\r\n";
  const std::string name33(33, 'N');
  struct LimitCase {
    const char* name;
    std::string bytes;
    ListEnd end;
    int line;
    int count;
  };
  const std::vector<LimitCase> cases = {
      {"1,000 fixes", thousand, ListEnd::kComplete, 0, 1000},
      {"1,000 fixes, then a blank pair", thousand + kWords + std::string(30, ' ') + "\r\n",
       ListEnd::kComplete, 0, 1000},
      {"1,000 fixes, then a stray line and more", thousand + "\r\n" + kWords + "X\r\n",
       ListEnd::kComplete, 0, 1000},
      {"the 1,001st fix, at its U line", thousand + kWords + "X\r\n", ListEnd::kTooManyFixes, 2001,
       0},
      {"33 characters", kWords + name33 + "   \r\n", ListEnd::kComplete, 0, 1},
      {"34 characters", kWords + "A\r\n" + kWords + name33 + "N\r\n", ListEnd::kNameTooLong, 4, 0},
      {"34 characters behind a long U line",
       kWords + "A\r\n" + std::string(79, 'U') + name33 + "N\r\n", ListEnd::kNameTooLong, 3, 0},
      {"lines counted across a NUL",
       kWords + std::string("A\0B\r\n", 5) + kWords + name33 + "N\r\n", ListEnd::kNameTooLong, 4,
       0},
  };
  for (const LimitCase& c : cases) {
    Reading reading = read(c.bytes);
    EXPECT_EQ(reading.end, c.end) << c.name;
    EXPECT_EQ(reading.line, c.line) << c.name;
    // The count is compared for complete lists alone; a refused one may hold the rows read before
    // the fault.
    if (c.end == ListEnd::kComplete) {
      EXPECT_EQ(static_cast<int>(reading.keys.size()), c.count) << c.name;
    }
  }
}

TEST_F(FixListTest, ReadErrorIsNotTheEndOfTheList) {
  // Reading the start of this process's own memory file fails with EIO: a
  // real read error on a file that opened fine.
#ifdef _WIN32
  GTEST_SKIP() << "a real read error needs Linux's /proc/self/mem";
#endif
  std::filesystem::create_symlink("/proc/self/mem", sandbox_.path("c/DISK/MINE.IN"));
  dos::DosFile input;
  ASSERT_TRUE(input.open("MINE.IN", dos::OpenMode::kRead, dos::DataMode::kText));
  // The reader sees the same null line at a read error as at the end of the file, and tells them
  // apart by asking the stream for its error.
  EXPECT_EQ(read_open(input).end, ListEnd::kReadError);
  EXPECT_NE(input.error(), 0);
}

TEST(ParseHexWordTest, TakesOneNumberAndMovesPastIt) {
  struct Case {
    const char* text;
    int value;
    std::size_t rest;  // where the cursor stays, from the start
  };
  // "0x1F" stops at the x with value 0 and the cursor at 1; a further call from there would behave
  // like "x1F" and give 0x1F. "A0B0" loses its leading A and reads 0B0. Without any digit the
  // cursor runs to the terminator, so repeated calls keep giving 0.
  const std::vector<Case> cases = {
      {"0001 0002", 1, 4},   {"  12ab,", 0x12AB, 6}, {"A0B0", 0x00B0, 4}, {"FFFF 7", 7, 6},
      {"123456", 0x3456, 6}, {"0x1F", 0, 1},         {"x1F", 0x1F, 3},    {"", 0, 0},
      {"  \n", 0, 3},        {"9g", 9, 1},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    EXPECT_EQ(parse_hex_word(&cursor), c.value) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), c.rest) << c.text;
  }
}

}  // namespace
}  // namespace vtr
