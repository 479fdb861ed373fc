/*
 * Holds the installer's answers and composed paths to their limit of 79 characters: a text of that
 * length is taken, and one more character ends the run with RunStopped. Tests that print or read
 * first set up a dos::Machine over a MemoryHost, which supplies the input and collects the output
 * for comparison.
 */
#include "installer/answers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "dos/console.h"
#include "dos/machine.h"
#include "dos/testing/memory_host.h"
#include "installer/run_stop.h"

namespace installer {
namespace {

// The first character alone decides, so a space or a Ctrl-Z in front of the y makes the answer a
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

// No backslash is added or merged: a directory typed with one at its end gives two in a row.
TEST(ComposePathTest, ConcatenatesAsTyped) {
  EXPECT_EQ(compose_path("c:\\vtr", "\\area01.vtr"), "c:\\vtr\\area01.vtr");
  EXPECT_EQ(compose_path("c:\\vtr\\", "\\area01.vtr"), "c:\\vtr\\\\area01.vtr");
  EXPECT_EQ(compose_path("", "\\config.zam"), "\\config.zam");
}

TEST(ComposePathTest, TheLongestPathThatFitsTheBuffersIsKept) {
  // "\vtr.pth" has 8 characters, so 71 + 8 = 79 just fits.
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
  // Flushed while the machine still exists, so that host.output() holds the whole message.
  dos::console_flush();
  EXPECT_EQ(host.output(), "The path " + dir + "\\vtr.pth is longer than 79 characters\n");
}

// What a step printed, and whether it stopped the run.
struct StepEnd {
  std::string output;
  bool stopped = false;
};

// Runs `step` on a host and machine of its own, so the outputs of two steps can be compared
// without mixing. Exceptions other than RunStopped pass through and fail the test.
template <typename Step>
StepEnd end_of(Step step) {
  dos::MemoryHost host;
  dos::Machine machine(host);
  StepEnd end;
  try {
    step();
  } catch (const RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 1);
    end.stopped = true;
  }
  dos::console_flush();
  end.output = host.output();
  return end;
}

// A directory is refused for the longest name a step puts there exactly
// where the path would be refused when it is composed, with its message.
TEST(RefuseIfTooLongTest, RefusesWhatComposePathRefuses) {
  // With the 8 characters of the name these give 8, 79 and 80, so the last alone must stop.
  for (std::size_t dir_length : {std::size_t{0}, kMaxTextLength - 8, kMaxTextLength - 7}) {
    std::string dir(dir_length, 'd');
    StepEnd refused = end_of([&] { refuse_if_too_long(dir, "\\vtr.pth"); });
    StepEnd composed = end_of([&] { compose_path(dir, "\\vtr.pth"); });
    // Checked against the limit itself, since the two functions could agree and both be wrong.
    EXPECT_EQ(refused.stopped, dir_length + 8 > kMaxTextLength) << dir_length;
    EXPECT_EQ(refused.stopped, composed.stopped) << dir_length;
    EXPECT_EQ(refused.output, composed.output) << dir_length;
  }
}

// An answer of 79 characters is the longest that fits, and is taken.
TEST(ReadAnswerTest, SeventyNineCharactersFitAndEightyDoNot) {
  dos::MemoryHost host;
  const std::string longest(kMaxTextLength, 'a');
  // The second line has 80 characters, the most that read_answer() asks the console for and one
  // more than it accepts.
  host.set_input(longest + "\n" + longest + "b\n");
  dos::Machine machine(host);
  std::string answer;
  read_answer(&answer);
  EXPECT_EQ(answer, longest);
  EXPECT_THROW(read_answer(&answer), RunStopped);
}

}  // namespace
}  // namespace installer
