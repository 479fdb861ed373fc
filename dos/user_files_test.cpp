#include "dos/user_files.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"

namespace dos {
namespace {

// A user file given the content it holds is left as it is: no new file is
// made beside it and none renamed over it; a different content replaces it.
TEST(UserFilesTest, TheContentAFileHoldsIsNotWrittenAgain) {
  MemoryHost memory;
  memory.set_home_dir("/home/you");
  FailingHost logging(memory, 0, 0);
  logging.keep_log();
  Machine machine(logging);
  ASSERT_TRUE(write_user_file("installations/a.record", "one\n"));
  std::size_t first = logging.call_log().size();
  ASSERT_TRUE(write_user_file("installations/a.record", "one\n"));
  for (std::size_t i = first; i < logging.call_log().size(); ++i) {
    EXPECT_EQ(logging.call_log()[i].rfind("create_temp_file", 0), std::string::npos)
        << logging.call_log()[i];
    EXPECT_EQ(logging.call_log()[i].rfind("rename_replace", 0), std::string::npos)
        << logging.call_log()[i];
  }
  ASSERT_TRUE(write_user_file("installations/a.record", "two\n"));
  std::string bytes;
  ASSERT_TRUE(read_user_file("installations/a.record", &bytes));
  EXPECT_EQ(bytes, "two\n");
}

// A removed user file takes the folders it leaves empty with it, and a
// second removal finds nothing to do.
TEST(UserFilesTest, ARemovalTakesTheEmptyFoldersWithIt) {
  MemoryHost memory;
  memory.set_home_dir("/home/you");
  Machine machine(memory);
  ASSERT_TRUE(write_user_file("installations/a.record", "one\n"));
  std::string path = user_file_path("installations/a.record");
  ASSERT_TRUE(memory.exists(path));
  EXPECT_TRUE(remove_user_file("installations/a.record"));
  EXPECT_FALSE(memory.exists(path));
  EXPECT_FALSE(memory.exists(path.substr(0, path.rfind('/'))));
  EXPECT_TRUE(memory.exists("/home/you"));
  EXPECT_TRUE(remove_user_file("installations/a.record"));
}

}  // namespace
}  // namespace dos
