// Holds the user's guide to MINE.IN (doc/mine_in.md) to the programs: each
// list the guide shows is written as a DOS text file and given to the real
// fixbuild, and what the guide says vtrdump then lists, or fixbuild reports,
// must be exactly what they print. fixbuild --check is run on every list:
// what it says of a list with a trap, the guide must show beside the list,
// and a list shown without it must be one the check has nothing to say of.
// What the guide says fixbuild tells at a terminal, it must tell there.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/generator/vtrdump_check.h"
#include "tests/support/fixbuild_run.h"
#include "tests/support/sandbox.h"

namespace {

using test_support::RunResult;

// A fenced block of the guide whose info string is "text <label>".
struct Block {
  std::string label;
  std::string text;  // its lines, each ending in a newline
};

std::vector<Block> labelled_blocks(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::vector<Block> blocks;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("```", 0) == 0) {
      inside = !inside && line.rfind("```text ", 0) == 0;
      if (inside) blocks.push_back({line.substr(8), ""});
    } else if (inside) {
      blocks.back().text += line + "\n";
    }
  }
  return blocks;
}

std::string dos_lines(const std::string& text) {
  std::string dos;
  for (char c : text) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return dos;
}

// Runs vtrdump on MINE.VTR in C:\VTR of `sandbox`, as fixbuild is run.
RunResult run_vtrdump(const test_support::Sandbox& sandbox) {
  test_support::RunOptions options;
  options.cwd = sandbox.path("c/VTR");
  options.env = {{"DOSDRIVES", "c=" + sandbox.path("c")}};
  return test_support::run_program(VTRDUMP_PROGRAM, {}, options);
}

TEST(MineInGuideTest, EveryExampleReadsAsTheGuideSays) {
  std::vector<Block> blocks = labelled_blocks(VANTREL_MINE_IN_GUIDE);
  int examples = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].label != "MINE.IN") continue;
    const Block& list = blocks[i];
    std::string label = "the list\n" + list.text;
    ++examples;

    test_support::Sandbox sandbox;
    sandbox.write_file("c/VTR/MINE.IN", dos_lines(list.text));
    RunResult check = test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox, {}, {"--check"});
    EXPECT_EQ(check.err, "") << label;
    RunResult fixbuild = test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox);
    bool result_shown = false;
    bool check_shown = false;
    for (; i + 1 < blocks.size() && blocks[i + 1].label != "MINE.IN"; ++i) {
      const Block& shown = blocks[i + 1];
      if (shown.label == "vtrdump") {
        result_shown = true;
        EXPECT_EQ(fixbuild.status, 0) << label;
        EXPECT_EQ(fixbuild.err, "") << label;
        RunResult vtrdump = run_vtrdump(sandbox);
        EXPECT_EQ(vtrdump.out, shown.text) << label;
        expect_vtrdump_accepts(sandbox, label);
      } else if (shown.label == "fixbuild") {
        result_shown = true;
        EXPECT_EQ(fixbuild.status, 1) << label;
        EXPECT_EQ(fixbuild.err, shown.text) << label;
        EXPECT_FALSE(sandbox.exists("c/VTR/MINE.VTR")) << label;
      } else if (shown.label == "fixbuild at a terminal") {
#ifndef _WIN32  // the test's terminal is a POSIX pseudo-terminal
        std::string database = sandbox.read_file("c/VTR/MINE.VTR");
        test_support::RunOptions watched;
        watched.stderr_terminal = true;
        RunResult at_terminal = test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox, watched);
        EXPECT_EQ(at_terminal.status, fixbuild.status) << label;
        EXPECT_EQ(at_terminal.err, shown.text) << label;
        EXPECT_EQ(sandbox.read_file("c/VTR/MINE.VTR"), database) << label;
#endif
      } else if (shown.label == "fixbuild --check") {
        check_shown = true;
        EXPECT_EQ(check.out, shown.text) << label;
        EXPECT_EQ(check.status, 1) << label;
      } else {
        ADD_FAILURE() << "a list followed by a block of " << shown.label << ":\n" << list.text;
      }
    }
    EXPECT_TRUE(result_shown) << "no result shown for " << label;
    if (!check_shown) {
      EXPECT_EQ(check.out, "") << label << "has a trap the guide does not show the check of";
      EXPECT_EQ(check.status, 0) << label;
    }
  }
  EXPECT_GT(examples, 0) << "no example lists found in " << VANTREL_MINE_IN_GUIDE;
}

}  // namespace
