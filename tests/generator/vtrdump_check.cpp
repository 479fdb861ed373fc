/*
 * Starts vtrdump in the sandbox's VTR folder and compares its status and both output streams one
 * by one; a mismatch is reported under the caller's label, and the test goes on.
 */
#include "tests/generator/vtrdump_check.h"

#include <gtest/gtest.h>

void expect_vtrdump_accepts(const test_support::Sandbox& sandbox, const std::string& label) {
  test_support::RunOptions options;
  options.cwd = sandbox.path("c/VTR");
  options.env = {{"DOSDRIVES", "c=" + sandbox.path("c")}};
  test_support::RunResult result = test_support::run_program(VTRDUMP_PROGRAM, {"--check"}, options);
  EXPECT_EQ(result.status, 0) << label << ": vtrdump --check";
  EXPECT_EQ(result.out, "") << label << ": vtrdump --check";
  EXPECT_EQ(result.err, "") << label << ": vtrdump --check";
}
