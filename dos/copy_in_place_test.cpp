#include "dos/copy_in_place.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"

namespace dos {
namespace {

const std::string kOld = "the old content, longer than the new\r\n";
const std::string kNew = "new\r\n";

// A host with the target file and the new content in a scratch file, and
// the machine-free steps of a copy in place run on it.
struct InPlaceFixture {
  MemoryHost memory;
  WriteTarget target;
  int content = -1;

  InPlaceFixture() {
    memory.add_file("/c/config.zam", kOld);
    target.path = "/c/config.zam";
    target.exists = true;
    memory.stat_path(target.path, &target.info);
    content = memory.create_scratch_file();
    memory.write_file(content, kNew.data(), kNew.size());
  }
};

TEST(InPlaceCopyTest, TheStepsPutTheNewContentIntoTheSameFile) {
  InPlaceFixture f;
  Machine machine(f.memory);
  InPlaceCopy copy(f.memory, f.target, f.content, "c:\\config.zam");
  ASSERT_TRUE(copy.open());
  ASSERT_TRUE(copy.reserve());
  ASSERT_TRUE(copy.keep_old_aside());
  ASSERT_TRUE(copy.limit_mode(07777));
  ASSERT_TRUE(copy.overwrite(true));
  EXPECT_EQ(f.memory.file("/c/config.zam"), kNew);
  FileInfo after;
  ASSERT_TRUE(f.memory.stat_path("/c/config.zam", &after));
  EXPECT_EQ(after.inode, f.target.info.inode);
}

// Each call of the overwrite failing in turn: the old bytes come back at
// their old length.
TEST(InPlaceCopyTest, AFailedOverwriteIsPutBack) {
  long steps = 0;  // the counted calls of the steps before the overwrite
  {
    InPlaceFixture f;
    FailingHost counting(f.memory, 0, 0);
    Machine machine(counting);
    InPlaceCopy copy(counting, f.target, f.content, "c:\\config.zam");
    ASSERT_TRUE(copy.open() && copy.reserve() && copy.keep_old_aside());
    steps = counting.calls();
  }
  for (long fail_at = steps + 1;; ++fail_at) {
    InPlaceFixture f;
    FailingHost failing(f.memory, fail_at, EIO);
    Machine machine(failing);
    InPlaceCopy copy(failing, f.target, f.content, "c:\\config.zam");
    ASSERT_TRUE(copy.open() && copy.reserve() && copy.keep_old_aside());
    if (copy.overwrite(true)) {
      EXPECT_EQ(f.memory.file("/c/config.zam"), kNew);
      EXPECT_EQ(failing.failed_call(), "");
      break;
    }
    EXPECT_TRUE(copy.put_back()) << failing.failed_call();
    EXPECT_EQ(f.memory.file("/c/config.zam"), kOld) << failing.failed_call();
  }
}

TEST(InPlaceCopyTest, AFileReplacedSinceTheChangeBeganIsLeftAlone) {
  InPlaceFixture f;
  Machine machine(f.memory);
  f.memory.remove_file("/c/config.zam");
  f.memory.add_file("/c/config.zam", "another program's\r\n");
  InPlaceCopy copy(f.memory, f.target, f.content, "c:\\config.zam");
  EXPECT_FALSE(copy.open());
  EXPECT_EQ(errno, EBUSY);
  EXPECT_EQ(f.memory.file("/c/config.zam"), "another program's\r\n");
}

}  // namespace
}  // namespace dos
