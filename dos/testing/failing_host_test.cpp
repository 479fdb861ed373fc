/*
 * Puts a host that counts calls and can make one of them fail in front of a MemoryHost, and checks
 * both what the caller sees and what the memory host holds afterwards. Calls go through the
 * failing host, while the results are read from the memory host directly, so that looking at them
 * is not counted. Calls are numbered from 1, and the number 0 picks none. The options, a failure
 * that lasts, a log or a hook, are set before the first call. Since errno is shared by all of it,
 * the tests that could meet an old value clear it first.
 */
#include "dos/testing/failing_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dos/testing/memory_host.h"

namespace dos {
namespace {

// Opens, writes and closes /f: four counted calls (the join is not one).
bool write_f(Host& host, const std::string& bytes) {
  int fd = host.open_file(host.paths().join("/", "f"), OpenFlags::kWriteTruncate);
  // A failed open leaves no descriptor to write to or close, so the run ends here after one call.
  if (fd == -1) return false;
  bool ok = host.write_file(fd, bytes.data(), bytes.size());
  FileInfo info;
  // The call stands before ok in the condition, so it is made even after a failed write and the
  // count does not depend on where the failure fell.
  ok = host.file_info(fd, &info) && ok;
  // Closing also comes before the test of ok: otherwise an earlier failure would leave the
  // descriptor open in the host.
  return host.close_file(fd) && ok;
}

TEST(FailingHostTest, CountsTheCallsThatReachFilesAndFailsTheChosenOne) {
  MemoryHost memory;
  // With 0 as the chosen number no call fails, so this host only counts.
  FailingHost counting(memory, 0, EIO);
  EXPECT_TRUE(write_f(counting, "abcd"));
  EXPECT_EQ(counting.calls(), 4);
  EXPECT_EQ(counting.failed_call(), "");

  // Each row fails one of the four calls of write_f. A failed open comes before the truncation, so
  // the old "abcd" stays; a failed write leaves two of the four bytes; after that the whole "wxyz"
  // is already in the file.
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
  // A new memory host for each row makes the opened file descriptor 3 again, which the expected
  // call names rely on.
  for (const auto& c : cases) {
    MemoryHost host;
    host.add_file("/f", "abcd");
    FailingHost failing(host, c.fail_at, c.error);
    errno = 0;
    EXPECT_FALSE(write_f(failing, "wxyz")) << c.call;
    EXPECT_EQ(errno, c.error) << c.call;
    EXPECT_EQ(failing.failed_call(), c.call);
    // Failing call 1 stops write_f at once, and failing call 2, 3 or 4 still lets the rest run, so
    // the count is 1 or 4.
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
  // No "b/" may show here: the failed call must not have made its folder all the same.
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
  // Removing a missing file fails in the memory host with ENOENT. ENOSPC here would mean that the
  // lasting failure had spread to another kind of call.
  EXPECT_TRUE(failing.remove_file("/missing") || errno == ENOENT) << "another kind still works";
  // The name kept is that of the first failure, although /c has failed since.
  EXPECT_EQ(failing.failed_call(), "make_dir(/b)");
  EXPECT_EQ(memory.tree(), (std::map<std::string, std::string>{{"a/", ""}}));
}

// Code of the test's own runs just before the chosen call, once; its calls
// count too.
TEST(FailingHostTest, AHookRunsBeforeItsCallOnce) {
  MemoryHost memory;
  // Neither a call number nor an error is chosen, so the hook alone can change the run.
  FailingHost host(memory, 0, 0);
  host.keep_log();
  // The hook calls the same host it is set on. Its own make_dir takes a place in the count, and
  // must not start the hook again.
  host.before_call(2, [&] { host.make_dir("/between"); });
  EXPECT_TRUE(host.make_dir("/first"));
  EXPECT_TRUE(host.make_dir("/second"));
  EXPECT_TRUE(host.make_dir("/third"));
  EXPECT_EQ(host.call_log(), (std::vector<std::string>{"make_dir(/first)", "make_dir(/between)",
                                                       "make_dir(/second)", "make_dir(/third)"}));
}

// Every counted call fails when its turn comes, with the chosen error.
TEST(FailingHostTest, EveryCountedCallCanBeMadeToFail) {
  using Call = bool (*)(Host&);
  // Each entry takes a plain Host and returns true for success, so the same code can run against
  // the memory host and then against the failing one. Descriptor 3 in the entries is the file that
  // the loop below opens.
  const struct {
    const char* name;
    Call call;
  } calls[] = {
      {"stat_path",
       [](Host& h) {
         FileInfo i;
         return h.stat_path("/f", &i);
       }},
      {"link_info",
       [](Host& h) {
         FileInfo i;
         return h.link_info("/f", &i);
       }},
      {"list_dir",
       [](Host& h) {
         NameList n;
         return h.list_dir("/", &n);
       }},
      {"current_dir", [](Host& h) { return !h.current_dir().empty(); }},
      {"real_path", [](Host& h) { return !h.real_path("/f").empty(); }},
      {"open_file", [](Host& h) { return h.open_file("/f", OpenFlags::kRead) != -1; }},
      {"can_write", [](Host& h) { return h.can_write("/f"); }},
      {"create_temp_file",
       [](Host& h) {
         std::string p;
         int ticket;
         return h.create_temp_file("/", "t", &p, &ticket) != -1;
       }},
      {"create_scratch_file", [](Host& h) { return h.create_scratch_file() != -1; }},
      {"create_unnamed_file", [](Host& h) { return h.create_unnamed_file("/") != -1; }},
      {"read_file",
       [](Host& h) {
         char c;
         // Zero bytes at the end of the file is a success too; a negative result is the failure.
         return h.read_file(3, &c, 1) >= 0;
       }},
      {"write_file", [](Host& h) { return h.write_file(3, "x", 1); }},
      {"seek_file", [](Host& h) { return h.seek_file(3, 0, SEEK_SET) >= 0; }},
      {"truncate_file", [](Host& h) { return h.truncate_file(3, 0); }},
      {"file_info",
       [](Host& h) {
         FileInfo i;
         return h.file_info(3, &i);
       }},
      {"set_mode", [](Host& h) { return h.set_mode(3, 0644); }},
      {"set_owner", [](Host& h) { return h.set_owner(3, FileInfo{}); }},
      {"set_folder_owner", [](Host& h) { return h.set_folder_owner("/", FileInfo{}); }},
      {"reserve_space", [](Host& h) { return h.reserve_space(3, 1) == ReserveResult::kReserved; }},
      {"copy_data", [](Host& h) { return h.copy_data(3, 3) != CopyResult::kFailed; }},
      {"sync_file", [](Host& h) { return h.sync_file(3); }},
      {"make_dir", [](Host& h) { return h.make_dir("/d"); }},
      {"remove_file", [](Host& h) { return h.remove_file("/f"); }},
      {"rename_replace", [](Host& h) { return h.rename_replace("/f", "/g"); }},
      {"try_lock",
       [](Host& h) {
         LockHandle l;
         return h.try_lock("/f.lock", LockKind::kLockFile, &l) == LockTry::kTaken;
       }},
  };
  for (const auto& c : calls) {
    MemoryHost memory;
    memory.add_file("/f", "x");
    // Opened for both reading and writing, since the entries do both through this one descriptor.
    int fd = memory.open_file("/f", OpenFlags::kReadWrite);
    ASSERT_EQ(fd, 3);
    // The call is first made on the memory host itself, which shows that a failure further down
    // comes from the failing host. copy_data is excused from succeeding here.
    EXPECT_TRUE(c.call(memory) || std::string(c.name) == "copy_data") << c.name << " works";
    FailingHost failing(memory, 1, EIO);
    errno = 0;
    // The first run has left its mark: /f is already gone for remove_file, and /d already exists
    // for make_dir. The memory host would answer these with ENOENT and EEXIST, so the EIO expected
    // below must be the chosen error.
    EXPECT_FALSE(c.call(failing)) << c.name;
    EXPECT_EQ(errno, EIO) << c.name;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // recorded call begins with the name; its arguments follow in parentheses.
    EXPECT_EQ(failing.failed_call().rfind(c.name, 0), 0u) << c.name;
  }
}

// The naming of a file without a name fails as any call does, and leaves
// the name as it was.
TEST(FailingHostTest, FailsTheNamingOfAFileWithoutAName) {
  MemoryHost memory;
  memory.add_file("/d/f", "old");
  int fd = memory.create_unnamed_file("/d");
  ASSERT_NE(fd, -1);
  // The file is made and written through the memory host, so that the naming is call 1 of the
  // failing host.
  ASSERT_TRUE(memory.write_file(fd, "new", 3));
  FailingHost failing(memory, 1, EIO);
  errno = 0;
  EXPECT_FALSE(failing.name_unnamed_file(fd, "/d/f"));
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(failing.failed_call(), "name_unnamed_file(" + std::to_string(fd) + " -> /d/f)");
  EXPECT_EQ(memory.file("/d/f"), "old");
  // The same descriptor can be named at the second try, which shows that the failure did not use
  // up the file's one chance of a name.
  EXPECT_TRUE(failing.name_unnamed_file(fd, "/d/f"));
  EXPECT_EQ(memory.file("/d/f"), "new");
  memory.close_file(fd);
}

}  // namespace
}  // namespace dos
