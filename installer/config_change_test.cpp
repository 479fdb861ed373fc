/*
 * Tests line_changes() in two ways: a table of edits checks each change field by field, and random
 * edits check just that the changes lead to the right file. Both use changed_file(), which applies
 * the changes to the old bytes through a separate line editor and must arrive at the new bytes.
 * The splices have to match `before` and `after` exactly, as line_changes() computes its line
 * windows from their offsets.
 */
#include "installer/config_change.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/line_edit.h"

namespace installer {
namespace {

using Kind = LineChange::Kind;

// Turns `before` into the file the changes describe, by the tests' own model.
std::string changed_file(const std::string& before, const std::vector<LineChange>& changes) {
  test_support::LineEdit edit;
  for (const LineChange& c : changes) {
    // Removed and ended lines are numbered in the old file and added ones in the new, so the lists
    // stay separate and no number is shifted by another change.
    if (c.kind == Kind::kRemove) edit.removed.push_back(c.number);
    if (c.kind == Kind::kEnd) edit.ended.push_back(c.number);
    if (c.kind == Kind::kAdd) edit.added.emplace_back(c.number, c.text + c.line_end);
  }
  return test_support::edit_lines(before, edit);
}

struct ChangeCase {
  const char* name;
  std::string before;
  std::string after;
  std::vector<Splice> splices;
  std::vector<LineChange> changes;
};

TEST(ConfigChangeTest, TellsTheLinesTheSplicesTouch) {
  const std::string drv = "c:\\vtr\\fsvtr.drv";
  // The length of the driver line with its CR LF, 16 + 2 = 18. Appended to the 3 bytes of "a\r\n",
  // it fills bytes 3 to 21 of the new file.
  const std::size_t d = drv.size() + 2;
  const ChangeCase cases[] = {
      {"nothing", "a\r\nb\r\n", "a\r\nb\r\n", {}, {}},
      {"an appended line",
       "a\r\n",
       "a\r\n" + drv + "\r\n",
       {{3, 3, 3, 3 + d}},
       {{Kind::kAdd, 2, drv, "\r\n"}}},
      {"into an empty file", "", drv + "\r\n", {{0, 0, 0, d}}, {{Kind::kAdd, 1, drv, "\r\n"}}},
      {"a last line ended first",
       "a\r\nb",
       "a\r\nb\r\n" + drv + "\r\n",
       {{4, 4, 4, 6 + d}},
       {{Kind::kEnd, 2, "b", "\r\n"}, {Kind::kAdd, 3, drv, "\r\n"}}},
      {"a lone CR stays part of the text",
       "b\r",
       "b\r\r\n",
       {{2, 2, 2, 4}},
       {{Kind::kEnd, 1, "b\r", "\r\n"}}},
      {"a line removed, one appended",
       "[config]\r\nlocator.drv\r\nscenery=on\r\n",
       "[config]\r\nscenery=on\r\n" + drv + "\r\n",
       {{10, 23, 10, 10}, {35, 35, 22, 22 + d}},
       {{Kind::kRemove, 2, "locator.drv", "\r\n"}, {Kind::kAdd, 3, drv, "\r\n"}}},
      {"in front of an inner Ctrl-Z",
       "locator.drv\r\nx\r\n\x1ajunk",
       "x\r\n" + drv + "\r\n\x1ajunk",
       {{0, 13, 0, 0}, {16, 16, 3, 3 + d}},
       {{Kind::kRemove, 1, "locator.drv", "\r\n"}, {Kind::kAdd, 2, drv, "\r\n"}}},
      {"a line split at its Ctrl-Z",
       "locator.drv\r\nx\x1ajunk\n",
       "x\r\n" + drv + "\r\n\x1ajunk\n",
       {{0, 13, 0, 0}, {14, 14, 1, 3 + d}},
       {{Kind::kRemove, 1, "locator.drv", "\r\n"},
        {Kind::kRemove, 2, "x\x1ajunk", "\n"},
        {Kind::kAdd, 1, "x", "\r\n"},
        {Kind::kAdd, 2, drv, "\r\n"},
        {Kind::kAdd, 3, "\x1ajunk", "\n"}}},
      {"a locator line that ends the text, then a Ctrl-Z",
       "a\r\nlocator.drv\x1az",
       "a\r\n" + drv + "\r\n\x1az",
       {{3, 14, 3, 3}, {14, 14, 3, 3 + d}},
       {{Kind::kRemove, 2, "locator.drv\x1az", ""},
        {Kind::kAdd, 2, drv, "\r\n"},
        {Kind::kAdd, 3, "\x1az", ""}}},
      {"a last line without a line end added",
       "a\r\n",
       "a\r\nz",
       {{3, 3, 3, 4}},
       {{Kind::kAdd, 2, "z", ""}}},
  };
  for (const ChangeCase& c : cases) {
    std::vector<LineChange> changes = line_changes(c.before, c.after, c.splices);
    // Fatal, because the loop below would otherwise index past the end of the shorter list.
    ASSERT_EQ(changes.size(), c.changes.size()) << c.name;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      EXPECT_EQ(changes[i].kind, c.changes[i].kind) << c.name << ", change " << i;
      EXPECT_EQ(changes[i].number, c.changes[i].number) << c.name << ", change " << i;
      EXPECT_EQ(changes[i].text, c.changes[i].text) << c.name << ", change " << i;
      EXPECT_EQ(changes[i].line_end, c.changes[i].line_end) << c.name << ", change " << i;
    }
    // Also proves the table itself: changes that match the expected ones must really produce
    // `after`.
    EXPECT_EQ(changed_file(c.before, changes), c.after) << c.name;
  }
}

// Files of a few kinds of line, each edited by random splices that cut and
// insert anywhere, inside lines too: applying the changes told must give the
// edited file.
TEST(ConfigChangeTest, TheChangesToldMakeTheNewFile) {
  // "d\r" and "" have no line feed, so they run into whatever follows: "d\r" and "a\n" make one
  // line.
  const std::vector<std::string> kinds = {"a\r\n", "b\r\n", "a\n", "\r\n", "c\x1a\r\n", "d\r", ""};
  // The fixed seed makes a failure repeat, and the standard defines the sequence mt19937 yields,
  // so plain % gives the same files with each library.
  std::mt19937 random(20260101);
  for (int round = 0; round < 3000; ++round) {
    std::string before;
    for (int line = static_cast<int>(random() % 8); line > 0; --line)
      before += kinds[random() % kinds.size()];
    std::string after;
    std::vector<Splice> splices;
    std::size_t at = 0;
    while (at <= before.size() && random() % 3 != 0) {
      // The loop's test at <= before.size() keeps this subtraction from wrapping around.
      std::size_t from = at + random() % (before.size() - at + 1);
      // % and / group from the left, so the cut is at most half of what remains: with 10 bytes
      // left, 0 to 5 are cut.
      std::size_t to = from + random() % (before.size() - from + 1) / 2;
      std::string inserted = kinds[random() % kinds.size()];
      after += before.substr(at, from - at);
      // Must come before the insertion is appended, while after.size() is still the place where it
      // starts.
      splices.push_back({from, to, after.size(), after.size() + inserted.size()});
      after += inserted;
      // One byte is kept behind each splice, so two splices never touch. A cut that reaches the
      // end has no such byte: `at` is then one past the size, and the test below skips substr(),
      // which would throw.
      at = to + 1;
      if (to == before.size()) break;
      after += before[to];
    }
    if (at < before.size()) after += before.substr(at);
    std::vector<LineChange> changes = line_changes(before, after, splices);
    // Judges the result alone: a list that removed and added more lines than needed would pass
    // here, and the table above is what pins down the exact changes.
    EXPECT_EQ(changed_file(before, changes), after)
        << testing::PrintToString(before) << " to " << testing::PrintToString(after);
  }
}

}  // namespace
}  // namespace installer
