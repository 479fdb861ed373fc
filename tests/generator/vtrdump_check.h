// Every database the generator's end-to-end tests produce is also read back
// by vtrdump, whose reader is written apart from the writer: a mistake that
// a test's expected bytes happen to share with the writer still shows.
#ifndef VANTREL_TESTS_GENERATOR_VTRDUMP_CHECK_H_
#define VANTREL_TESTS_GENERATOR_VTRDUMP_CHECK_H_

#include <string>

#include "tests/support/sandbox.h"

// Runs `vtrdump --check` on the MINE.VTR (found whatever its case) in C:\VTR
// of `sandbox`, where drive C: is its folder c, and expects silence and
// status 0.
void expect_vtrdump_accepts(const test_support::Sandbox& sandbox, const std::string& label);

#endif  // VANTREL_TESTS_GENERATOR_VTRDUMP_CHECK_H_
