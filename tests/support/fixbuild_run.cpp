/*
 * Starts fixbuild in the sandbox's drive C: and widens ASCII lists to UTF-16 for it to read.
 */
#include "tests/support/fixbuild_run.h"

namespace test_support {

std::string utf16_text(const std::string& ascii, bool big_endian) {
  std::string text;
  for (char c : ascii) {
    text += big_endian ? '\0' : c;
    text += big_endian ? c : '\0';
  }
  return text;
}

RunResult run_fixbuild(const std::string& program, const Sandbox& sandbox, RunOptions options,
                       const std::vector<std::string>& args) {
  // Both settings replace whatever the caller put in options; the other fields pass through.
  options.cwd = sandbox.path("c/VTR");
  options.env = {{"DOSDRIVES", "c=" + sandbox.path("c")}};
  return run_program(program, args, options);
}

}  // namespace test_support
