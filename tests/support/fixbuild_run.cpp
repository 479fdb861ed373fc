#include "tests/support/fixbuild_run.h"

namespace test_support {

RunResult run_fixbuild(const std::string& program, const Sandbox& sandbox, RunOptions options) {
  options.cwd = sandbox.path("c/VTR");
  options.env = {{"DOSDRIVES", "c=" + sandbox.path("c")}};
  return run_program(program, {}, options);
}

}  // namespace test_support
