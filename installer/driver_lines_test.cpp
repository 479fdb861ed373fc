/*
 * Checks the removal of driver lines and the wording of the earlier-line notice on strings alone,
 * with no host and no configuration file behind them. Two tables of cases carry most of it: one
 * pairs a file's bytes with what the removal keeps and takes out, the other pairs an already
 * edited file with the notice it must give. Both hand in is_c_vtr as the directory test, so no
 * path is resolved. A test between them records which directories the removal asks about.
 */
#include "installer/driver_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace installer {
namespace {

// Stands in for "leads to the same folder": c:\vtr in either case, with or
// without a trailing backslash.
bool is_c_vtr(std::string_view dir) {
  std::string folded;
  for (char c : dir) folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  while (!folded.empty() && folded.back() == '\\') folded.pop_back();
  // A directory made only of backslashes is trimmed to nothing and does not match.
  return folded == "c:\\vtr";
}

// One file before and after the removal; `kept` is compared byte for byte, line ends included.
struct RemovalCase {
  const char* name;
  DriverLineForm form;
  std::string file;
  std::string kept;
  std::vector<std::size_t> removed;  // the numbers of the lines taken out
};

TEST(DriverLinesTest, TakesOutExactlyTheInstallDirectorysLines) {
  // Without a line end, so that each case adds its own. With CR CR LF only the LF and one CR are
  // dropped; the CR left over keeps the text from ending in \vtr.drv, and the line stays.
  const std::string zam = "driver=c:\\vtr\\vtr.drv";
  const std::string fs = "c:\\vtr\\fsvtr.drv";
  const RemovalCase cases[] = {
      {"the only line", kZamDriverLine, zam + "\r\n", "", {1}},
      {"other lines keep their bytes and line ends",
       kZamDriverLine,
       "video=vga\r\n" + zam + "\r\nsound=sb\nlast",
       "video=vga\r\nsound=sb\nlast",
       {2}},
      {"two runs, two lines",
       kZamDriverLine,
       zam + "\r\nsound=sb\r\n" + zam + "\r\n",
       "sound=sb\r\n",
       {1, 3}},
      {"typed otherwise",
       kZamDriverLine,
       "driver=C:\\VTR\\vtr.drv\r\ndriver=c:\\vtr\\\\vtr.drv\r\n",
       "",
       {1, 2}},
      {"another directory's line stays",
       kZamDriverLine,
       "driver=d:\\nav\\vtr.drv\r\n" + zam + "\r\n",
       "driver=d:\\nav\\vtr.drv\r\n",
       {2}},
      {"behind an inner Ctrl-Z",
       kZamDriverLine,
       "a\r\n\x1ajunk\r\n" + zam + "\r\n",
       "a\r\n\x1ajunk\r\n",
       {3}},
      {"a last line without a line end", kZamDriverLine, "a\r\n" + zam, "a\r\n", {2}},
      {"a bare LF ends a line", kZamDriverLine, zam + "\nb", "b", {1}},
      {"a CR of the line's own text", kZamDriverLine, zam + "\r\r\n", zam + "\r\r\n", {}},
      {"the fixed text in capitals is the user's",
       kZamDriverLine,
       "DRIVER=c:\\vtr\\vtr.drv\r\ndriver=c:\\vtr\\VTR.DRV\r\n",
       "DRIVER=c:\\vtr\\vtr.drv\r\ndriver=c:\\vtr\\VTR.DRV\r\n",
       {}},
      {"more around the line",
       kZamDriverLine,
       " " + zam + "\r\n" + zam + ".old\r\n\x1a" + zam,
       " " + zam + "\r\n" + zam + ".old\r\n\x1a" + zam,
       {}},
      {"no directory", kZamDriverLine, "driver=\\vtr.drv\r\n", "driver=\\vtr.drv\r\n", {}},
      {"the other simulator's line", kZamDriverLine, fs + "\r\n", fs + "\r\n", {}},
      {"the Flight Simulator's line",
       kFsDriverLine,
       "[config]\r\n" + fs + "\r\n\x1anotes" + "\r\n" + fs,
       "[config]\r\n\x1anotes\r\n",
       {2, 4}},
      {"ZAM's line in the Flight Simulator's file",
       kFsDriverLine,
       zam + "\r\nlocator.drv\r\n",
       zam + "\r\nlocator.drv\r\n",
       {}},
      {"empty", kFsDriverLine, "", "", {}},
  };
  for (const RemovalCase& c : cases) {
    DriverLineRemoval removal = remove_driver_lines(c.file, c.form, is_c_vtr);
    EXPECT_EQ(removal.bytes, c.kept) << c.name;
    std::vector<std::size_t> numbers;
    for (const RemovedLine& line : removal.removed) {
      numbers.push_back(line.number);
      std::string_view dir;
      // Parsing the reported text again shows that it lost its line end: a CR left on it would
      // fail the form. The directory is set only when the form matches, so that test comes first.
      EXPECT_TRUE(driver_line_dir(line.text, c.form, &dir) && is_c_vtr(dir)) << c.name;
    }
    EXPECT_EQ(numbers, c.removed) << c.name;
  }
}

TEST(DriverLinesTest, TheDirectoryIsTheTextBetweenTheFixedParts) {
  std::vector<std::string> asked;
  auto record = [&](std::string_view dir) {
    asked.emplace_back(dir);
    // Refusing every directory keeps all lines in; only the questions asked matter here.
    return false;
  };
  // A line with no text between them names no directory, not even an
  // empty one that a test could take for the current folder.
  remove_driver_lines(
      "driver=c:\\vtr\\\\vtr.drv\r\ndriver=\\vtr.drv\r\ndriver=x\\vtr.drv\r\nsound=sb\r\n",
      kZamDriverLine, record);
  // Four lines give two questions. The second line is 15 characters, exactly the 7 and 8 of the
  // fixed parts, so it is turned down before the test is asked; the last lacks the form.
  EXPECT_EQ(asked, (std::vector<std::string>{"c:\\vtr\\", "x"}));
  EXPECT_EQ(driver_line_text(kZamDriverLine, "d:\\nav"), "driver=d:\\nav\\vtr.drv");
  EXPECT_EQ(driver_line_text(kFsDriverLine, "d:\\nav"), "d:\\nav\\fsvtr.drv");
}

struct NoticeCase {
  const char* name;
  DriverLineForm form;
  std::string file;  // with the added line
  // The added line is left out by this number, not by its text, which an earlier line may share.
  std::size_t added;
  std::string notice;
};

TEST(DriverLinesTest, ANoticeNamesTheLineThatWasThereAndWhatTheRemovalTakes) {
  const std::string zam = "driver=c:\\vtr\\vtr.drv\r\n";
  const std::string path = "c:\\zam\\config.zam";
  const NoticeCase cases[] = {
      {"the first installation", kZamDriverLine, "video=vga\r\n" + zam, 2, ""},
      {"a new file", kFsDriverLine, "c:\\vtr\\fsvtr.drv\r\n", 1, ""},
      {"a second one into the same directory", kZamDriverLine,
       "video=vga\r\ndriver=C:\\VTR\\\\vtr.drv\r\n" + zam, 3,
       path + " already had a driver line for c:\\vtr (line 2: driver=C:\\VTR\\\\vtr.drv), so "
              "it now has two; --uninstall of c:\\vtr takes both out"},
      {"a third one", kZamDriverLine, zam + "sound=sb\r\n" + zam + zam, 4,
       path + " already had 2 driver lines for c:\\vtr (the last is line 3: "
              "driver=c:\\vtr\\vtr.drv), so it now has 3; --uninstall of c:\\vtr takes all of "
              "them out"},
      {"another directory's line", kZamDriverLine, "driver=d:\\nav\\vtr.drv\r\n" + zam, 2,
       path + " already had a driver line for another install directory (line 1: "
              "driver=d:\\nav\\vtr.drv), so the simulator now loads 2 drivers; --uninstall of each "
              "directory takes out its own line"},
      {"two other directories' lines", kZamDriverLine,
       "driver=d:\\nav\\vtr.drv\r\ndriver=d:\\old\\vtr.drv\r\n" + zam, 3,
       path + " already had 2 driver lines for other install directories (the last is line 2: "
              "driver=d:\\old\\vtr.drv), so the simulator now loads 3 drivers; --uninstall of "
              "each directory takes out its own line"},
      {"this directory's line counts before another's", kZamDriverLine,
       zam + "driver=d:\\nav\\vtr.drv\r\n" + zam, 3,
       path + " already had a driver line for c:\\vtr (line 1: driver=c:\\vtr\\vtr.drv), so "
              "it now has two; --uninstall of c:\\vtr takes both out"},
      {"behind a Ctrl-Z, and the added line before text that follows", kFsDriverLine,
       "[config]\r\nc:\\vtr\\fsvtr.drv\r\n\x1anotes\r\nc:\\vtr\\fsvtr.drv\r\n", 2,
       path + " already had a driver line for c:\\vtr (line 4: c:\\vtr\\fsvtr.drv), so "
              "it now has two; --uninstall of c:\\vtr takes both out"},
      {"the other simulator's line is none", kFsDriverLine, zam + "c:\\vtr\\fsvtr.drv\r\n", 2, ""},
  };
  for (const NoticeCase& c : cases) {
    EXPECT_EQ(earlier_line_notice(path, c.file, c.added, c.form, "c:\\vtr", is_c_vtr), c.notice)
        << c.name;
  }
}

}  // namespace
}  // namespace installer
