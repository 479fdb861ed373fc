// Where a test finds a tool of the host's (DOSBox, mkfs.fat, mcopy): as a
// shell finds it, and in the system folders, where Debian keeps mkfs.fat
// for root alone; a test without the tool skips and says why.
#ifndef VANTREL_TESTS_SUPPORT_FIND_PROGRAM_H_
#define VANTREL_TESTS_SUPPORT_FIND_PROGRAM_H_

#include <string>

namespace test_support {

// The host path of program `name`, or "" where there is none (always on
// Windows, where the tests run under Wine without the Debian tools).
std::string find_program(const std::string& name);

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_FIND_PROGRAM_H_
