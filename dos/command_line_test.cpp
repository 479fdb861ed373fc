/*
 * Checks program_name against a table of start paths with either separator, including those that
 * leave nothing and so give the fallback.
 */
#include "dos/command_line.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(CommandLineTest, ProgramNameIsWhatTheUserTyped) {
  struct Case {
    const char* argv0;
    const char* name;
  };
  // A bare ".exe" stays whole because the ending is cut only from names longer than four
  // characters.
  const Case cases[] = {
      {"install", "install"},
      {"/usr/bin/vantrel-install", "vantrel-install"},
      {"./build/dev/installer/install", "install"},
      {"C:\\vtr\\INSTALL.EXE", "INSTALL"},
      {"Z:\\build\\install.exe", "install"},
      {"fixbuild.exe.old", "fixbuild.exe.old"},
      {".exe", ".exe"},
      {"/usr/bin/", "fallback"},
      {"", "fallback"},
      {nullptr, "fallback"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(program_name(c.argv0, "fallback"), c.name) << (c.argv0 ? c.argv0 : "(null)");
  }
}

}  // namespace
}  // namespace dos
