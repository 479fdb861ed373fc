#include "installer/fs_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace installer {
namespace {

// The lines "line01\r\n" to "line<count>\r\n".
std::string numbered_lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    text += "line" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  }
  return text;
}

// The entries of `text` as strings, with a "+" in front of a continuation.
std::vector<std::string> entries_of(const std::string& text) {
  ConfigTable table = read_config_table(text);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < table.count; ++i) {
    const ConfigEntry& e = table.entries[i];
    out.push_back((e.starts_line ? "" : "+") + text.substr(e.begin, e.end - e.begin));
  }
  return out;
}

TEST(ConfigTableTest, SplitsLinesAsTheDosTextReaderDoes) {
  const std::string x79(79, 'x');
  const std::string x78(78, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  } cases[] = {
      // clang-format off
      {"", {}},
      {"a\r\nb\r\n", {"a\r\n", "b\r\n"}},
      {"a\nb", {"a\n", "b"}},
      // A lone CR is an ordinary character, also at the end of the text.
      {"a\rb\r\nc\r", {"a\rb\r\n", "c\r"}},
      // 78 characters and the line end make 79: one entry.
      {x78 + "\r\n", {x78 + "\r\n"}},
      // 79 characters fill the buffer; the line end is the next entry.
      {x79 + "\r\nz", {x79, "+\r\n", "z"}},
      {x79 + "yy\r\n", {x79, "+yy\r\n"}},
      // The text ends at the first Ctrl-Z, also in the middle of a line.
      {"a\r\nb\x1a" "c\r\nd\r\n", {"a\r\n", "b"}},
      {"\x1a" "a\r\n", {}},
      {"a\r\x1a", {"a\r"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entries_of(c.text), c.entries) << "text: " << testing::PrintToString(c.text);
  }
}

TEST(ConfigTableTest, HoldsTwentyEntries) {
  std::string text = numbered_lines(1, 25);
  ConfigTable table = read_config_table(text);
  ASSERT_EQ(table.count, kConfigTableSize);
  EXPECT_EQ(text.substr(table.entries[19].begin, 8), "line20\r\n");
}

TEST(LocatorMatchTest, ComparesElevenCharactersOfALineStart) {
  const std::string x79(79, 'x');
  struct Case {
    std::string text;
    std::size_t found;
  } cases[] = {
      // clang-format off
      {"locator.drv\r\n", 0},
      {"a\r\nLOCATOR.DRV\r\n", 1},
      {"a\r\nLoCaToR.dRv", 1},
      {"locator.drv.old\r\n", 0},
      {"locator.drvX=1\r\n", 0},
      // The later of two matching lines.
      {"locator.drv\r\nb\r\nLocator.drv\r\nc\r\n", 2},
      {" locator.drv\r\n", kConfigTableSize},
      {"locator.dr\r\n", kConfigTableSize},
      {"locator.dr", kConfigTableSize},
      {"locator_drv\r\n", kConfigTableSize},
      {"locator.drw\r\n", kConfigTableSize},
      // Only letters fold: 0x0E is no '.' (0x2E) in any case.
      {"locator\x0e" "drv\r\n", kConfigTableSize},
      {"LOCATOR\x0e" "DRV\r\n", kConfigTableSize},
      // The continuation of a long line does not start a line.
      {x79 + "locator.drv\r\n", kConfigTableSize},
      // A line past the table is not seen.
      {numbered_lines(1, 20) + "locator.drv\r\n", kConfigTableSize},
      // Nor is a line behind a Ctrl-Z.
      {"a\r\n\x1alocator.drv\r\n", kConfigTableSize},
      // clang-format on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_locator_entry(read_config_table(c.text), c.text), c.found)
        << "text: " << testing::PrintToString(c.text);
  }
}

TEST(FsConfigEditTest, AppendsTheDriverLineOnALineOfItsOwn) {
  const std::string drv = "c:\\vtr\\fsvtr.drv\r\n";
  struct Case {
    std::string file;
    std::size_t append_at;
    std::string bytes;
  } cases[] = {
      // clang-format off
      {"", 0, drv},
      {"a\r\n", 3, drv},
      {"a", 1, "\r\n" + drv},
      {"a\n", 2, drv},
      {"a\r", 2, "\r\n" + drv},
      // A trailing Ctrl-Z is dropped: the line goes in its place.
      {"a\r\n\x1a", 3, drv},
      {"\x1a", 0, drv},
      // Only the last Ctrl-Z is dropped; the one before it is a last
      // character that is no line end.
      {"a\r\n\x1a\x1a", 4, "\r\n" + drv},
      // A Ctrl-Z before the last byte stays; the line goes at the physical end.
      {"a\r\n\x1a" "b\r\n", 7, drv},
      {"a\r\n\x1a" "b", 5, "\r\n" + drv},
      // clang-format on
  };
  for (const Case& c : cases) {
    FsConfigEdit edit = edit_fs_config(c.file, "c:\\vtr");
    EXPECT_FALSE(edit.locator_removed) << testing::PrintToString(c.file);
    EXPECT_EQ(edit.append_at, c.append_at) << testing::PrintToString(c.file);
    EXPECT_EQ(edit.bytes, c.bytes) << testing::PrintToString(c.file);
  }
}

TEST(FsConfigEditTest, RemovesTheLocatorLineAndKeepsEveryOtherByte) {
  const std::string drv = "d:\\nav\\fsvtr.drv\r\n";
  const std::string x79(79, 'x');
  struct Case {
    std::string file;
    std::string bytes;
  } cases[] = {
      // clang-format off
      {"locator.drv\r\n", drv},
      {"a\r\nLOCATOR.DRV\r\nb\r\n", "a\r\nb\r\n" + drv},
      {"locator.drv\r\nb\r\nlocator.drv.old\r\nc", "locator.drv\r\nb\r\nc\r\n" + drv},
      // The removed line was the last and had no line end.
      {"a\r\nlocator.drv", "a\r\n" + drv},
      // Bare LF and lone CR line ends of other lines are kept as they are.
      {"a\nlocator.drv\nb\rc\n", "a\nb\rc\n" + drv},
      // A trailing Ctrl-Z is dropped.
      {"a\r\nlocator.drv\r\n\x1a", "a\r\n" + drv},
      // The driver line ends the text: it goes in front of a Ctrl-Z inside
      // the file, where the simulator still reads it, and whatever follows
      // that Ctrl-Z is kept behind it.
      {"locator.drv\r\n\x1a" "old\r\n", drv + "\x1a" "old\r\n"},
      {"locator.drv\r\nb\x1a" "c", "b\r\n" + drv + "\x1a" "c"},
      {"a\r\nlocator.drv\r\n\x1a\x1a", "a\r\n" + drv + "\x1a"},
      // A long locator line goes whole, its continuation entries too.
      {"a\r\nlocator.drv" + x79 + x79 + "\r\nb\r\n", "a\r\nb\r\n" + drv},
      // Long lines around it are kept whole.
      {x79 + "yy\r\nlocator.drv\r\n" + x79 + "zz", x79 + "yy\r\n" + x79 + "zz\r\n" + drv},
      // clang-format on
  };
  for (const Case& c : cases) {
    FsConfigEdit edit = edit_fs_config(c.file, "d:\\nav");
    EXPECT_TRUE(edit.locator_removed) << testing::PrintToString(c.file);
    EXPECT_EQ(edit.bytes, c.bytes) << testing::PrintToString(c.file);
  }
}

TEST(FsConfigEditTest, KeepsTheLinesPastTheTable) {
  // The locator line among the first twenty entries, more lines behind them,
  // one of them another locator line that the table never sees.
  std::string file = numbered_lines(1, 9) + "locator.drv\r\n" + numbered_lines(11, 30) +
                     "locator.drv\r\n" + numbered_lines(32, 40);
  FsConfigEdit edit = edit_fs_config(file, "c:\\vtr");
  ASSERT_TRUE(edit.locator_removed);
  EXPECT_EQ(edit.bytes, numbered_lines(1, 9) + numbered_lines(11, 30) + "locator.drv\r\n" +
                            numbered_lines(32, 40) + "c:\\vtr\\fsvtr.drv\r\n");
}

TEST(FsConfigEditTest, LongLinesTakeTableEntries) {
  // Ten lines of 100 characters take twenty entries, so the locator line
  // after them is past the table and the driver line is appended.
  std::string file;
  for (char c = 'a'; c < 'k'; ++c) file += std::string(98, c) + "\r\n";
  file += "locator.drv\r\n";
  FsConfigEdit edit = edit_fs_config(file, "c:\\vtr");
  EXPECT_FALSE(edit.locator_removed);
  EXPECT_EQ(edit.append_at, file.size());

  // With one line fewer the locator line is the twentieth entry.
  file.erase(0, 100);
  file.insert(0, "short\r\n");
  edit = edit_fs_config(file, "c:\\vtr");
  ASSERT_TRUE(edit.locator_removed);
  EXPECT_EQ(edit.bytes, file.substr(0, file.size() - 13) + "c:\\vtr\\fsvtr.drv\r\n");
}

}  // namespace
}  // namespace installer
