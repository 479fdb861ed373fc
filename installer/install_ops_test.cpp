/*
 * Checks the text rules and the file probe that the installer's dialogue rests on, down to the
 * exact message a stopped run prints. Cases that print or touch files run on an in-memory host,
 * whose output is compared after a console flush; the pure text cases need no machine.
 */
#include "installer/install_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/console.h"
#include "dos/dos_path.h"
#include "dos/drive_map.h"
#include "dos/machine.h"
#include "dos/memory_host.h"
#include "installer/run_state.h"

namespace installer {
namespace {

// Only the first character counts, so a leading space or Ctrl-Z before the y makes the answer a
// no.
TEST(AnswerIsYesTest, OnlyAFirstLetterYIsYes) {
  const struct {
    const char* answer;
    bool yes;
  } cases[] = {
      {"yes", true}, {"Y", true},   {"y", true},   {"Yellow", true}, {"N", false},
      {"", false},   {" y", false}, {"no", false}, {"\x1ay", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer_is_yes(c.answer), c.yes) << '"' << c.answer << '"';
  }
}

TEST(ComposePathTest, ConcatenatesAsTyped) {
  EXPECT_EQ(compose_path("c:\\vtr", "\\area01.vtr"), "c:\\vtr\\area01.vtr");
  // The doubled backslash stays, since joining never normalizes.
  EXPECT_EQ(compose_path("c:\\vtr\\", "\\area01.vtr"), "c:\\vtr\\\\area01.vtr");
  EXPECT_EQ(compose_path("", "\\config.zam"), "\\config.zam");
}

TEST(ComposePathTest, TheLongestPathThatFitsTheBuffersIsKept) {
  // \vtr.pth is 8 characters, so 71 + 8 gives exactly the 79 allowed.
  std::string dir(kMaxTextLength - 8, 'd');
  EXPECT_EQ(compose_path(dir, "\\vtr.pth").size(), kMaxTextLength);
}

TEST(ComposePathTest, APathThatWouldNotFitStopsTheRunWithItsMessage) {
  dos::MemoryHost host;
  dos::Machine machine(host);
  // One character more than fits: 72 + 8 = 80.
  std::string dir(kMaxTextLength - 7, 'd');
  try {
    compose_path(dir, "\\vtr.pth");
    ADD_FAILURE() << "the run went on";
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 1);
  }
  dos::console_flush();
  EXPECT_EQ(host.output(), "The path " + dir + "\\vtr.pth is longer than 79 characters\n");
}

TEST(ProbeFileTest, OnlyAMissingFileIsNoFile) {
  // A file that is there but cannot be read is reported, not taken for
  // missing: for fs3.exe that would hook up the wrong simulator version.
  dos::MemoryHost host;
  host.add_file("/c/fs/fs3.exe", "FS3");
  host.add_file("/c/fs/locked.exe", "FS3", 0000);
  dos::Machine machine(host);
  dos::set_environment(dos::make_environment(dos::parse_drive_map("c=/c", "", "/c"), "/c"));
  EXPECT_TRUE(probe_file("c:\\fs\\FS3.EXE"));
  EXPECT_FALSE(probe_file("c:\\fs\\fs4.exe"));
  // A folder counts as no file and does not stop the run.
  EXPECT_FALSE(probe_file("c:\\fs"));
  EXPECT_THROW(probe_file("c:\\fs\\locked.exe"), RunStopped);
  dos::console_flush();
  // The whole output is this one message, so the three earlier probes printed nothing.
  EXPECT_EQ(host.output(), "Unable to open c:\\fs\\locked.exe\n");
}

}  // namespace
}  // namespace installer
