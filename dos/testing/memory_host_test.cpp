/*
 * Checks the in-memory host in two ways. A table of calls runs on the real host in a sandbox
 * folder and again on the memory host, each in a newly laid out tree, and the two results must
 * match by errno name; this part is left out on Windows. The remaining tests use the memory host
 * alone and state the expected answer themselves, for permission bits, ownership, locks, streams
 * and moves. Results travel as a bool plus errno, so a helper that must close a descriptor after a
 * failure keeps errno across the close.
 */
#include "dos/testing/memory_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dos/host/host.h"
#include "tests/support/sandbox.h"

namespace dos {
namespace {

// What a call gave: "ok", or the name of its errno value.
std::string outcome(bool ok) {
  // Success is settled before errno is looked at, since a call that works need not reset it and an
  // old value may still be there.
  if (ok) return "ok";
  switch (errno) {
    case ENOENT:
      return "ENOENT";
    case ENOTDIR:
      return "ENOTDIR";
    case EISDIR:
      return "EISDIR";
    case EEXIST:
      return "EEXIST";
    case EBADF:
      return "EBADF";
    case EINVAL:
      return "EINVAL";
    case EACCES:
      return "EACCES";
    case EBUSY:
      return "EBUSY";
    default:
      // Codes without a case come back as their message text, which is why the ownership test
      // compares EPERM with std::strerror(EPERM) and not with a name.
      return std::strerror(errno);
  }
}

#ifndef _WIN32
// Lays out folder d with file f ("abc"), and the empty folder e, under
// `root` of `host`.
void lay_out(Host& host, const std::string& root) {
  // The folders come first because opening a file for writing makes the file but not the folder
  // above it. Results are not checked here.
  host.make_dir(host.paths().join(root, "d"));
  host.make_dir(host.paths().join(root, "e"));
  int fd = host.open_file(host.paths().join(root, "d/f"), OpenFlags::kWriteTruncate);
  host.write_file(fd, "abc", 3);
  host.close_file(fd);
}

// Makes a file without a name in folder `dir` and gives it the name `path`.
bool named_unnamed(Host& host, const std::string& dir, const std::string& path) {
  int fd = host.create_unnamed_file(dir);
  if (fd == -1) return false;
  // The name is asked for only if the write worked, so errno belongs to whichever of the two steps
  // failed first.
  bool named = host.write_file(fd, "new", 3) && host.name_unnamed_file(fd, path);
  // Closing may set errno itself, so the value of the failed step is kept and put back for
  // outcome() to read.
  int error = errno;
  host.close_file(fd);
  errno = error;
  return named;
}

// One row of the comparison. The call returns whether it worked and, when it did not, must leave
// errno as the tested call set it; the name appears in the failure message.
struct ErrnoCase {
  const char* name;
  // Runs the call on `host` in the tree laid out under `root`.
  std::function<bool(Host& host, const std::string& root)> call;
};

// Reduces an open to worked or failed. A descriptor that was opened is closed at once, because the
// comparison also requires that none stays open on the memory host.
bool open_closes(Host& host, const std::string& path, OpenFlags flags) {
  int fd = host.open_file(path, flags);
  if (fd == -1) return false;
  host.close_file(fd);
  return true;
}

// Rows may change the tree freely, since each one gets a new tree on both hosts; their order has
// no meaning. No row states its expected answer: the real host supplies it.
const std::vector<ErrnoCase>& errno_cases() {
  static const std::vector<ErrnoCase> cases = {
      {"stat of a missing name",
       [](Host& h, const std::string& r) {
         FileInfo info;
         return h.stat_path(r + "/d/x", &info);
       }},
      {"stat through a file",
       [](Host& h, const std::string& r) {
         FileInfo info;
         // Here f exists but is a file in the middle of the path, which POSIX tells apart from a
         // missing name: ENOTDIR, not ENOENT.
         return h.stat_path(r + "/d/f/x", &info);
       }},
      {"listing a missing folder",
       [](Host& h, const std::string& r) {
         NameList names;
         return h.list_dir(r + "/x", &names);
       }},
      {"listing a file",
       [](Host& h, const std::string& r) {
         NameList names;
         return h.list_dir(r + "/d/f", &names);
       }},
      {"reading a missing file",
       [](Host& h, const std::string& r) { return open_closes(h, r + "/d/x", OpenFlags::kRead); }},
      {"updating a missing file",
       [](Host& h, const std::string& r) {
         return open_closes(h, r + "/d/x", OpenFlags::kReadWrite);
       }},
      {"creating in a missing folder",
       [](Host& h, const std::string& r) {
         return open_closes(h, r + "/x/f", OpenFlags::kWriteTruncate);
       }},
      {"creating below a file",
       [](Host& h, const std::string& r) {
         return open_closes(h, r + "/d/f/x", OpenFlags::kWriteTruncate);
       }},
      {"writing to a folder",
       [](Host& h, const std::string& r) {
         return open_closes(h, r + "/d", OpenFlags::kWriteTruncate);
       }},
      {"creating a file",
       [](Host& h, const std::string& r) {
         // A call that should work belongs in the table too: a memory host that refused too much
         // would otherwise pass.
         return open_closes(h, r + "/d/new", OpenFlags::kWriteTruncate);
       }},
      {"making an existing folder",
       [](Host& h, const std::string& r) { return h.make_dir(r + "/d"); }},
      {"making a folder over a file",
       [](Host& h, const std::string& r) { return h.make_dir(r + "/d/f"); }},
      {"making a folder in a missing one",
       [](Host& h, const std::string& r) { return h.make_dir(r + "/x/y"); }},
      {"removing a missing file",
       [](Host& h, const std::string& r) { return h.remove_file(r + "/d/x"); }},
      {"removing a folder", [](Host& h, const std::string& r) { return h.remove_file(r + "/d"); }},
      {"removing a folder that holds a file",
       [](Host& h, const std::string& r) { return h.remove_dir(r + "/d"); }},
      {"removing an empty folder",
       [](Host& h, const std::string& r) { return h.remove_dir(r + "/e"); }},
      {"removing a missing folder",
       [](Host& h, const std::string& r) { return h.remove_dir(r + "/x"); }},
      {"removing a file as a folder",
       [](Host& h, const std::string& r) { return h.remove_dir(r + "/d/f"); }},
      {"renaming a missing file",
       [](Host& h, const std::string& r) { return h.rename_replace(r + "/d/x", r + "/d/y"); }},
      {"renaming a file onto a folder",
       [](Host& h, const std::string& r) { return h.rename_replace(r + "/d/f", r + "/e"); }},
      {"renaming into a missing folder",
       [](Host& h, const std::string& r) { return h.rename_replace(r + "/d/f", r + "/x/f"); }},
      {"a temporary file in a missing folder",
       [](Host& h, const std::string& r) {
         // The call needs somewhere to put the path and the ticket, but only the descriptor
         // decides the result.
         std::string path;
         int ticket;
         int fd = h.create_temp_file(r + "/x", "t.", &path, &ticket);
         if (fd != -1) h.close_file(fd);
         return fd != -1;
       }},
      {"a file without a name in a missing folder",
       [](Host& h, const std::string& r) {
         int fd = h.create_unnamed_file(r + "/x");
         if (fd != -1) h.close_file(fd);
         return fd != -1;
       }},
      {"naming a file without a name over a file",
       [](Host& h, const std::string& r) { return named_unnamed(h, r + "/d", r + "/d/f"); }},
      {"reading a file opened for writing only",
       [](Host& h, const std::string& r) {
         // This open empties f, so a permitted read would give 0 bytes. The test below counts 0 as
         // success, which leaves a refusal for the wrong access mode as the one way to fail.
         int fd = h.open_file(r + "/d/f", OpenFlags::kWriteTruncate);
         char c;
         bool ok = h.read_file(fd, &c, 1) >= 0;
         int error = errno;
         h.close_file(fd);
         errno = error;
         return ok;
       }},
      {"writing a file opened for reading",
       [](Host& h, const std::string& r) {
         int fd = h.open_file(r + "/d/f", OpenFlags::kRead);
         bool ok = h.write_file(fd, "x", 1);
         int error = errno;
         h.close_file(fd);
         errno = error;
         return ok;
       }},
      {"seeking before the start",
       [](Host& h, const std::string& r) {
         int fd = h.open_file(r + "/d/f", OpenFlags::kRead);
         // f holds 3 bytes, so 4 back from the end is position -1. An offset of -3 would land on 0
         // and be valid.
         bool ok = h.seek_file(fd, -4, SEEK_END) >= 0;
         int error = errno;
         h.close_file(fd);
         errno = error;
         return ok;
       }},
      {"closing a descriptor that is not open",
       [](Host& h, const std::string&) { return h.close_file(987); }},
  };
  return cases;
}

// The in-memory host claims the POSIX answers: each call runs on both hosts,
// in the same tree, and must give the same result.
TEST(MemoryHostTest, AnswersEveryCallAsThePosixHostDoes) {
  // Sandbox, real host and memory host are all made anew inside the loop, so a row that removes or
  // creates something cannot affect the next.
  for (const ErrnoCase& c : errno_cases()) {
    test_support::Sandbox sandbox;
    RealHost real;
    lay_out(real, sandbox.root());
    MemoryHost memory;
    lay_out(memory, "/");
    // The real host's answer is turned into a string before the memory host runs, as both report
    // through the same errno.
    std::string expected = outcome(c.call(real, sandbox.root()));
    // The root is "" here although the tree was laid out under "/": the rows append "/d/f" and the
    // like, so "" gives "/d/f" where "/" would give "//d/f".
    EXPECT_EQ(outcome(c.call(memory, "")), expected) << c.name;
    // Catches a descriptor left open on the failing paths as well as on the working ones.
    EXPECT_EQ(memory.open_files(), 0u) << c.name;
  }
}
#endif

TEST(MemoryHostTest, PermissionBitsRefuseAsForAUserWhoIsNotRoot) {
  MemoryHost host;
  host.add_file("/ro/f", "x", 0444);
  host.add_file("/secret", "x", 0200);
  // The folder exists only once add_file has made it, so its bits are set afterwards. 0555 has no
  // write bit, which bars adding and removing entries in it.
  host.chmod("/ro", 0555);
  // Mode 0444 lacks the owner's write bit 0200, and in the next check mode 0200 lacks the read bit
  // 0400.
  EXPECT_EQ(host.open_file("/ro/f", OpenFlags::kReadWrite), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(host.open_file("/secret", OpenFlags::kRead), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(outcome(host.make_dir("/ro/new")), "EACCES");
  // Removing a name changes the folder, so it is the folder's 0555 that refuses this, not the
  // file's 0444.
  EXPECT_EQ(outcome(host.remove_file("/ro/f")), "EACCES");
  std::string path;
  int ticket;
  EXPECT_EQ(host.create_temp_file("/ro", "t.", &path, &ticket), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(outcome(host.rename_replace("/secret", "/ro/f")), "EACCES");
  // A refused call must leave nothing behind: no new folder, no temporary file, and both files
  // with their old bytes.
  EXPECT_EQ(host.tree(),
            (std::map<std::string, std::string>{{"ro/", ""}, {"ro/f", "x"}, {"secret", "x"}}));
}

TEST(MemoryHostTest, RootIsRefusedByNoPermissionBits) {
  MemoryHost host;
  host.add_file("/ro/f", "x", 0444);
  host.add_file("/secret", "x", 0200);
  host.chmod("/ro", 0555);
  // The layout is the one refused in the test above; this switch is the single difference, so the
  // calls below show its effect alone.
  host.set_superuser(true);
  EXPECT_TRUE(host.is_superuser());
  int fd = host.open_file("/secret", OpenFlags::kRead);
  EXPECT_NE(fd, -1);
  host.close_file(fd);
  EXPECT_EQ(outcome(host.make_dir("/ro/new")), "ok");
  EXPECT_EQ(outcome(host.can_write("/ro/f")), "ok");
}

TEST(MemoryHostTest, EntriesAreTheirMakersAndOnlyRootGivesThemAway) {
  MemoryHost host;
  // Must come before the entries are made, since an entry takes the ids in force at its making.
  host.set_user(1000, 100);
  host.add_dir("/home/pilot");
  int fd = host.open_file("/home/pilot/f", OpenFlags::kWriteTruncate);
  FileInfo info;
  ASSERT_TRUE(host.file_info(fd, &info));
  EXPECT_EQ(info.owner, 1000u);
  EXPECT_EQ(info.group, 100u);
  FileInfo other;
  other.owner = 65534;
  other.group = 65534;
  EXPECT_EQ(outcome(host.set_owner(fd, other)), std::strerror(EPERM));
  EXPECT_EQ(outcome(host.set_folder_owner("/home/pilot", other)), std::strerror(EPERM));
  // info still holds 1000 and 100 as read from the file, so asking for the same ids succeeds
  // without root.
  EXPECT_EQ(outcome(host.set_owner(fd, info)), "ok") << "its own owner is no change";
  host.set_superuser(true);
  EXPECT_EQ(outcome(host.set_owner(fd, other)), "ok");
  EXPECT_EQ(outcome(host.set_folder_owner("/home/pilot", other)), "ok");
  EXPECT_EQ(outcome(host.set_folder_owner("/home/pilot/f", other)), "ENOTDIR");
  EXPECT_EQ(outcome(host.set_folder_owner("/home/none", other)), "ENOENT");
  host.close_file(fd);
  for (const char* path : {"/home/pilot", "/home/pilot/f"}) {
    // The file's ids were changed through the descriptor and are read back by path, which shows
    // that both reach the same data.
    ASSERT_TRUE(host.stat_path(path, &info));
    EXPECT_EQ(info.owner, 65534u) << path;
    EXPECT_EQ(info.group, 65534u) << path;
  }
  host.chown("/home/pilot/f", 7, 8);
  ASSERT_TRUE(host.stat_path("/home/pilot/f", &info));
  EXPECT_EQ(info.owner, 7u);
  EXPECT_EQ(info.group, 8u);
}

TEST(MemoryHostTest, AnOpenFileOutlivesItsNameAsOnPosix) {
  MemoryHost host;
  host.add_file("/a/config", "old");
  // Opened before the replacement, so this descriptor keeps the old file's data while the name
  // goes on to the new one.
  int fd = host.open_file("/a/config", OpenFlags::kRead);
  std::string temp;
  int ticket;
  int new_fd = host.create_temp_file("/a", "config.new-", &temp, &ticket);
  ASSERT_TRUE(host.write_file(new_fd, "new", 3));
  ASSERT_TRUE(host.close_file(new_fd));
  ASSERT_TRUE(host.rename_replace(temp, "/a/config"));
  // Zeroed, so that the 3 bytes read are followed by a terminator and can be compared as a C
  // string.
  char bytes[8] = {};
  EXPECT_EQ(host.read_file(fd, bytes, sizeof bytes), 3);
  EXPECT_STREQ(bytes, "old");
  EXPECT_TRUE(host.close_file(fd));
  // A single entry is left: the rename took the temporary name away as well as replacing the old
  // file.
  EXPECT_EQ(host.tree("/a"), (std::map<std::string, std::string>{{"config", "new"}}));
}

TEST(MemoryHostTest, WritesSeeksAndTruncatesAsAFileDoes) {
  MemoryHost host;
  host.add_file("/f", "");
  int fd = host.open_file("/f", OpenFlags::kReadWrite);
  ASSERT_TRUE(host.write_file(fd, "abcdef", 6));
  // Seeking past the 6 bytes is allowed and does not lengthen the file; the write of 1 byte at 8
  // does, to 9, and bytes 6 and 7 become zeros.
  EXPECT_EQ(host.seek_file(fd, 8, SEEK_SET), 8);
  ASSERT_TRUE(host.write_file(fd, "z", 1));
  // The length is given because the expected text holds zero bytes, where a plain literal would be
  // cut off.
  EXPECT_EQ(host.file("/f"), std::string("abcdef\0\0z", 9));
  // The write left the position at 9, so 2 back is 7. Truncating to 4 then leaves the position at
  // 7, beyond the end.
  EXPECT_EQ(host.seek_file(fd, -2, SEEK_CUR), 7);
  EXPECT_TRUE(host.truncate_file(fd, 4));
  FileInfo info;
  ASSERT_TRUE(host.file_info(fd, &info));
  EXPECT_EQ(info.size, 4u);
  // info merely serves as a one-byte buffer here; at position 7 of a 4-byte file nothing is read
  // into it.
  EXPECT_EQ(host.read_file(fd, &info, 1), 0) << "the position stays past the new end";
  EXPECT_TRUE(host.close_file(fd));
}

TEST(MemoryHostTest, NamesAreTakenWithDotsAndTheCurrentFolder) {
  MemoryHost host;
  host.add_file("/c/disk/area01.vtr", "x");
  host.set_current_dir("/c/disk");
  EXPECT_EQ(host.real_path("area01.vtr"), "/c/disk/area01.vtr");
  EXPECT_EQ(host.real_path("/c/./disk/../disk//area01.vtr"), "/c/disk/area01.vtr");
  // A ".." at the root stays at the root, so the path does not climb out of the tree.
  EXPECT_EQ(host.real_path("/../c"), "/c");
  // A name that does not exist gives an empty string, not the path it would have had.
  EXPECT_EQ(host.real_path("missing"), "");
  NameList names;
  ASSERT_TRUE(host.list_dir("/c", &names));
  EXPECT_EQ(names.to_strings(), (std::vector<std::string>{".", "..", "disk"}));
  ASSERT_TRUE(host.list_dir("/", &names));
  EXPECT_EQ(names.to_strings(), (std::vector<std::string>{".", "..", "c"}))
      << "the root lists no name of its own";
}

TEST(MemoryHostTest, StandardStreamsAreTheInputGivenAndTheOutputKept) {
  MemoryHost host;
  host.set_input("y\r\n");
  char bytes[8] = {};
  EXPECT_EQ(host.read_file(kStdin, bytes, 2), 2);
  // Of the 3 input bytes 2 are gone, so a request for 6 gives the 1 that is left; the next read
  // gives 0, the end of the input, and leaves the buffer as it was.
  EXPECT_EQ(host.read_file(kStdin, bytes + 2, 6), 1);
  EXPECT_EQ(host.read_file(kStdin, bytes, 6), 0);
  EXPECT_STREQ(bytes, "y\r\n");
  EXPECT_TRUE(host.write_file(kStdout, "out", 3));
  EXPECT_TRUE(host.write_file(kStderr, "err", 3));
  EXPECT_EQ(host.output(), "out");
  EXPECT_EQ(host.error_output(), "err");
  // Open, and no plain files.
  for (int fd : {kStdin, kStdout, kStderr}) {
    FileInfo info;
    // Set to true first, so that the check fails if the call leaves the field untouched.
    info.is_regular = true;
    EXPECT_TRUE(host.file_info(fd, &info)) << fd;
    EXPECT_FALSE(info.is_regular || info.is_dir) << fd;
  }
}

TEST(MemoryHostTest, ALockIsBusyWhileHeldAndOnlyAFileItMadeGoesWithIt) {
  MemoryHost host;
  host.add_file("/zam/config.zam", "x");
  host.add_file("/zam/kept.lock", "the user's own");
  LockHandle first;
  LockHandle second;
  ASSERT_EQ(host.try_lock("/zam/config.zam.lock", LockKind::kLockFile, &first), LockTry::kTaken);
  EXPECT_TRUE(first.created);
  // A lock file as the real host makes it: a plain file with the mark.
  FileInfo info;
  ASSERT_TRUE(host.stat_path("/zam/config.zam.lock", &info));
  EXPECT_FALSE(info.is_dir);
  EXPECT_EQ(host.file("/zam/config.zam.lock"), kLockFileMark);
  // A second try on the same host is refused too: holding the lock gives its holder no right to
  // take it again.
  EXPECT_EQ(host.try_lock("/zam/config.zam.lock", LockKind::kLockFile, &second), LockTry::kBusy);
  host.unlock("/zam/config.zam.lock", first);
  EXPECT_FALSE(host.exists("/zam/config.zam.lock"));
  ASSERT_EQ(host.try_lock("/zam/kept.lock", LockKind::kLockFile, &first), LockTry::kTaken);
  // first still said created from the earlier lock, so try_lock must write false here. unlock goes
  // by this handle, and the user's file would be lost if it stayed true.
  EXPECT_FALSE(first.created);
  host.unlock("/zam/kept.lock", first);
  EXPECT_EQ(host.file("/zam/kept.lock"), "the user's own");
  ASSERT_EQ(host.try_lock("/zam/config.zam", LockKind::kFileItself, &second), LockTry::kTaken);
  host.unlock("/zam/config.zam", second);
  EXPECT_TRUE(host.exists("/zam/config.zam")) << "a file locked where it is stays";
  // The lock file cannot be made without its folder; that is a failure with errno set, distinct
  // from a busy lock.
  EXPECT_EQ(host.try_lock("/missing/x.lock", LockKind::kLockFile, &first), LockTry::kFailed);
  EXPECT_EQ(errno, ENOENT);
}

// A fixture that lays out the impossible says so, instead of a tree that
// differs from the one the test meant.
TEST(MemoryHostTest, AFileCannotBeLaidOutWhereNoFileCanBe) {
  MemoryHost host;
  ASSERT_TRUE(host.add_file("/c/config.zam", "x"));
  EXPECT_FALSE(host.add_file("/c/config.zam/inside", "y")) << "below a file";
  EXPECT_FALSE(host.add_file("/", "z")) << "the root";
  ASSERT_TRUE(host.add_dir("/c/vtr"));
  EXPECT_FALSE(host.add_file("/c/vtr", "w")) << "a folder";
  // The refused attempt to lay out a file below this one must not have changed its bytes.
  EXPECT_EQ(host.file("/c/config.zam"), "x");
}

TEST(MemoryHostTest, AFolderMovesWithEverythingInIt) {
  MemoryHost host;
  host.add_file("/a/b/f", "1");
  // Its path begins with the same characters as "/a" but it is not inside that folder, so a move
  // that matched by bare prefix would wrongly take it along.
  host.add_file("/ab", "2");
  ASSERT_TRUE(host.rename_replace("/a", "/z"));
  EXPECT_EQ(host.tree(), (std::map<std::string, std::string>{
                             {"ab", "2"}, {"z/", ""}, {"z/b/", ""}, {"z/b/f", "1"}}));
  // The target's parent "/z/b" exists, so the refusal comes from the target lying inside the
  // folder being moved.
  EXPECT_EQ(outcome(host.rename_replace("/z", "/z/b/y")), "EINVAL");
}

TEST(MemoryHostTest, AFolderWithAFileSystemMountedOnItStays) {
  MemoryHost host;
  host.add_dir("/media/cd");
  host.set_device("/media/cd", 7);
  FileInfo info;
  ASSERT_TRUE(host.stat_path("/media/cd", &info));
  EXPECT_EQ(info.device, 7u);
  ASSERT_TRUE(host.stat_path("/media", &info));
  // The device number belongs to the mounted folder alone; the parent keeps the default 1.
  EXPECT_EQ(info.device, 1u);
  // The folder is empty, so its contents are no reason to refuse: it is the device 7 against the
  // parent's 1 that gives EBUSY.
  EXPECT_EQ(outcome(host.remove_dir("/media/cd")), "EBUSY");
  EXPECT_TRUE(host.exists("/media/cd"));
}

}  // namespace
}  // namespace dos
