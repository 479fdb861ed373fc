/*
 * Feeds the reader databases with known contents and compares what comes back: the parsed fields,
 * the exact wording of the problems, and the printed form of names. One test spells the file out
 * byte by byte, so the layout is checked apart from the make_database fixture that the database
 * tests after it build on. Those tests put their bytes through problems_of or the reader directly.
 * Many offsets are plain numbers worked out from the lengths of the names, so a change to the
 * layout or to a fixture name means working them out again.
 */
#include "vtrdump/fix_database_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fix_database_bytes.h"
#include "vtrdump/fix_database_dump.h"

namespace vtrdump {
namespace {

using test_support::cell_offset;
using test_support::make_database;
using test_support::put_dword;
using test_support::put_word;
using test_support::TestFix;

using namespace std::string_literals;

using Cells = std::vector<std::pair<std::string, int>>;

// A newline ends each problem, so an empty result means a well-formed database, and a comparison
// also pins the number and order of the problems.
std::string problems_of(const std::string& bytes) {
  std::string out;
  for (const std::string& problem : read_fix_database(bytes).problems) out += problem + "\n";
  return out;
}

// The sizes add up to the offsets checked below: 34 zero bytes, the marker at 34, D at 36 and the
// index from 40 make 2956 bytes, and an entry of 1 + 4 + 5 + 1 = 11 bytes puts the record at 2967.
TEST(FixDatabaseReaderTest, ReadsTheOneFixExample) {
  // One fix ALPHA with the words 1 to 5, byte by byte.
  std::string bytes(34, '\0');
  // The s suffix keeps the zero bytes inside the literal; as a plain C string it would end at the
  // first of them. Numbers are stored low byte first, so 97 0B 00 00 is 0x0B97 = 2967.
  bytes +=
      "\xff\xff"
      "\x97\x0b\x00\x00"s;
  bytes += std::string(2916, '\0');
  // Cell AL is number 1 * 27 + 12 = 39, at 40 + 4 * 39 = 196. It holds 0x0B8C = 2956, where
  // ALPHA's entry starts.
  bytes.replace(196, 4, "\x8c\x0b\x00\x00"s);
  bytes +=
      "\x06\x97\x0b\x00\x00"
      "ALPHA\0"s;
  bytes += "\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00"s;

  FixDatabase db = read_fix_database(bytes);
  EXPECT_EQ(db.problems, std::vector<std::string>{});
  EXPECT_EQ(db.data_offset, 2967u);
  EXPECT_EQ(db.record_count, 1u);
  // Ends the test if the count is wrong, since entries[0] of an empty vector must not be touched.
  ASSERT_EQ(db.entries.size(), 1u);
  const NameEntry& entry = db.entries[0];
  EXPECT_EQ(entry.offset, 2956u);
  EXPECT_EQ(entry.kind, 6);
  EXPECT_EQ(entry.record_offset, 2967u);
  EXPECT_EQ(entry.name, "ALPHA");
  EXPECT_TRUE(entry.has_record);
  EXPECT_EQ(entry.fix_number, 0u);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(entry.words, (std::array<std::uint16_t, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(db.index[39], 2956u);
  // Compares addresses: the lookup must give the element inside db.entries itself, and an offset
  // one byte into an entry finds nothing.
  EXPECT_EQ(entry_at(db, 2956), &entry);
  EXPECT_EQ(entry_at(db, 2957), nullptr);
}

// The number beside a name is its fix number, which picks its record; the number beside a cell is
// a position in `fixes`. With BETA, fix 1, listed first, cell BE takes 0.
struct GoodCase {
  const char* name;
  std::vector<TestFix> fixes;
  Cells cells;
};

TEST(FixDatabaseReaderTest, AcceptsWhatTheFillingRuleGives) {
  // The first letter picks the row and the second the column, with @ for a second byte that is
  // missing or no letter. A small first letter stays in the row reached, so alpha after BETA sets
  // BL. A run of names on one cell sets it once, but after another cell it is set again: AA, A_,
  // Aa leaves AA at position 2.
  const std::vector<GoodCase> cases = {
      {"no fixes", {}, {}},
      {"a run of one pair sets its cell once", {{"ALPHA", 0}, {"ALTO", 1}}, {{"AL", 0}}},
      {"a one-letter name sets the cell with @", {{"B", 0}, {"BA", 1}}, {{"B@", 0}, {"BA", 1}}},
      {"equal names in input order", {{"ALPHA", 0}, {"ALPHA", 1}}, {{"AL", 0}}},
      {"a small letter name after a capital one",
       {{"BETA", 1}, {"alpha", 0}},
       {{"BE", 0}, {"BL", 1}}},
      {"an empty name sets nothing", {{"", 1}, {"AB", 0}}, {{"AB", 1}}},
      {"'[' after capitals starts row @", {{"AB", 0}, {"[X", 1}}, {{"AB", 0}, {"@X", 1}}},
      {"a digit first stays in row @", {{"1A", 0}, {"AB", 1}}, {{"@A", 0}, {"AB", 1}}},
      {"a later name sets a cell again", {{"AA", 0}, {"A_", 1}, {"Aa", 2}}, {{"AA", 2}, {"A@", 1}}},
      {"bytes from 0x80 up never set a cell",
       {{"AB", 0}, {"A\x80", 1}, {"\xc1\xd0", 2}},
       {{"AB", 0}}},
      {"the name is compared with its suffix", {{"AB 0", 1}, {"AB", 0}}, {{"AB", 0}}},
      {"a tab and a CR are name bytes", {{"A\tB", 0}, {"AB\r", 1}}, {{"A@", 0}, {"AB", 1}}},
  };
  for (const GoodCase& c : cases) {
    std::string bytes = make_database(c.fixes, c.cells);
    EXPECT_EQ(problems_of(bytes), "") << c.name;
  }
}

// `problems` is the whole report, so whatever else a damage upsets must be listed with it.
struct BadCase {
  const char* name;
  std::function<void(std::string*)> damage;
  std::string problems;
};

TEST(FixDatabaseReaderTest, NamesEachProblem) {
  // ALPHA at 2956 and BETA at 2967, D = 2977, records at 2977 and 2987, 2997 bytes.
  const std::string good = make_database({{"ALPHA", 0}, {"BETA", 1}}, {{"AL", 0}, {"BE", 1}});
  ASSERT_EQ(problems_of(good), "");
  // One damage can give several lines. With D = 2976, 2997 - 2976 = 21 bytes are left for records,
  // ALPHA's record at 2977 is one past D, and the NUL of BETA's entry falls outside the name area.
  // The wrapping case uses 0xFFFFFFFE because adding a record's 10 bytes in 32 bits gives 8, which
  // a careless end check would accept.
  const std::vector<BadCase> cases = {
      {"empty file", [](std::string* b) { b->clear(); },
       "the file is 0 bytes long, shorter than the 2956-byte header\n"},
      {"cut inside the header", [](std::string* b) { b->resize(2955); },
       "the file is 2955 bytes long, shorter than the 2956-byte header\n"},
      {"marker", [](std::string* b) { put_word(b, 34, 0x1234); },
       "offset 34: the marker is 0x1234, not 0xFFFF\n"},
      {"D inside the header", [](std::string* b) { put_dword(b, 36, 2955); },
       "offset 36: the data area offset D = 2955 lies inside the header, which ends at 2956\n"},
      {"D beyond the end", [](std::string* b) { put_dword(b, 36, 0xFFFFFFFF); },
       "offset 36: the data area offset D = 4294967295 lies beyond the end of the file "
       "(2997 bytes)\n"},
      {"a byte too many", [](std::string* b) { b->push_back('\0'); },
       "offset 36: the data area offset D = 2977 leaves 21 bytes for the fix records, not a "
       "whole number of 10-byte records\n"},
      {"D one byte early", [](std::string* b) { put_dword(b, 36, 2976); },
       "offset 36: the data area offset D = 2976 leaves 21 bytes for the fix records, not a "
       "whole number of 10-byte records\n"
       "offset 2956: the name entry 'ALPHA' has the record offset 2977, which is not D plus a "
       "multiple of 10\n"
       "offset 2967: the name entry runs past the end of the name area at D = 2976\n"},
      {"an entry cut short by D",
       [](std::string* b) {
         // Three bytes are too few for an entry, and they move the records up by three. D and both
         // record offsets, one byte into their entries at 2956 and 2967, move along, so that the
         // stub is the only problem.
         b->insert(2977, std::string("\x06\x00\x00", 3));
         put_dword(b, 36, 2980);
         put_dword(b, 2957, 2980);
         put_dword(b, 2968, 2990);
       },
       "offset 2977: the name entry runs past the end of the name area at D = 2980\n"},
      {"kind", [](std::string* b) { (*b)[2956] = 7; },
       "offset 2956: the name entry 'ALPHA' has kind 7, not 6\n"},
      {"record offset before the data area", [](std::string* b) { put_dword(b, 2957, 10); },
       "offset 2956: the name entry 'ALPHA' has the record offset 10, outside the data area of "
       "whole records (2977 to 2997)\n"},
      {"record offset at the end", [](std::string* b) { put_dword(b, 2957, 2997); },
       "offset 2956: the name entry 'ALPHA' has the record offset 2997, outside the data area of "
       "whole records (2977 to 2997)\n"},
      {"record offset that would wrap", [](std::string* b) { put_dword(b, 2957, 0xFFFFFFFE); },
       "offset 2956: the name entry 'ALPHA' has the record offset 4294967294, outside the data "
       "area of whole records (2977 to 2997)\n"},
      {"record offset between records", [](std::string* b) { put_dword(b, 2957, 2978); },
       "offset 2956: the name entry 'ALPHA' has the record offset 2978, which is not D plus a "
       "multiple of 10\n"},
      {"two entries share a record", [](std::string* b) { put_dword(b, 2968, 2977); },
       "offset 2967: the name entry 'BETA' has the same record offset, 2977, as the entry at "
       "offset 2956\n"},
      {"a record nobody uses", [](std::string* b) { b->append(10, '\0'); },
       "the file holds 2 name entries but 3 fix records\n"},
      {"names out of order",
       [](std::string* b) {
         *b = make_database({{"BETA", 1}, {"ALPHA", 0}}, {{"BE", 0}, {"BL", 1}});
       },
       "offset 2966: the names are out of order: 'ALPHA' (fix 0) comes after 'BETA' (fix 1)\n"},
      {"equal names against input order",
       [](std::string* b) {
         *b = make_database({{"A", 1}, {"A", 0}}, {{"A@", 0}});
       },
       "offset 2963: the names are out of order: 'A' (fix 0) comes after 'A' (fix 1)\n"},
      {"cell not on an entry", [](std::string* b) { put_dword(b, 196, 2957); },
       "offset 196: the index cell AL holds 2957, not the start of a name entry\n"},
      {"cell at the wrong entry", [](std::string* b) { put_dword(b, 196, 2967); },
       "offset 196: the index cell AL holds 2967 ('BETA'), the filling rule gives 2956 "
       "('ALPHA')\n"},
      {"cell not set", [](std::string* b) { put_dword(b, 196, 0); },
       "offset 196: the index cell AL holds 0, the filling rule gives 2956 ('ALPHA')\n"},
      {"cell the rule never sets", [](std::string* b) { put_dword(b, cell_offset("ZZ"), 2956); },
       "offset 2952: the index cell ZZ holds 2956 ('ALPHA'), the filling rule gives 0\n"},
  };
  for (const BadCase& c : cases) {
    // Each case starts from a fresh copy, so no damage carries over to the next.
    std::string bytes = good;
    c.damage(&bytes);
    EXPECT_EQ(problems_of(bytes), c.problems) << c.name;
  }
}

TEST(FixDatabaseReaderTest, ReadsNothingOutsideTheBytes) {
  // Each prefix sits in a heap block of exactly its size, so that the
  // sanitizer build catches a read past the end. Every prefix but the whole
  // file is damaged and must say so.
  const std::string good =
      make_database({{"ALPHA", 0}, {"B", 2}, {"BETA", 1}}, {{"AL", 0}, {"B@", 1}, {"BE", 2}});
  // Some cuts fall between records: here D is 2984 and the whole file 3014 bytes, so 3004 bytes
  // still hold two whole records, but B's record, fix 2, would start right at the end.
  for (std::size_t size = 0; size <= good.size(); ++size) {
    // A std::string keeps a NUL behind its last byte, so a read one byte too far would go
    // unnoticed there.
    std::unique_ptr<char[]> block(new char[size]);
    std::copy(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size), block.get());
    FixDatabase db = read_fix_database(std::string_view(block.get(), size));
    // The result is dropped; the call is here so that formatting a damaged database is run under
    // the same bounds.
    format_fix_database(db);
    EXPECT_EQ(db.problems.empty(), size == good.size()) << size;
  }
}

// Spaces are escaped only at either end of a name, where they would not be seen, and a backslash
// is doubled so that it can't pass for an escape. Exactly 64 bytes print in full; 66 are cut to
// the first 64, with the full length behind them.
TEST(FixDatabaseReaderTest, EscapesNamesForPrinting) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ALPHA", "ALPHA"},
      {"NEW FIX", "NEW FIX"},
      {" ALPHA", "\\x20ALPHA"},
      {"ALPHA ", "ALPHA\\x20"},
      {"A\tB\r", "A\\x09B\\x0D"},
      {"\x1b[2J", "\\x1B[2J"},
      {"\xe9t\xe9", "\\xE9t\\xE9"},
      {"a\\b", "a\\\\b"},
      {"\x7f", "\\x7F"},
      {"", ""},
      {std::string(64, 'A'), std::string(64, 'A')},
      {std::string(64, 'A') + " B", std::string(64, 'A') + "... (66 bytes)"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(escape_name(name), shown) << name;
}

}  // namespace
}  // namespace vtrdump
