/*
 * Checks a dry run from two sides: what the run sees of its own changes, and what is left on the
 * host underneath. The helpers at the top make the changes the way the layer does and turn each
 * result into text through errno, so two hosts can be compared by their logs. lay_out() builds the
 * starting tree, the_whole_run() changes it, and tree_of() reads the result back through the host
 * under test. The wrappers further down replace single answers of a target, to catch a write that
 * slips through or to give a refusal of their own. The last tests put the DOS layer on top of the
 * dry host.
 */
#include "dos/host/dry_run_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/dos_path.h"
#include "dos/drive_map.h"
#include "dos/file_change.h"
#include "dos/file_system.h"
#include "dos/host/host.h"
#include "dos/host/host_wrapper.h"
#include "dos/machine.h"
#include "dos/testing/host_tree.h"
#include "dos/testing/memory_host.h"
#include "tests/support/sandbox.h"

namespace dos {
namespace {

using Tree = std::map<std::string, std::string>;

// A failed read is reported with its errno but does not stop the test, so the caller then compares
// whatever part of the tree was read.
Tree tree_of(Host& host, const std::string& dir) {
  Tree tree;
  EXPECT_TRUE(read_host_tree(host, dir, &tree)) << dir << ": " << std::strerror(errno);
  return tree;
}

// What a call gave: "ok", or its errno value's text.
std::string outcome(bool ok) { return ok ? "ok" : std::strerror(errno); }

// Gives file `path` the content `bytes` as the layer does: a temporary file
// NAME.new-XXXXXX beside it, renamed over it.
bool write_by_rename(Host& host, const std::string& path, const std::string& bytes) {
  // Takes the part after the last separator: for /kept/three that slash is at index 5, so the name
  // starts at 6 and is "three". Without a separator find_last_of gives npos, npos + 1 wraps to 0,
  // and the whole path is the name.
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  std::string temp;
  int ticket;
  int fd = host.create_temp_file(host.paths().parent_of(path), name + ".new-", &temp, &ticket);
  if (fd == -1) return false;
  // The mode is set through the descriptor while the temporary file is still open, so the file has
  // its final bits before it takes the real name. AWholeRun checks config.zam for this 0644
  // afterwards.
  bool ok = host.write_file(fd, bytes.data(), bytes.size()) && host.set_mode(fd, 0644);
  // close_file stands on the left of && so that the descriptor is closed even when the write or
  // the mode failed; the open_files() checks count on that.
  ok = host.close_file(fd) && ok;
  // The rename is reached only when everything before it worked, so a half-written file never
  // replaces the old one.
  return ok && host.rename_replace(temp, path);
}

// Gives file `path` the content `bytes` in place, as an update does.
bool rewrite_in_place(Host& host, const std::string& path, const std::string& bytes) {
  // kReadWrite does not create: a missing file fails here with ENOENT and is not made.
  int fd = host.open_file(path, OpenFlags::kReadWrite);
  if (fd == -1) return false;
  // The cut to 0 comes first so that no tail of a longer old content stays behind the new bytes.
  // The descriptor is freshly opened, so the write starts at offset 0.
  bool ok = host.truncate_file(fd, 0) && host.write_file(fd, bytes.data(), bytes.size());
  return host.close_file(fd) && ok;
}

// Takes the lock of `path` and gives it back, as a change of it does.
bool lock_and_unlock(Host& host, const std::string& path, LockKind kind) {
  LockHandle handle;
  // kBusy and kFailed both end up as false here; a caller that needs the reason reads errno, as
  // outcome() does.
  if (host.try_lock(path, kind, &handle) != LockTry::kTaken) return false;
  host.unlock(path, handle);
  return true;
}

// The tree every run below starts from, under folder `root` of `host`.
void lay_out(Host& host, const std::string& root) {
  // An ASSERT inside this lambda returns from the lambda alone, so after a failed write lay_out()
  // still goes on to the next file and more than one failure may be reported.
  auto write = [&](const std::string& name, const std::string& bytes) {
    int fd = host.open_file(host.paths().join(root, name), OpenFlags::kWriteTruncate);
    ASSERT_NE(fd, -1) << name;
    ASSERT_TRUE(host.write_file(fd, bytes.data(), bytes.size())) << name;
    ASSERT_TRUE(host.close_file(fd)) << name;
  };
  // The folders come before the files because a file cannot be created in a missing folder.
  // "empty" gets no file, so the whole run can remove it directly, while "old" has to be emptied
  // first.
  for (const char* folder : {"old", "empty", "kept"})
    ASSERT_TRUE(host.make_dir(host.paths().join(root, folder))) << folder;
  write("keep.txt", "kept\r\n");
  write("config.zam", "[old]\r\n");
  write("old/gone.txt", "gone");
  write("kept/one", "1");
  write("kept/two", "2");
}

// The tree of lay_out() with the changes of the whole run below made.
const Tree kAfterTheWholeRun = {
    {"config.zam", "[new]\r\n"}, {"keep.txt", "rewritten"}, {"kept/", ""},
    {"kept/one", "1"},           {"kept/two", "2"},         {"vtr/", ""},
    {"vtr/AREA01.VTR", "area"},  {"vtr/sub/", ""},
};

// What each call of the whole run below gives.
constexpr char kWholeRunLog[] =
    "make vtr: ok\n"
    "make vtr/sub: ok\n"
    "lock config.zam: ok\n"
    "lock config.zam itself: ok\n"
    "new area01.vtr: ok\n"
    "rename to AREA01.VTR: ok\n"
    "new config.zam: ok\n"
    "rewrite keep.txt: ok\n"
    "remove old/gone.txt: ok\n"
    "remove old: ok\n"
    "remove empty: ok\n"
    "make and remove vtr/tmp: ok\n"
    "remove old again: No such file or directory\n";

// A run of changes under `root`, each call's outcome in *log.
using Changes = std::function<void(Host& host, const std::string& root, std::string* log)>;

// Makes a fixed sequence of changes whose later steps depend on earlier ones, and logs each
// result. It takes any Host, so the same steps run on a real, a memory or a dry host. A change to
// a step needs the matching change in kWholeRunLog and, if the end state differs, in
// kAfterTheWholeRun.
void the_whole_run(Host& host, const std::string& root, std::string* log) {
  auto at = [&](const std::string& name) { return host.paths().join(root, name); };
  // The host call is made while the arguments of note() are worked out, so outcome() reads errno
  // before another host call can overwrite it.
  auto note = [&](const char* what, bool ok) {
    *log += std::string(what) + ": " + outcome(ok) + "\n";
  };
  note("make vtr", host.make_dir(at("vtr")));
  note("make vtr/sub", host.make_dir(at("vtr/sub")));
  // No config.zam.lock exists at the start, so this lock has to be made and given back. The
  // expected tree holds no such name, which shows that the lock file leaves no entry behind.
  note("lock config.zam", lock_and_unlock(host, at("config.zam.lock"), LockKind::kLockFile));
  // Locks a file that is already there, the other kind of lock, and must leave its content alone.
  note("lock config.zam itself", lock_and_unlock(host, at("config.zam"), LockKind::kFileItself));
  note("new area01.vtr", write_by_rename(host, at("vtr/area01.vtr"), "area"));
  // Changes nothing but the case of the name. The expected tree has AREA01.VTR and no area01.vtr,
  // so the old key has to go even though the two names differ in case alone.
  note("rename to AREA01.VTR", host.rename_replace(at("vtr/area01.vtr"), at("vtr/AREA01.VTR")));
  // Replaces a file that exists on the target, whereas area01.vtr above was new; the run must then
  // see the new bytes while the target keeps "[old]".
  note("new config.zam", write_by_rename(host, at("config.zam"), "[new]\r\n"));
  note("rewrite keep.txt", rewrite_in_place(host, at("keep.txt"), "rewritten"));
  // This has to come before the removal of "old", which would otherwise be refused with ENOTEMPTY.
  // The folder still holds the file on the target, so the dry host must count its own removals
  // when it decides whether a folder is empty.
  note("remove old/gone.txt", host.remove_file(at("old/gone.txt")));
  note("remove old", host.remove_dir(at("old")));
  note("remove empty", host.remove_dir(at("empty")));
  // A folder that was made and removed within the run must leave no trace, neither in the listing
  // of vtr nor in the final tree.
  note("make and remove vtr/tmp", host.make_dir(at("vtr/tmp")) && host.remove_dir(at("vtr/tmp")));
  // The one step meant to fail: "old" is still on the target, but the run removed it, so the
  // answer has to be ENOENT.
  note("remove old again", host.remove_dir(at("old")));
}

// Runs on real files in a sandbox. The tree is taken after lay_out() and before the dry host
// exists, so any difference found later comes from the run.
TEST(DryRunHostTest, AWholeRunOverTheRealHostLeavesEveryByteAsItWas) {
  test_support::Sandbox sandbox;
  RealHost real;
  lay_out(real, sandbox.root());
  Tree before = sandbox.tree();
  DryRunHost dry(real);
  std::string log;
  the_whole_run(dry, sandbox.root(), &log);
  EXPECT_EQ(sandbox.tree(), before);
  EXPECT_EQ(test_support::leftovers_in(sandbox.root()), std::vector<std::string>{});
  // The run itself saw every change as made.
  EXPECT_EQ(tree_of(dry, sandbox.root()), kAfterTheWholeRun);
  EXPECT_EQ(log, kWholeRunLog);
  FileInfo info;
  ASSERT_TRUE(dry.stat_path(sandbox.path("config.zam"), &info));
  EXPECT_EQ(info.mode, 0644u);
  // "[new]\r\n" is five characters and two line-end bytes, 7 in all; the size must come from the
  // bytes held in memory.
  EXPECT_EQ(info.size, 7u);
  // vtr/sub exists in memory alone, so the dry host has to answer this from its own node; the
  // target has no such folder to ask about.
  EXPECT_TRUE(dry.can_write(sandbox.path("vtr/sub")));
  // The ".." has to be resolved through a folder the target does not have. The expected path
  // starts from the real path of the sandbox root, because the root may itself be reached through
  // a link, and adds the run's own names to it.
  EXPECT_EQ(
      dry.real_path(sandbox.path("vtr/../vtr/AREA01.VTR")),
      real.paths().join(real.paths().join(real.real_path(sandbox.root()), "vtr"), "AREA01.VTR"));
  // An empty string means that the path leads nowhere; the folder is still on the disk, so passing
  // the question to the target would give a path.
  EXPECT_EQ(dry.real_path(sandbox.path("old")), "");
}

// A host that writes nothing either, and keeps a note of each call that
// would have written: each such call fails with EPERM.
class WriteRecorder final : public HostWrapper {
 public:
  explicit WriteRecorder(Host& target) : HostWrapper(target) {}

  const std::vector<std::string>& writes() const { return writes_; }

  // Opening for reading passes through. The other flags could create, cut or change a file, so
  // they are recorded. note() returns false in every case, which makes the result -1.
  int open_file(const std::string& path, OpenFlags flags) override {
    if (flags != OpenFlags::kRead) return note("open_file for writing", path) ? 0 : -1;
    return HostWrapper::open_file(path, flags);
  }
  int create_temp_file(const std::string& dir, const std::string&, std::string*,
                       int* exit_ticket) override {
    *exit_ticket = -1;
    return note("create_temp_file", dir) ? 0 : -1;
  }
  int create_scratch_file() override { return note("create_scratch_file", "") ? 0 : -1; }
  int create_unnamed_file(const std::string& dir) override {
    return note("create_unnamed_file", dir) ? 0 : -1;
  }
  bool name_unnamed_file(int, const std::string& path) override {
    return note("name_unnamed_file", path);
  }
  // Writes to descriptors up to kStderr are passed on without a record; those above it count as
  // writes to files.
  bool write_file(int fd, const void* data, std::size_t size) override {
    if (fd <= kStderr) return HostWrapper::write_file(fd, data, size);
    return note("write_file", std::to_string(fd));
  }
  bool truncate_file(int fd, std::uint64_t) override {
    return note("truncate_file", std::to_string(fd));
  }
  bool set_mode(int fd, unsigned) override { return note("set_mode", std::to_string(fd)); }
  bool set_owner(int fd, const FileInfo&) override { return note("set_owner", std::to_string(fd)); }
  bool set_folder_owner(const std::string& path, const FileInfo&) override {
    return note("set_folder_owner", path);
  }
  // The result is an enum, so the false from note() is dropped and kFailed is returned in its
  // place; copy_data() does the same.
  ReserveResult reserve_space(int fd, std::uint64_t) override {
    note("reserve_space", std::to_string(fd));
    return ReserveResult::kFailed;
  }
  CopyResult copy_data(int from, int) override {
    note("copy_data", std::to_string(from));
    return CopyResult::kFailed;
  }
  bool sync_file(int fd) override { return note("sync_file", std::to_string(fd)); }
  bool make_dir(const std::string& path) override { return note("make_dir", path); }
  bool remove_file(const std::string& path) override { return note("remove_file", path); }
  bool remove_dir(const std::string& path) override { return note("remove_dir", path); }
  bool rename_replace(const std::string& from, const std::string&) override {
    return note("rename_replace", from);
  }
  // Locking something that exists is passed on, since it makes no file. A lock file that is not
  // there would have to be created, so that case alone is recorded and refused.
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override {
    FileInfo info;
    if (kind == LockKind::kLockFile && !link_info(path, &info)) {
      note("try_lock making", path);
      return LockTry::kFailed;
    }
    return HostWrapper::try_lock(path, kind, handle);
  }
  int remove_at_exit(const std::string& path) override {
    note("remove_at_exit", path);
    return -1;
  }
  void forget_at_exit(int ticket) override { note("forget_at_exit", std::to_string(ticket)); }
  void keep_at_exit(int ticket, const std::string&) override {
    note("keep_at_exit", std::to_string(ticket));
  }
  void set_exit_note(const std::string& text) override { note("set_exit_note", text); }

 private:
  // Adds an entry such as "make_dir(/vtr)" and returns false with EPERM set, so that an override
  // can return the result directly. A dry host that relied on such a call would show it twice: in
  // writes() and as a failed step in the log.
  bool note(const char* call, const std::string& what) {
    writes_.push_back(std::string(call) + "(" + what + ")");
    errno = EPERM;
    return false;
  }

  std::vector<std::string> writes_;
};

// Stacks the dry host on the recorder and the recorder on the memory host. lay_out() writes
// straight to the memory host, before the recorder exists, so the starting tree adds nothing to
// the record.
TEST(DryRunHostTest, NoCallThatWritesReachesTheTarget) {
  MemoryHost memory;
  lay_out(memory, "/");
  WriteRecorder recorder(memory);
  DryRunHost dry(recorder);
  std::string log;
  the_whole_run(dry, "/", &log);
  // The recorder refuses with EPERM what it records, so an "ok" for a changing step can only come
  // from the dry host's own memory.
  EXPECT_EQ(log, kWholeRunLog);
  // And the calls of a change in place.
  int fd = dry.open_file("/keep.txt", OpenFlags::kRead);
  int copy = dry.create_scratch_file();
  // fd belongs to the target and copy to the run. The bytes must be read from one and stored in
  // the other, because the recorder's own copy_data() fails and would leave a record.
  EXPECT_EQ(dry.copy_data(fd, copy), CopyResult::kDone);
  EXPECT_EQ(dry.reserve_space(copy, 10), ReserveResult::kReserved);
  EXPECT_TRUE(dry.set_owner(copy, FileInfo{}) && dry.sync_file(copy) && dry.close_file(copy));
  // The folder is made first because set_folder_owner() gives away only folders the run made; for
  // one of the target's it fails with EPERM.
  ASSERT_TRUE(dry.make_dir("/given"));
  EXPECT_TRUE(dry.set_folder_owner("/given", FileInfo{}));
  EXPECT_FALSE(dry.write_file(fd, "x", 1)) << "the target's descriptors are for reading";
  EXPECT_TRUE(dry.close_file(fd));
  EXPECT_EQ(dry.remove_at_exit("/keep.txt"), -1);
  // -1 is the ticket remove_at_exit() just gave, so these calls are made as a caller would make
  // them, and they must stop at the dry host.
  dry.keep_at_exit(-1, "note\n");
  dry.forget_at_exit(-1);
  dry.set_exit_note("install: 1 file was copied\n");
  // Compared as a whole list so that a failure prints the calls that got through, in the order
  // they were made.
  EXPECT_EQ(recorder.writes(), std::vector<std::string>{});
}

TEST(DryRunHostTest, ALockFileThatExistsIsTheTargetsLockAndStays) {
  test_support::Sandbox sandbox;
  sandbox.write_file("config.zam.lock", kLockFileMark);
  RealHost real;
  DryRunHost dry(real);
  LockHandle handle;
  ASSERT_EQ(dry.try_lock(sandbox.path("config.zam.lock"), LockKind::kLockFile, &handle),
            LockTry::kTaken);
  EXPECT_FALSE(handle.created) << "a run's lock file left behind goes only with a real run";
  // A second run finds the lock held, as it would find a real run's.
  RealHost second;
  LockHandle other;
  // Busy for a separate host proves that the dry host took the lock on the real file and did not
  // just note it in memory. Without that, a dry run could read files while a real run changes
  // them.
  EXPECT_EQ(second.try_lock(sandbox.path("config.zam.lock"), LockKind::kLockFile, &other),
            LockTry::kBusy);
  dry.unlock(sandbox.path("config.zam.lock"), handle);
  EXPECT_EQ(sandbox.read_file("config.zam.lock"), kLockFileMark);
  // A missing one is taken as made, and shows nowhere.
  ASSERT_EQ(dry.try_lock(sandbox.path("new.lock"), LockKind::kLockFile, &handle), LockTry::kTaken);
  // "created" is the difference from the first half: false for the lock file that was there, true
  // for the one taken as made.
  EXPECT_TRUE(handle.created);
  // Nothing on the disk holds this lock, so the second try can be refused only from the dry host's
  // own record of locks.
  EXPECT_EQ(dry.try_lock(sandbox.path("new.lock"), LockKind::kLockFile, &other), LockTry::kBusy);
  NameList names;
  ASSERT_TRUE(dry.list_dir(sandbox.root(), &names));
  EXPECT_EQ(std::count(names.begin(), names.end(), "new.lock"), 0);
  dry.unlock(sandbox.path("new.lock"), handle);
  EXPECT_FALSE(sandbox.exists("new.lock"));
}

// Each run of changes, made on a dry host over one memory host and on a
// second memory host with the same start, gives the same answers and the
// same tree; the first memory host stays as it was.
TEST(DryRunHostTest, ARunThroughTheDryHostSeesWhatTheSameRunOnAHostWouldSee) {
  struct Run {
    const char* what;
    Changes changes;
  };
  const std::vector<Run> runs = {
      {"the whole run", the_whole_run},
      {"a file made and removed",
       [](Host& host, const std::string&, std::string* log) {
         *log += outcome(write_by_rename(host, "/kept/three", "3"));
         *log += outcome(host.remove_file("/kept/three"));
         *log += outcome(host.remove_file("/kept/three"));
       }},
      {"a folder made, filled, emptied and removed",
       [](Host& host, const std::string&, std::string* log) {
         *log += outcome(host.make_dir("/new"));
         *log += outcome(write_by_rename(host, "/new/f", "x"));
         *log += outcome(host.remove_dir("/new"));
         *log += outcome(host.remove_file("/new/f"));
         *log += outcome(host.remove_dir("/new"));
         *log += outcome(host.make_dir("/new/again"));
       }},
      {"a file renamed over another",
       [](Host& host, const std::string&, std::string* log) {
         *log += outcome(host.rename_replace("/kept/one", "/kept/two"));
         *log += outcome(host.rename_replace("/keep.txt", "/kept/two"));
         *log += outcome(host.rename_replace("/kept/one", "/kept/x"));
       }},
      {"a file updated in the middle and cut",
       [](Host& host, const std::string&, std::string* log) {
         // The bytes go from "[old]\r\n" to "[OLD]\r\n" by writing three at offset 1, then the cut
         // to 5 leaves "[OLD]". The seek to the end and the size must therefore both give 5.
         int fd = host.open_file("/config.zam", OpenFlags::kReadWrite);
         *log += outcome(fd != -1);
         *log += std::to_string(host.seek_file(fd, 1, SEEK_SET));
         *log += outcome(host.write_file(fd, "OLD", 3));
         *log += outcome(host.truncate_file(fd, 5));
         *log += std::to_string(host.seek_file(fd, 0, SEEK_END));
         FileInfo info;
         *log += outcome(host.file_info(fd, &info)) + std::to_string(info.size);
         *log += outcome(host.close_file(fd));
       }},
      {"a file read while its name is given a new one",
       [](Host& host, const std::string&, std::string* log) {
         // Opened before the name gets its new file, so the descriptor must go on reading the old
         // content: 6 bytes, "kept\r\n", and not "new".
         int fd = host.open_file("/keep.txt", OpenFlags::kRead);
         *log += outcome(write_by_rename(host, "/keep.txt", "new"));
         // Filled with zeros so that the 6 bytes read are followed by a terminator and can be
         // added to the log as a string.
         char bytes[16] = {};
         *log += std::to_string(host.read_file(fd, bytes, sizeof bytes)) + bytes;
         *log += outcome(host.close_file(fd));
       }},
  };
  // Fresh hosts for each run keep the changes of one from reaching the next. The plain host gives
  // the expected answers, so a new run needs no expected values written by hand.
  for (const Run& run : runs) {
    MemoryHost target;
    lay_out(target, "/");
    Tree start = target.tree();
    MemoryHost plain;
    lay_out(plain, "/");
    DryRunHost dry(target);
    std::string dry_log;
    std::string plain_log;
    run.changes(dry, "/", &dry_log);
    run.changes(plain, "/", &plain_log);
    EXPECT_EQ(dry_log, plain_log) << run.what;
    // The dry side is read through list and read calls on the dry host, since the tree of its
    // target has to stay at the start.
    EXPECT_EQ(tree_of(dry, "/"), plain.tree()) << run.what;
    EXPECT_EQ(target.tree(), start) << run.what;
    // Files opened for reading are the target's own, so a close that did not reach the target
    // would show here as a descriptor left open.
    EXPECT_EQ(target.open_files(), 0u) << run.what;
  }
  // The loop shows only that both hosts agree. This compares the whole run with a written-out tree
  // as well, so an error common to both would still be found.
  MemoryHost target;
  lay_out(target, "/");
  DryRunHost dry(target);
  std::string log;
  the_whole_run(dry, "/", &log);
  EXPECT_EQ(tree_of(dry, "/"), kAfterTheWholeRun);
}

// A host whose file system is mounted read-only: the only answer of its
// own is can_write's.
class ReadOnlyFileSystem final : public HostWrapper {
 public:
  explicit ReadOnlyFileSystem(Host& target) : HostWrapper(target) {}
  bool can_write(const std::string&) override {
    errno = EROFS;
    return false;
  }
};

// Every change the host would refuse before writing is refused with its
// errno: each call runs on a memory host and on a dry host over another
// with the same tree, and both must refuse it so.
TEST(DryRunHostTest, AChangeTheHostWouldRefuseIsRefusedWithItsReason) {
  // One change that must fail: call returns true if the change went through, and error is the
  // errno it must leave.
  struct Refusal {
    const char* what;
    std::function<bool(Host& host)> call;
    int error;
  };
  // A file that was opened against expectation is closed at once, so the result is true and the
  // check on the refusal fails cleanly. opens() works the same way.
  auto temp_in = [](Host& host, const std::string& dir) {
    std::string path;
    int ticket;
    int fd = host.create_temp_file(dir, "t.new-", &path, &ticket);
    return fd != -1 && host.close_file(fd);
  };
  auto opens = [](Host& host, const std::string& path, OpenFlags flags) {
    int fd = host.open_file(path, flags);
    return fd != -1 && host.close_file(fd);
  };
  // Several of these lambdas hold temp_in and opens by reference, so both must live as long as the
  // list. Where a call joins two steps with &&, the first must succeed and the second is the one
  // refused; errno tells them apart, as a first make_dir that failed would not give EEXIST.
  const std::vector<Refusal> refusals = {
      {"a folder in a missing folder", [](Host& h) { return h.make_dir("/x/y"); }, ENOENT},
      {"a new file in a missing folder",
       [&](Host& h) { return opens(h, "/x/f", OpenFlags::kWriteTruncate); }, ENOENT},
      {"a temporary file in a missing folder", [&](Host& h) { return temp_in(h, "/x"); }, ENOENT},
      {"a folder below a file", [](Host& h) { return h.make_dir("/f/x"); }, ENOTDIR},
      {"a new file below a file",
       [&](Host& h) { return opens(h, "/f/x", OpenFlags::kWriteTruncate); }, ENOTDIR},
      {"a temporary file below a file", [&](Host& h) { return temp_in(h, "/f"); }, ENOTDIR},
      {"a folder in a folder that may not be written", [](Host& h) { return h.make_dir("/ro/x"); },
       EACCES},
      {"a new file in a folder that may not be written",
       [&](Host& h) { return opens(h, "/ro/new", OpenFlags::kWriteTruncate); }, EACCES},
      {"a temporary file in a folder that may not be written",
       [&](Host& h) { return temp_in(h, "/ro"); }, EACCES},
      {"a file removed from a folder that may not be written",
       [](Host& h) { return h.remove_file("/ro/f"); }, EACCES},
      {"a lock file in a folder that may not be written",
       [](Host& h) { return lock_and_unlock(h, "/ro/f.lock", LockKind::kLockFile); }, EACCES},
      {"a file that may not be written opened for update",
       [&](Host& h) { return opens(h, "/ro/f", OpenFlags::kReadWrite); }, EACCES},
      {"an existing folder made", [](Host& h) { return h.make_dir("/d"); }, EEXIST},
      {"a folder made over a file", [](Host& h) { return h.make_dir("/f"); }, EEXIST},
      {"a folder the run made, made again",
       [](Host& h) { return h.make_dir("/n") && h.make_dir("/n"); }, EEXIST},
      {"a folder opened for writing",
       [&](Host& h) { return opens(h, "/d", OpenFlags::kWriteTruncate); }, EISDIR},
      {"a folder the run made opened for writing",
       [&](Host& h) { return h.make_dir("/n") && opens(h, "/n", OpenFlags::kWriteTruncate); },
       EISDIR},
      {"a folder removed as a file", [](Host& h) { return h.remove_file("/d"); }, EISDIR},
      {"a missing file removed", [](Host& h) { return h.remove_file("/d/x"); }, ENOENT},
      {"a file the run removed, removed again",
       [](Host& h) { return h.remove_file("/f") && h.remove_file("/f"); }, ENOENT},
      {"a folder that holds a file removed", [](Host& h) { return h.remove_dir("/d"); }, ENOTEMPTY},
      {"a folder that holds a file the run made removed",
       [&](Host& h) { return opens(h, "/e/new", OpenFlags::kWriteTruncate) && h.remove_dir("/e"); },
       ENOTEMPTY},
      {"a file removed as a folder", [](Host& h) { return h.remove_dir("/f"); }, ENOTDIR},
      {"a folder a file system is mounted on removed", [](Host& h) { return h.remove_dir("/mnt"); },
       EBUSY},
      {"a file renamed onto a folder", [](Host& h) { return h.rename_replace("/f", "/e"); },
       EISDIR},
      {"a missing file renamed", [](Host& h) { return h.rename_replace("/x", "/y"); }, ENOENT},
      {"a file renamed into a missing folder",
       [](Host& h) { return h.rename_replace("/f", "/x/f"); }, ENOENT},
  };
  // Both hosts get this same tree. /ro/f is added before /ro loses its write bits. /mnt gets a
  // device number of its own, which makes it a mount point and its removal EBUSY.
  auto set_up = [](MemoryHost& host) {
    host.add_file("/f", "x");
    host.add_file("/d/f", "y");
    host.add_dir("/e");
    host.add_file("/ro/f", "z", 0444);
    host.chmod("/ro", 0555);
    host.add_dir("/mnt");
    host.set_device("/mnt", 2);
  };
  for (const Refusal& refusal : refusals) {
    MemoryHost plain;
    set_up(plain);
    // Cleared first so that a value left by an earlier refusal cannot pass for the one expected
    // here.
    errno = 0;
    EXPECT_FALSE(refusal.call(plain)) << refusal.what;
    // The memory host is checked against the table before the dry host is, so a wrong expectation
    // in the table is told apart from a wrong answer of the dry host.
    EXPECT_EQ(errno, refusal.error)
        << refusal.what << ": the memory host gave " << std::strerror(errno);
    MemoryHost target;
    set_up(target);
    Tree start = target.tree();
    DryRunHost dry(target);
    errno = 0;
    EXPECT_FALSE(refusal.call(dry)) << refusal.what;
    EXPECT_EQ(errno, refusal.error) << refusal.what << ": " << std::strerror(errno);
    // Holds also for the calls whose first step succeeds, such as the removal of /f before the
    // second removal is refused.
    EXPECT_EQ(target.tree(), start) << refusal.what;
  }
}

// The layer renames files alone; a folder, of the target's or the run's
// own, is refused rather than moved in memory, and the target stays.
TEST(DryRunHostTest, AFolderIsNotRenamed) {
  MemoryHost target;
  target.add_file("/d/f", "y");
  Tree start = target.tree();
  DryRunHost dry(target);
  ASSERT_TRUE(dry.make_dir("/n"));
  // /d is the target's folder and /n the run's own, so both ways of finding the source are
  // covered; EXDEV is expected for either.
  for (const char* folder : {"/d", "/n"}) {
    errno = 0;
    EXPECT_FALSE(dry.rename_replace(folder, "/moved")) << folder;
    EXPECT_EQ(errno, EXDEV) << folder;
  }
  FileInfo info;
  // After the refusals the folders must still be found under their old names, with the file inside
  // /d in its place.
  EXPECT_TRUE(dry.stat_path("/d/f", &info));
  EXPECT_TRUE(dry.stat_path("/n", &info));
  EXPECT_EQ(target.tree(), start);
}

// The mode bits in the memory host would allow these changes, so the refusal can come only from
// can_write() of the wrapper. The dry host has to hand on that errno, EROFS, and not put a fixed
// EACCES in its place.
TEST(DryRunHostTest, AFolderOnAReadOnlyFileSystemRefusesWithItsOwnReason) {
  MemoryHost memory;
  memory.add_file("/cd/f", "x");
  ReadOnlyFileSystem read_only(memory);
  DryRunHost dry(read_only);
  EXPECT_EQ(outcome(dry.make_dir("/cd/x")), std::strerror(EROFS));
  EXPECT_EQ(dry.open_file("/cd/new", OpenFlags::kWriteTruncate), -1);
  EXPECT_EQ(errno, EROFS);
  EXPECT_EQ(dry.open_file("/cd/f", OpenFlags::kReadWrite), -1);
  EXPECT_EQ(errno, EROFS);
  std::string path;
  int ticket;
  EXPECT_EQ(dry.create_temp_file("/cd", "f.new-", &path, &ticket), -1);
  EXPECT_EQ(errno, EROFS);
  LockHandle handle;
  // kFailed and not kBusy: nobody holds the lock, the lock file just cannot be made, and a caller
  // told kBusy might wait for nothing.
  EXPECT_EQ(dry.try_lock("/cd/f.lock", LockKind::kLockFile, &handle), LockTry::kFailed);
  EXPECT_EQ(errno, EROFS);
  EXPECT_EQ(outcome(dry.remove_file("/cd/f")), std::strerror(EROFS));
}

// A listing is the target's, less what the run removed, with what it made
// at the end in the order it made it: a memory host lists its names sorted.
TEST(DryRunHostTest, TheRunsNewEntriesComeAfterTheTargetsInTheOrderMade) {
  MemoryHost memory;
  memory.add_file("/c/b", "");
  memory.add_file("/c/d", "");
  DryRunHost dry(memory);
  ASSERT_TRUE(dry.make_dir("/c/z"));
  ASSERT_TRUE(write_by_rename(dry, "/c/a", "new"));
  // "d" is on the target already, so its new content must keep its old place and not move to the
  // end among the new entries.
  ASSERT_TRUE(write_by_rename(dry, "/c/d", "replaced"));
  ASSERT_TRUE(dry.remove_file("/c/b"));
  ASSERT_TRUE(dry.make_dir("/c/z/y"));
  ASSERT_TRUE(dry.make_dir("/c/z/x"));
  NameList names;
  ASSERT_TRUE(dry.list_dir("/c", &names));
  // From the target come b and d; b is removed, which leaves d. Then z and a follow in the order
  // made, and a sorted list would have had a first.
  EXPECT_EQ(names.to_strings(), (std::vector<std::string>{".", "..", "d", "z", "a"}));
  ASSERT_TRUE(dry.list_dir("/c/z", &names));
  // y was made before x, so this order also holds in a folder that exists in memory alone.
  EXPECT_EQ(names.to_strings(), (std::vector<std::string>{".", "..", "y", "x"}));
}

// The layer's listings held between lookups are checked by one look at the
// folder's stamp, which the target does not move for the run's changes.
TEST(DryRunHostTest, AFolderTheRunChangedHasNoClock) {
  MemoryHost memory;
  memory.add_file("/c/vtr/f", "");
  memory.add_dir("/c/other");
  DryRunHost dry(memory);
  FolderClock clock;
  // Asked before any change, to show that the later refusal comes from the run's changes and not
  // from the folder.
  EXPECT_TRUE(dry.folder_clock("/c/vtr", &clock));
  ASSERT_TRUE(dry.remove_file("/c/vtr/f"));
  ASSERT_TRUE(dry.make_dir("/c/new"));
  EXPECT_FALSE(dry.folder_clock("/c/vtr", &clock)) << "an entry removed";
  EXPECT_FALSE(dry.folder_clock("/c", &clock)) << "an entry made";
  EXPECT_FALSE(dry.folder_clock("/c/new", &clock)) << "a folder made";
  // A folder with no change of its own keeps its clock, though its parent /c has changed, so a
  // cached listing of it can still be checked.
  EXPECT_TRUE(dry.folder_clock("/c/other", &clock));
}

TEST(DryRunHostTest, ItsOwnFilesAreServedInMemory) {
  MemoryHost memory;
  memory.add_file("/c/source", "source bytes");
  DryRunHost dry(memory);
  std::string path;
  int ticket = 0;
  int fd = dry.create_temp_file("/c", "target.new-", &path, &ticket);
  // The run's descriptors start at 1 << 20, far above those a target is expected to give, so that
  // the number tells whose file it is.
  ASSERT_GE(fd, 1 << 20);
  EXPECT_EQ(ticket, -1);
  EXPECT_EQ(path.rfind("/c/target.new-", 0), 0u) << path;
  // The name is the stem followed by six characters, the same length as a real temporary file's
  // name.
  EXPECT_EQ(path.size(), std::strlen("/c/target.new-") + 6) << path;
  int source = dry.open_file("/c/source", OpenFlags::kRead);
  ASSERT_NE(source, -1);
  EXPECT_LT(source, 1 << 20) << "a file the run only reads is the target's own";
  EXPECT_EQ(dry.copy_data(source, fd), CopyResult::kDone);
  // Reserving 100 bytes must not lengthen the file: size and allocated are both checked below as
  // 12, the length of "source bytes".
  EXPECT_EQ(dry.reserve_space(fd, 100), ReserveResult::kReserved);
  EXPECT_TRUE(dry.set_mode(fd, 0640));
  FileInfo owner;
  owner.owner = 1000;
  owner.group = 100;
  EXPECT_TRUE(dry.set_owner(fd, owner));
  EXPECT_TRUE(dry.sync_file(fd));
  FileInfo info;
  ASSERT_TRUE(dry.file_info(fd, &info));
  EXPECT_TRUE(info.is_regular);
  EXPECT_EQ(info.size, 12u);
  EXPECT_EQ(info.allocated, 12u);
  EXPECT_EQ(info.links, 1u);
  EXPECT_EQ(info.mode, 0640u);
  EXPECT_EQ(info.owner, 1000u);
  EXPECT_EQ(info.group, 100u);
  // A scratch file is read back: old bytes kept aside come back from it.
  int scratch = dry.create_scratch_file();
  char back[4] = {};
  EXPECT_TRUE(dry.write_file(scratch, "old", 3));
  // Reading and writing share one position, which stands at 3 after the write; without the seek
  // back the read would find the end of the file.
  EXPECT_EQ(dry.seek_file(scratch, 0, SEEK_SET), 0);
  EXPECT_EQ(dry.read_file(scratch, back, 3), 3);
  EXPECT_STREQ(back, "old");
  FileInfo scratch_info;
  ASSERT_TRUE(dry.file_info(scratch, &scratch_info));
  // The nodes need inode numbers of their own, or code that compares files by device and inode
  // would take two new files for one.
  EXPECT_NE(scratch_info.inode, info.inode);
  EXPECT_TRUE(dry.close_file(scratch));
  EXPECT_EQ(dry.seek_file(fd, 7, SEEK_SET), 7);
  char bytes[16] = {};
  // 12 bytes less the 7 skipped leaves 5, so a request for 16 gives a short read and the rest of
  // the zeroed buffer ends the string.
  EXPECT_EQ(dry.read_file(fd, bytes, sizeof bytes), 5);
  EXPECT_STREQ(bytes, "bytes");
  EXPECT_TRUE(dry.close_file(fd));
  EXPECT_TRUE(dry.close_file(source));
  EXPECT_EQ(memory.open_files(), 0u);
  EXPECT_EQ(memory.tree(), (Tree{{"c/", ""}, {"c/source", "source bytes"}}));
  // A file of the target's opened for writing is the same file to the layer.
  FileInfo on_target;
  ASSERT_TRUE(memory.stat_path("/c/source", &on_target));
  // Opened for update, the file is served from a copy in memory, yet it must keep the inode and
  // device of the original, or the layer would take it for a different file.
  fd = dry.open_file("/c/source", OpenFlags::kReadWrite);
  ASSERT_TRUE(dry.file_info(fd, &info));
  EXPECT_EQ(info.inode, on_target.inode);
  EXPECT_EQ(info.device, on_target.device);
  EXPECT_TRUE(dry.close_file(fd));
}

// In a folder the run made, only a write that creates makes a file: an open
// of a missing file for reading or for update fails as on the target.
TEST(DryRunHostTest, AMissingFileInAFolderTheRunMadeIsMadeOnlyByACreate) {
  MemoryHost memory;
  memory.add_dir("/c");
  DryRunHost dry(memory);
  ASSERT_TRUE(dry.make_dir("/c/vtr"));
  for (OpenFlags flags : {OpenFlags::kRead, OpenFlags::kReadWrite}) {
    errno = 0;
    EXPECT_EQ(dry.open_file("/c/vtr/missing", flags), -1);
    EXPECT_EQ(errno, ENOENT);
  }
  FileInfo info;
  // The failed opens above must not have left an entry behind, which would make the missing file
  // appear from then on.
  EXPECT_FALSE(dry.stat_path("/c/vtr/missing", &info));
  int fd = dry.open_file("/c/vtr/made", OpenFlags::kWriteTruncate);
  ASSERT_NE(fd, -1);
  EXPECT_TRUE(dry.close_file(fd));
  EXPECT_TRUE(dry.stat_path("/c/vtr/made", &info));
  EXPECT_EQ(memory.tree(), (Tree{{"c/", ""}}));
}

// The layer on top of the dry host: a folder the machine makes is there for
// the rest of the run, and nowhere on the target.
TEST(DryRunHostTest, TheLayerSeesWhatItMadeThroughTheDryHost) {
  // The hosts are used by reference, and locals are destroyed in reverse order, so memory has to
  // come before dry and dry before the machine that uses it.
  MemoryHost memory;
  memory.add_file("/c/config.sys", "FILES=30\r\n");
  Tree start = memory.tree();
  DryRunHost dry(memory);
  Machine machine(dry);
  set_environment(make_environment(parse_drive_map("c=/c", "", "/c"), "/c"));
  ASSERT_TRUE(make_directory("c:\\vtr"));
  // DOS names do not differ by case, so c:\VTR is the folder just made; finding it means the layer
  // has looked through the dry host's memory.
  EXPECT_FALSE(make_directory("c:\\VTR"));
  EXPECT_EQ(last_error(), EEXIST);
  std::vector<std::string> names;
  ASSERT_TRUE(folder_names("c:\\", &names));
  EXPECT_NE(std::find(names.begin(), names.end(), "VTR"), names.end());
  FileChange change;
  // The calls follow the layer's order: lock the path, get a file to write, write, commit. The
  // file is looked for below only after the commit.
  ASSERT_TRUE(change.lock("c:\\vtr\\vtr.pth"));
  DosFile* file = change.rewrite(DataMode::kBinary);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->write_text("c:\\vtr\r\n"));
  ASSERT_TRUE(change.commit());
  EXPECT_TRUE(file_exists("c:\\vtr\\vtr.pth"));
  ASSERT_TRUE(folder_names("c:\\vtr", &names));
  // Only the finished file is listed; a temporary name or a lock file showing through the dry host
  // would add a second entry.
  EXPECT_EQ(names, std::vector<std::string>{"VTR.PTH"});
  EXPECT_TRUE(remove_file("c:\\config.sys"));
  EXPECT_FALSE(file_exists("c:\\config.sys"));
  EXPECT_EQ(memory.tree(), start);
}

// A run as root in a player's folder gives what it makes to the player, in
// memory alone; a folder of the target's is no folder the run made.
TEST(DryRunHostTest, ARunAsRootGivesWhatItMakesAwayInMemory) {
  MemoryHost memory;
  memory.add_dir("/c");
  memory.chown("/c", 65534, 100);
  // As superuser the run may give files away, and /c belongs to owner 65534 and group 100, which
  // the new folder and file are expected to take over.
  memory.set_superuser(true);
  Tree start = memory.tree();
  DryRunHost dry(memory);
  Machine machine(dry);
  set_environment(make_environment(parse_drive_map("c=/c", "", "/c"), "/c"));
  ASSERT_TRUE(make_directory("c:\\vtr"));
  FileChange change;
  ASSERT_TRUE(change.lock("c:\\vtr\\vtr.pth"));
  DosFile* file = change.write_anew(DataMode::kBinary);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->write_text("c:\\vtr\r\n"));
  ASSERT_TRUE(change.commit());
  // The folder and the file in it are checked apart, since ownership is given by
  // set_folder_owner() for a path and by set_owner() for an open file.
  for (const char* path : {"/c/VTR", "/c/VTR/VTR.PTH"}) {
    FileInfo info;
    ASSERT_TRUE(dry.stat_path(path, &info)) << path;
    EXPECT_EQ(info.owner, 65534u) << path;
    EXPECT_EQ(info.group, 100u) << path;
  }
  EXPECT_EQ(memory.tree(), start);
  FileInfo info;
  ASSERT_TRUE(memory.stat_path("/c", &info));
  // /c is the target's, so a change of its owner is refused even for a superuser; the file in the
  // next check is the run's own but is no folder, hence ENOTDIR.
  EXPECT_EQ(outcome(dry.set_folder_owner("/c", info)), std::strerror(EPERM));
  EXPECT_EQ(outcome(dry.set_folder_owner("/c/VTR/VTR.PTH", info)), std::strerror(ENOTDIR));
}

}  // namespace
}  // namespace dos
