#include "dos/failing_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "dos/memory_host.h"

namespace dos {
namespace {

// Opens, writes and closes /f: four counted calls (the join is not one).
bool write_f(Host& host, const std::string& bytes) {
  int fd = host.open_file(host.join("/", "f"), OpenFlags::kWriteTruncate);
  if (fd == -1) return false;
  bool ok = host.write_file(fd, bytes.data(), bytes.size());
  FileInfo info;
  ok = host.file_info(fd, &info) && ok;
  return host.close_file(fd) && ok;
}

TEST(FailingHostTest, CountsTheCallsThatReachFilesAndFailsTheChosenOne) {
  MemoryHost memory;
  FailingHost counting(memory, 0, EIO);
  EXPECT_TRUE(write_f(counting, "abcd"));
  EXPECT_EQ(counting.calls(), 4);
  EXPECT_EQ(counting.failed_call(), "");

  const struct {
    long fail_at;
    int error;
    const char* call;
    const char* left;  // what /f holds afterwards
  } cases[] = {
      {1, ENOSPC, "open_file(/f)", "abcd"},
      // A failing write takes half the bytes, as a disk that fills up does.
      {2, ENOSPC, "write_file(3)", "wx"},
      {3, EIO, "file_info(3)", "wxyz"},
      {4, EIO, "close_file(3)", "wxyz"},
  };
  for (const auto& c : cases) {
    MemoryHost host;
    host.add_file("/f", "abcd");
    FailingHost failing(host, c.fail_at, c.error);
    errno = 0;
    EXPECT_FALSE(write_f(failing, "wxyz")) << c.call;
    EXPECT_EQ(errno, c.error) << c.call;
    EXPECT_EQ(failing.failed_call(), c.call);
    EXPECT_EQ(failing.calls(), c.fail_at == 1 ? 1 : 4) << c.call;
    EXPECT_EQ(host.file("/f"), c.left) << c.call;
    EXPECT_EQ(host.open_files(), 0u) << "a failed close still closes: " << c.call;
  }
}

TEST(FailingHostTest, CallsAfterTheFailedOneWorkAgain) {
  MemoryHost memory;
  FailingHost failing(memory, 2, EIO);
  EXPECT_TRUE(failing.make_dir("/a"));
  EXPECT_FALSE(failing.make_dir("/b"));
  EXPECT_TRUE(failing.make_dir("/c"));
  EXPECT_EQ(memory.tree(), (std::map<std::string, std::string>{{"a/", ""}, {"c/", ""}}));
}

// A disk that stays full: once a call has failed, every later call of its
// kind fails too, and the others still work.
TEST(FailingHostTest, AFailureForGoodLastsForItsKindOfCall) {
  MemoryHost memory;
  FailingHost failing(memory, 2, ENOSPC);
  failing.fail_for_good();
  EXPECT_TRUE(failing.make_dir("/a"));
  EXPECT_FALSE(failing.make_dir("/b"));
  EXPECT_FALSE(failing.make_dir("/c"));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(failing.remove_file("/missing") || errno == ENOENT) << "another kind still works";
  EXPECT_EQ(failing.failed_call(), "make_dir(/b)");
  EXPECT_EQ(memory.tree(), (std::map<std::string, std::string>{{"a/", ""}}));
}

// Code of the test's own runs just before the chosen call, once; its calls
// count too.
TEST(FailingHostTest, AHookRunsBeforeItsCallOnce) {
  MemoryHost memory;
  FailingHost host(memory, 0, 0);
  host.keep_log();
  host.before_call(2, [&] { host.make_dir("/between"); });
  EXPECT_TRUE(host.make_dir("/first"));
  EXPECT_TRUE(host.make_dir("/second"));
  EXPECT_TRUE(host.make_dir("/third"));
  EXPECT_EQ(host.call_log(), (std::vector<std::string>{"make_dir(/first)", "make_dir(/between)",
                                                       "make_dir(/second)", "make_dir(/third)"}));
}

}  // namespace
}  // namespace dos
