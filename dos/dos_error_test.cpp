/*
 * Checks that error_text() gives ETIMEDOUT the host's strerror() text and that last_error()
 * returns the code recorded last, a 0 included.
 */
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

}  // namespace
}  // namespace dos
