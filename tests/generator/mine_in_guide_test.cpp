// Holds the user's guide to MINE.IN (doc/mine_in.md) to the programs: each
// list the guide shows is written as a DOS text file and given to the real
// fixbuild, and what the guide says vtrdump then lists, or fixbuild reports,
// must be exactly what they print.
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
    ASSERT_LT(i + 1, blocks.size()) << "the guide's last list shows no result";
    const Block& list = blocks[i];
    const Block& shown = blocks[++i];
    std::string label = "the list\n" + list.text;
    ++examples;

    test_support::Sandbox sandbox;
    sandbox.write_file("c/VTR/MINE.IN", dos_lines(list.text));
    RunResult fixbuild = test_support::run_fixbuild(FIXBUILD_PROGRAM, sandbox);
    if (shown.label == "vtrdump") {
      EXPECT_EQ(fixbuild.status, 0) << label;
      EXPECT_EQ(fixbuild.err, "") << label;
      RunResult vtrdump = run_vtrdump(sandbox);
      EXPECT_EQ(vtrdump.out, shown.text) << label;
      expect_vtrdump_accepts(sandbox, label);
    } else if (shown.label == "fixbuild") {
      EXPECT_EQ(fixbuild.status, 1) << label;
      EXPECT_EQ(fixbuild.err, shown.text) << label;
      EXPECT_FALSE(sandbox.exists("c/VTR/MINE.VTR")) << label;
    } else {
      ADD_FAILURE() << "a list followed by a block of " << shown.label << ":\n" << list.text;
    }
  }
  EXPECT_GT(examples, 0) << "no example lists found in " << VANTREL_MINE_IN_GUIDE;
}

}  // namespace
