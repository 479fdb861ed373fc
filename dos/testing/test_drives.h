// Test fixtures for the layer: a machine on the real host, and a sandbox
// whose folders c/ and d/ play drives C: and D:, with the program started
// in C:\DISK.
#ifndef VANTREL_DOS_TESTING_TEST_DRIVES_H_
#define VANTREL_DOS_TESTING_TEST_DRIVES_H_

#include <gtest/gtest.h>

#include <string>

#include "dos/dos_path.h"
#include "dos/host/host.h"
#include "dos/machine.h"
#include "tests/support/sandbox.h"

namespace dos {

// A test of the layer on the real host: its machine lives as long as the
// test.
class RealMachineTest : public ::testing::Test {
 protected:
  RealHost host_;
  Machine machine_{host_};
};

class DrivesTest : public RealMachineTest {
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

#endif  // VANTREL_DOS_TESTING_TEST_DRIVES_H_
