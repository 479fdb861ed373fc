/*
 * Builds database images in memory, damages some of them, and compares the whole listing text
 * exactly. Each image passes through the reader and then the formatter, so a change in either can
 * fail these tests.
 */
#include "vtrdump/fix_database_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fix_database_bytes.h"

namespace vtrdump {
namespace {

using test_support::cell_offset;
using test_support::make_database;
using test_support::put_dword;

// The parsed entries hold views into the bytes, so `bytes` must outlive the formatting; the
// reader's problems are dropped here.
std::string listing(const std::string& bytes) {
  return format_fix_database(read_fix_database(bytes));
}

TEST(FixDatabaseDumpTest, ListsFixesCountAndCells) {
  // Names take 11, 7 and 10 bytes from 2956, so records start at 2984 (BA8); ALPHA, fix 2, lies 20
  // bytes further, at BBC.
  std::string bytes =
      make_database({{"ALPHA", 2}, {"B", 0}, {"BETA", 1}}, {{"AL", 0}, {"B@", 1}, {"BE", 2}});
  EXPECT_EQ(listing(bytes),
            "ALPHA    6  00000BBC  0021 0022 0023 0024 0025\n"
            "B        6  00000BA8  0001 0002 0003 0004 0005\n"
            "BETA     6  00000BB2  0011 0012 0013 0014 0015\n"
            "3 fixes\n"
            "AL -> ALPHA\n"
            "B@ -> B\n"
            "BE -> BETA\n");
}

TEST(FixDatabaseDumpTest, ListsEdgeCases) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string listing;
  };
  std::string damaged = make_database({{"AL\t", 0}, {"", 1}}, {{"A@", 0}});
  // Offset 1 lies before the data area, so has_record stays false and the words print as dashes.
  put_dword(&damaged, 2956 + 1, 1);           // AL\t's record offset
  // Zero would hide the cell; 7 is listed, but no entry starts there.
  put_dword(&damaged, cell_offset("ZZ"), 7);  // a cell on no entry
  const std::vector<Case> cases = {
      {"no fixes", make_database({}, {}), "0 fixes\n"},
      {"one fix", make_database({{"X", 0}}, {{"X@", 0}}),
       "X    6  00000B93  0001 0002 0003 0004 0005\n1 fix\nX@ -> X\n"},
      {"damaged", damaged,
       "AL\\x09    6  00000001  ---- ---- ---- ---- ----\n"
       "\"\"        6  00000BA5  0011 0012 0013 0014 0015\n"
       "2 fixes\n"
       "A@ -> AL\\x09\n"
       "ZZ -> offset 00000007, no name entry there\n"},
      {"a long name widens no other line",
       make_database({{std::string(40, 'A'), 0}, {"B", 1}}, {{"AA", 0}, {"B@", 1}}),
       std::string(40, 'A') + "    6  00000BC1  0001 0002 0003 0004 0005\n" + "B" +
           std::string(32, ' ') + "    6  00000BCB  0011 0012 0013 0014 0015\n" +
           "2 fixes\nAA -> " + std::string(40, 'A') + "\nB@ -> B\n"},
      {"too short for a header", std::string(100, '\xff'), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(listing(c.bytes), c.listing) << c.name;
}

}  // namespace
}  // namespace vtrdump
