// Test fixture for the layer: a sandbox whose folders c/ and d/ play drives
// C: and D:, with the program started in C:\DISK.
#ifndef VANTREL_DOS_TEST_DRIVES_H_
#define VANTREL_DOS_TEST_DRIVES_H_

#include <gtest/gtest.h>

#include <string>

#include "dos/dos_path.h"
#include "tests/support/sandbox.h"

namespace dos {

class DrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.make_dir("c/DISK");
    sandbox_.make_dir("d");
    start_in("c/DISK");
  }

  // Starts "the program" in sandbox folder `relative`.
  void start_in(const std::string& relative) {
    std::string map = "c=" + sandbox_.path("c") + ";d=" + sandbox_.path("d");
    set_environment(make_environment(parse_drive_map(map.c_str(), "", sandbox_.root()),
                                     sandbox_.path(relative)));
  }

  test_support::Sandbox sandbox_;
};

}  // namespace dos

#endif  // VANTREL_DOS_TEST_DRIVES_H_
