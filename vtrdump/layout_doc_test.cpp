// Holds doc/fix_database.md to the layout constants: each figure in the
// doc's tables, and the worked figures in its text, must be the constants'.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "format/fix_database_layout.h"
#include "tests/support/fix_database_bytes.h"
#include "vtrdump/fix_database_dump.h"

namespace vtrdump {
namespace {

using test_support::cell_offset;
using test_support::make_database;

// Binary mode leaves the line ends as they are in the doc. EXPECT_TRUE is used because ASSERT_TRUE
// can't return from a function with a result; if the open fails, the text is empty and the checks
// that search it fail too.
std::string read_doc() {
  std::ifstream in(VANTREL_LAYOUT_DOC, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << VANTREL_LAYOUT_DOC;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A figure as the doc writes it: 2,956.
std::string figure(std::size_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so a comma put in doesn't shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567. The index is signed because it starts at or below zero
  // for up to three digits.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<std::size_t>(i), ",");
  }
  return digits;
}

// The cells of every table row in the doc, trimmed.
std::vector<std::vector<std::string>> table_rows(const std::string& doc) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(doc);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] != '|') continue;
    std::vector<std::string> cells;
    // Without its leading bar a row doesn't begin with an empty cell, and the closing bar adds
    // none: "| 0 | 34 |" gives "0" and "34".
    std::istringstream parts(line.substr(1));
    std::string cell;
    while (std::getline(parts, cell, '|')) {
      std::size_t begin = cell.find_first_not_of(' ');
      std::size_t end = cell.find_last_not_of(' ');
      // A blank cell has no first non-space, and substr would throw on npos, so it becomes an
      // empty string.
      cells.push_back(begin == std::string::npos ? "" : cell.substr(begin, end - begin + 1));
    }
    rows.push_back(cells);
  }
  return rows;
}

// Rows are found by how their third cell begins, and their first two cells are then compared as
// offset and size. Rewording a field in the doc therefore fails as a missing row.
TEST(LayoutDocTest, TablesGiveTheConstants) {
  struct Row {
    std::string field;  // how the field's cell begins
    std::string offset;
    std::string size;
  };
  const std::vector<Row> expected = {
      {"leading field", figure(vtr::kLeadingFieldOffset), figure(vtr::kLeadingFieldSize)},
      {"marker: the 16-bit word 0xFFFF", figure(vtr::kMarkerOffset), "2"},
      {"data area offset D", figure(vtr::kDataOffsetOffset), "4"},
      {"two-letter index: " + figure(vtr::kIndexCells) + " cells of " +
           figure(vtr::kIndexCellSize) + " bytes",
       figure(vtr::kIndexOffset), figure(vtr::kIndexSize)},
      {"name entries", figure(vtr::kNameAreaOffset), "D - " + figure(vtr::kNameAreaOffset)},
      {"fix records", "D", figure(vtr::kRecordSize) + " × N"},
      {"kind: " + figure(vtr::kKindUserFix) + " for a user-defined fix",
       figure(vtr::kEntryKindOffset), "1"},
      {"record offset: D + " + figure(vtr::kRecordSize) + " × the fix number",
       figure(vtr::kEntryRecordOffset), "4"},
      {"the name's bytes", figure(vtr::kEntryNameOffset), "name length"},
      {"NUL", figure(vtr::kEntryNameOffset) + " + name length", "1"},
      {"five 16-bit words", "0", figure(vtr::kRecordSize)},
  };
  // Figures the doc spells in words or in hexadecimal.
  static_assert(vtr::kMarker == 0xFFFF, "the doc gives the marker as 0xFFFF");
  static_assert(vtr::kRecordWords == 5, "the doc gives five words a record");

  std::vector<std::vector<std::string>> rows = table_rows(read_doc());
  for (const Row& want : expected) {
    bool found = false;
    for (const std::vector<std::string>& row : rows) {
      // Headings and rows of other tables pass through here as well. The search doesn't stop at
      // the first match, so each row that begins with the field's text must give the same figures.
      if (row.size() < 3 || row[2].compare(0, want.field.size(), want.field) != 0) continue;
      found = true;
      EXPECT_EQ(row[0], want.offset) << want.field;
      EXPECT_EQ(row[1], want.size) << want.field;
    }
    EXPECT_TRUE(found) << "no table row for " << want.field;
  }
}

// The doc's text with each run of spaces and line ends made one space.
std::string flowed(const std::string& text) {
  // A phrase may be broken across lines in the doc; after this it can be found as one string.
  std::string out;
  for (char c : text) {
    bool space = c == ' ' || c == '\n';
    if (space && !out.empty() && out.back() == ' ') continue;
    out += space ? ' ' : c;
  }
  return out;
}

TEST(LayoutDocTest, TextGivesTheConstants) {
  std::string doc = flowed(read_doc());
  // The phrases must match the doc word for word, so an edit to one of these sentences needs the
  // same edit here. The last one works out as cell 39 at 40 + 4 * 39 = 196.
  const std::vector<std::string> phrases = {
      "the text `" + std::string(vtr::kLeadingField) + "` and NUL bytes behind it",
      "The header ends at offset " + figure(vtr::kNameAreaOffset),
      "exactly " + figure(vtr::kNameAreaOffset) + " bytes",
      "plus " + figure(vtr::kEntryOverhead) + " bytes",
      "at most " + figure(vtr::kMaxNameLength) + " bytes",
      std::to_string(vtr::kIndexLetters) + " × " + std::to_string(vtr::kIndexLetters) + " table",
      "from 0 to " + figure(vtr::kIndexCells - 1),
      "at file offset " + figure(vtr::kIndexOffset) + " + " + figure(vtr::kIndexCellSize) +
          " × its number",
      "cell `AL` is number " + figure(vtr::index_cell('A', 'L')) + ", at offset " +
          figure(cell_offset("AL")),
  };
  for (const std::string& phrase : phrases) {
    EXPECT_NE(doc.find(phrase), std::string::npos) << "the doc lacks: " << phrase;
  }
}

// Uses the doc as it stands, not flowed, since the line breaks of the listing are part of what is
// compared.
TEST(LayoutDocTest, ExampleListingIsVtrdumps) {
  std::string doc = read_doc();
  std::string start = "`vtrdump` lists it as:\n\n```\n";
  std::size_t begin = doc.find(start);
  // Must stop here: adding to npos would wrap round to a small offset and compare the wrong text.
  ASSERT_NE(begin, std::string::npos);
  begin += start.size();
  // If the closing fence is lacking, this takes the rest of the doc, and the comparison below
  // fails.
  std::string shown = doc.substr(begin, doc.find("```", begin) - begin);
  // Fix 0 of the fixture has the words 1 to 5, as in the doc's example.
  std::string bytes = make_database({{"ALPHA", 0}}, {{"AL", 0}});
  // 2956 bytes of header, 11 of entry and 10 of record.
  EXPECT_EQ(bytes.size(), 2977u);
  EXPECT_EQ(shown, format_fix_database(read_fix_database(bytes)));
}

}  // namespace
}  // namespace vtrdump
