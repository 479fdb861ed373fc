/*
 * Checks line_changes() in two ways: against exact changes written out for small files, and by
 * applying the changes told to the old file and comparing the outcome with the new one.
 * changed_file() does the applying through a line editor that belongs to the tests, so a wrong
 * number or line end shows up as a wrong file. The second way needs no expected changes, which
 * lets it cover random files and a file beyond the search's limit.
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
  // Removed and ended lines are numbered in the old file and added ones in the new file, so they
  // go into separate lists and no number has to be shifted for the changes before it.
  for (const LineChange& c : changes) {
    if (c.kind == Kind::kRemove) edit.removed.push_back(c.number);
    if (c.kind == Kind::kEnd) edit.ended.push_back(c.number);
    // The line end is joined on again because an added line may end in CR LF, in a lone LF or in
    // nothing.
    if (c.kind == Kind::kAdd) edit.added.emplace_back(c.number, c.text + c.line_end);
  }
  return test_support::edit_lines(before, edit);
}

struct ChangeCase {
  const char* name;
  std::string before;
  std::string after;
  std::vector<LineChange> changes;
};

TEST(ConfigChangeTest, TellsTheFewestLinesThatChange) {
  const std::string drv = "c:\\vtr\\fsvtr.drv";
  // Lines are compared with their line ends, so "b" and "b\r\n" first come out as a removal and an
  // addition, which are then folded into one kEnd. Only a line feed ends a line: "x\x1ajunk\n" is
  // a single line, and splitting it at the Ctrl-Z costs one removal and two additions.
  const ChangeCase cases[] = {
      {"nothing", "a\r\nb\r\n", "a\r\nb\r\n", {}},
      {"an appended line", "a\r\n", "a\r\n" + drv + "\r\n", {{Kind::kAdd, 2, drv, "\r\n"}}},
      {"into an empty file", "", drv + "\r\n", {{Kind::kAdd, 1, drv, "\r\n"}}},
      {"a last line ended first",
       "a\r\nb",
       "a\r\nb\r\n" + drv + "\r\n",
       {{Kind::kEnd, 2, "b", "\r\n"}, {Kind::kAdd, 3, drv, "\r\n"}}},
      {"a lone CR stays part of the text", "b\r", "b\r\r\n", {{Kind::kEnd, 1, "b\r", "\r\n"}}},
      {"a line removed, one appended",
       "[config]\r\nlocator.drv\r\nscenery=on\r\n",
       "[config]\r\nscenery=on\r\n" + drv + "\r\n",
       {{Kind::kRemove, 2, "locator.drv", "\r\n"}, {Kind::kAdd, 3, drv, "\r\n"}}},
      {"in front of an inner Ctrl-Z",
       "locator.drv\r\nx\r\n\x1ajunk",
       "x\r\n" + drv + "\r\n\x1ajunk",
       {{Kind::kRemove, 1, "locator.drv", "\r\n"}, {Kind::kAdd, 2, drv, "\r\n"}}},
      {"a line split at its Ctrl-Z",
       "locator.drv\r\nx\x1ajunk\n",
       "x\r\n" + drv + "\r\n\x1ajunk\n",
       {{Kind::kRemove, 1, "locator.drv", "\r\n"},
        {Kind::kRemove, 2, "x\x1ajunk", "\n"},
        {Kind::kAdd, 1, "x", "\r\n"},
        {Kind::kAdd, 2, drv, "\r\n"},
        {Kind::kAdd, 3, "\x1ajunk", "\n"}}},
      {"lines removed",
       "d\r\na\r\nd\r\nb\r\nd",
       "a\r\nb\r\n",
       {{Kind::kRemove, 1, "d", "\r\n"},
        {Kind::kRemove, 3, "d", "\r\n"},
        {Kind::kRemove, 5, "d", ""}}},
      {"a last line without a line end added", "a\r\n", "a\r\nz", {{Kind::kAdd, 2, "z", ""}}},
  };
  for (const ChangeCase& c : cases) {
    std::vector<LineChange> changes = line_changes(c.before, c.after);
    // A wrong count must end the test here, since the loop below indexes both vectors by the same
    // i.
    ASSERT_EQ(changes.size(), c.changes.size()) << c.name;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      EXPECT_EQ(changes[i].kind, c.changes[i].kind) << c.name << ", change " << i;
      EXPECT_EQ(changes[i].number, c.changes[i].number) << c.name << ", change " << i;
      EXPECT_EQ(changes[i].text, c.changes[i].text) << c.name << ", change " << i;
      EXPECT_EQ(changes[i].line_end, c.changes[i].line_end) << c.name << ", change " << i;
    }
    EXPECT_EQ(changed_file(c.before, changes), c.after) << c.name;
  }
}

// Files of a few kinds of line, each edited by a random mix of removals
// and additions: applying the changes told must give the edited file, and
// they are never more than the edit made. A line without a line end can
// only be the last.
TEST(ConfigChangeTest, TheChangesToldMakeTheNewFile) {
  // So few kinds make equal lines frequent, which gives the search many ways to match them; two
  // kinds differ only in their line end.
  const std::vector<std::string> kinds = {"a\r\n", "b\r\n", "a\n", "\r\n", "c\x1a\r\n"};
  // The fixed seed repeats the same rounds on each run, so a failure can be reproduced.
  std::mt19937 random(20260101);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> lines(random() % 12);
    for (std::string& line : lines) line = kinds[random() % kinds.size()];
    std::string before;
    for (const std::string& line : lines) before += line;
    std::size_t edits = 0;
    std::vector<std::string> edited;
    for (const std::string& line : lines) {
      if (random() % 4 == 0) {
        ++edits;
      } else {
        edited.push_back(line);
      }
      // An addition may put back the very kind just removed, which counts as two edits but changes
      // nothing; `edits` is therefore an upper limit, not the exact number.
      if (random() % 5 == 0) {
        edited.push_back(kinds[random() % kinds.size()]);
        ++edits;
      }
    }
    std::string after;
    for (const std::string& line : edited) after += line;
    if (random() % 3 == 0) before += "d\r";
    if (random() % 3 == 0) after += random() % 2 == 0 ? "d\r" : "e";
    // The unended tails can cost one removal and one addition more, as when "d\r" gives way to
    // "e".
    edits += 2;
    std::vector<LineChange> changes = line_changes(before, after);
    EXPECT_EQ(changed_file(before, changes), after)
        << testing::PrintToString(before) << " to " << testing::PrintToString(after);
    // This limit holds only for a shortest edit; with at most 13 lines before and 25 after, the
    // search stays far below kMaxDifferences.
    EXPECT_LE(changes.size(), edits) << testing::PrintToString(before);
  }
}

TEST(ConfigChangeTest, AFileOfManyChangesIsStillToldExactly) {
  std::string before;
  std::string after;
  for (int i = 0; i < 3000; ++i) {
    before += "line " + std::to_string(i) + "\r\n";
    if (i % 2 == 0) after += "line " + std::to_string(i) + "\r\n";
  }
  // Only the resulting file is compared, because past the limit the changes are no longer the
  // fewest.
  EXPECT_EQ(changed_file(before, line_changes(before, after)), after);
}

}  // namespace
}  // namespace installer
