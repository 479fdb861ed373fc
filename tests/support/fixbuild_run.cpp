#include "tests/support/fixbuild_run.h"

namespace test_support {

RunResult run_fixbuild(const std::string& program, const Sandbox& sandbox, RunOptions options,
                       const std::vector<std::string>& args) {
  options.cwd = sandbox.path("c/VTR");
  options.env = {{"DOSDRIVES", "c=" + sandbox.path("c")}};
  return run_program(program, args, options);
}

}  // namespace test_support
