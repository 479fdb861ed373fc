// Running the real fixbuild in a sandbox, and the banner it writes at every
// start, for the end-to-end and fault tests of the generator.
#ifndef VANTREL_TESTS_SUPPORT_FIXBUILD_RUN_H_
#define VANTREL_TESTS_SUPPORT_FIXBUILD_RUN_H_

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace test_support {

// What fixbuild writes to the standard output before anything else.
inline const std::string kFixbuildBanner =
    "\nTesmara (R) User-Defined Fix VTR Database Generator"
    "\nCopyright (C) the Vantrel authors. Licensed under the MIT License.\n";

// `ascii` as UTF-16 text, as Notepad saves a list as "Unicode": each
// character in two bytes, little-endian unless `big_endian`, without a
// byte order mark.
std::string utf16_text(const std::string& ascii, bool big_endian = false);

// Runs the fixbuild at `program` in C:\VTR of `sandbox`, where drive C: is
// the sandbox's folder c, with `args`; `options` gives the rest of the run.
RunResult run_fixbuild(const std::string& program, const Sandbox& sandbox, RunOptions options = {},
                       const std::vector<std::string>& args = {});

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_FIXBUILD_RUN_H_
