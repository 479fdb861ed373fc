/*
 * Runs zam_config_addition over a table of file ends and compares the text it would append for
 * c:\vtr; no file is touched.
 */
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

}  // namespace
}  // namespace installer
