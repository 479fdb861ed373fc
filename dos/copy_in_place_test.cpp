#include "dos/copy_in_place.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos/host/host_wrapper.h"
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

  explicit InPlaceFixture(const std::string& old_bytes = kOld,
                          const std::string& new_bytes = kNew) {
    memory.add_file("/c/config.zam", old_bytes);
    target.path = "/c/config.zam";
    target.exists = true;
    memory.stat_path(target.path, &target.info);
    content = memory.create_scratch_file();
    memory.write_file(content, new_bytes.data(), new_bytes.size());
  }
};

// A host whose file system has no call that reserves room, as FAT or an
// older NFS server.
class NoReserveHost final : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  ReserveResult reserve_space(int, std::uint64_t) override { return ReserveResult::kNotOffered; }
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
// their old length, whether the new content is shorter or longer than
// them (a longer one has grown the file before the failure).
TEST(InPlaceCopyTest, AFailedOverwriteIsPutBack) {
  const std::string kLonger = "a new content much longer than the old one ever was\r\n";
  struct Case {
    std::string old_bytes;
    std::string new_bytes;
  };
  for (const Case& c : {Case{kOld, kNew}, Case{kNew, kLonger}}) {
    SCOPED_TRACE("old " + c.old_bytes + "new " + c.new_bytes);
    long steps = 0;  // the counted calls of the steps before the overwrite
    {
      InPlaceFixture f(c.old_bytes, c.new_bytes);
      FailingHost counting(f.memory, 0, 0);
      Machine machine(counting);
      InPlaceCopy copy(counting, f.target, f.content, "c:\\config.zam");
      ASSERT_TRUE(copy.open() && copy.reserve() && copy.keep_old_aside());
      steps = counting.calls();
    }
    for (long fail_at = steps + 1;; ++fail_at) {
      InPlaceFixture f(c.old_bytes, c.new_bytes);
      FailingHost failing(f.memory, fail_at, EIO);
      Machine machine(failing);
      InPlaceCopy copy(failing, f.target, f.content, "c:\\config.zam");
      ASSERT_TRUE(copy.open() && copy.reserve() && copy.keep_old_aside());
      if (copy.overwrite(true)) {
        EXPECT_EQ(f.memory.file("/c/config.zam"), c.new_bytes);
        EXPECT_EQ(failing.failed_call(), "");
        break;
      }
      EXPECT_TRUE(copy.put_back()) << failing.failed_call();
      EXPECT_EQ(f.memory.file("/c/config.zam"), c.old_bytes) << failing.failed_call();
    }
  }
}

// Without a call that reserves room, a file that has less room than the new
// content could be cut off half-way by a full disk: it is left as it was.
// One that already has the room is written.
TEST(InPlaceCopyTest, AFileSystemThatCannotReserveRoomRefusesALargerContent) {
  const std::string kLonger = "a new content much longer than the old one ever was\r\n";
  struct Case {
    std::string new_bytes;
    bool refused;
  };
  for (const Case& c : {Case{kLonger, true}, Case{kNew, false}}) {
    SCOPED_TRACE(c.new_bytes);
    InPlaceFixture f(kOld, c.new_bytes);
    NoReserveHost host(f.memory);
    Machine machine(host);
    InPlaceCopy copy(host, f.target, f.content, "c:\\config.zam");
    ASSERT_TRUE(copy.open());
    if (!c.refused) {
      EXPECT_TRUE(copy.reserve());
      EXPECT_EQ(copy.reason(), "");
      continue;
    }
    EXPECT_FALSE(copy.reserve());
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(copy.reason(),
              "c:\\config.zam must be written in place, and its file system cannot reserve the "
              "room first; it is left as it was");
    EXPECT_EQ(f.memory.file("/c/config.zam"), kOld);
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

// A file with the same inode number on another file system is another file.
TEST(InPlaceCopyTest, AFileOnAnotherDeviceWithTheSameInodeIsLeftAlone) {
  InPlaceFixture f;
  Machine machine(f.memory);
  f.target.info.device += 1;
  InPlaceCopy copy(f.memory, f.target, f.content, "c:\\config.zam");
  EXPECT_FALSE(copy.open());
  EXPECT_EQ(errno, EBUSY);
  EXPECT_EQ(f.memory.file("/c/config.zam"), kOld);
}

}  // namespace
}  // namespace dos
