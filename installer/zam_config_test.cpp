#include "installer/zam_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace installer {
namespace {

TEST(ZamConfigTest, TheDriverLineStartsALineOfItsOwn) {
  struct Case {
    std::string file_end;
    std::string addition;
  };
  const std::vector<Case> cases = {
      {"sound=on\r\n", "driver=c:\\vtr\\vtr.drv\n"}, {"sound=on\n", "driver=c:\\vtr\\vtr.drv\n"},
      {"sound=on", "\ndriver=c:\\vtr\\vtr.drv\n"},   {"sound=on\r", "\ndriver=c:\\vtr\\vtr.drv\n"},
      {"a\x1a", "\ndriver=c:\\vtr\\vtr.drv\n"},  // the second of two Ctrl-Zs stays
      {"", "\ndriver=c:\\vtr\\vtr.drv\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zam_config_addition(c.file_end, "c:\\vtr"), c.addition)
        << testing::PrintToString(c.file_end);
  }
}

TEST(ZamConfigTest, TheEditTellsTheLinesItAdds) {
  using Kind = LineChange::Kind;
  struct Case {
    std::string file;
    std::vector<LineChange> lines;
  };
  const std::string driver = "driver=c:\\vtr\\vtr.drv";
  const std::vector<Case> cases = {
      {"video=vga\r\n", {{Kind::kAdd, 2, driver, "\r\n"}}},
      {"video=vga", {{Kind::kEnd, 1, "video=vga", "\r\n"}, {Kind::kAdd, 2, driver, "\r\n"}}},
      {"", {{Kind::kAdd, 1, "", "\r\n"}, {Kind::kAdd, 2, driver, "\r\n"}}},
      {"a\x1a", {{Kind::kEnd, 1, "a\x1a", "\r\n"}, {Kind::kAdd, 2, driver, "\r\n"}}},
  };
  for (const Case& c : cases) {
    ZamConfigEdit edit = edit_zam_config(c.file, "c:\\vtr");
    EXPECT_EQ(edit.addition, zam_config_addition(c.file, "c:\\vtr"));
    ASSERT_EQ(edit.lines.size(), c.lines.size()) << testing::PrintToString(c.file);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(edit.lines[i].kind, c.lines[i].kind) << testing::PrintToString(c.file);
      EXPECT_EQ(edit.lines[i].number, c.lines[i].number) << testing::PrintToString(c.file);
      EXPECT_EQ(edit.lines[i].text, c.lines[i].text) << testing::PrintToString(c.file);
    }
  }
}

}  // namespace
}  // namespace installer
