#include "dos/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "dos/testing/test_drives.h"

namespace dos {
namespace {

TEST(ErrorTextTest, OtherErrorsFallBackToTheHostText) {
  EXPECT_STREQ(error_text(ETIMEDOUT), std::strerror(ETIMEDOUT));
}

using LastErrorTest = RealMachineTest;

TEST_F(LastErrorTest, KeepsTheLastCode) {
  set_last_error(EACCES);
  EXPECT_EQ(last_error(), EACCES);
  set_last_error(0);
  EXPECT_EQ(last_error(), 0);
}

// A reason belongs to the failure it was recorded with: the next failure
// without one leaves none.
TEST_F(LastErrorTest, KeepsAReasonOnlyWithItsError) {
  set_last_error(EBUSY, "another run is changing it");
  EXPECT_EQ(last_error(), EBUSY);
  EXPECT_EQ(last_reason(), "another run is changing it");
  set_last_error(ENOENT);
  EXPECT_EQ(last_error(), ENOENT);
  EXPECT_EQ(last_reason(), "");
}

}  // namespace
}  // namespace dos
