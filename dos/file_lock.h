// FileLock, the lock that keeps two runs from changing one file at once:
// two installers on one simulator folder, or two generators in one folder,
// would otherwise both read the old file and the later one's rename would
// drop the other's line. Whoever changes a file takes its lock explicitly
// and holds it for the whole edit (read, then write); a FileChange
// (file_change.h) takes one for the new content it puts in place. Nothing
// else in the layer locks.
//
// The lock of a file is the file of the same name with ".lock" added, in the
// same folder, held through the host's own lock on it: a run that is killed
// loses its hold with its life, so a lock file it leaves behind is taken by
// the next run at once. A lock file that exists already (another user's, or
// a file of the user's that happens to have the name) is used as it is and
// never removed; only one that this run made goes with the lock (a caught
// ending signal removes it as well), or one that a killed run left: with a
// run's mark, or empty. Where the folder takes no new file, the file itself
// is the lock. A file in a folder whose own lock the run holds for all of
// its files (the installer's install directory) is locked under it, with
// no lock file of its own. A run that finds
// the lock held, or a lock file it cannot open, waits up to
// kLockWaitMilliseconds, then fails with the last error EBUSY and a reason
// that names the lock file. Where the file system offers no locks at all,
// the run goes on without one and says so once (NoLocksNotice).
#ifndef VANTREL_DOS_FILE_LOCK_H_
#define VANTREL_DOS_FILE_LOCK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/host/host.h"
#include "dos/write_target.h"

namespace dos {

// Whether one machine's run was told that a file system offers no locks.
class NoLocksNotice {
 public:
  // Tells, the first time alone, that the file system of `host_path` offers
  // no locks and the run goes on without one.
  void tell(const std::string& host_path);

 private:
  bool told_ = false;
};

// The locks one machine's run holds, by the identity (device and inode) of
// the file each stands on, so that a file the run holds already, under any
// name, shares its hold instead of waiting on itself; the last holder gives
// the lock back.
class LockHolds {
 public:
  // One file the run holds a lock on, and how many FileLocks share it.
  struct Hold {
    Host* host;
    std::uint64_t device;
    std::uint64_t inode;
    std::string path;
    LockHandle handle;
    int holders;
  };

  // The holds, for file_lock.cpp.
  std::vector<Hold>& all() { return holds_; }

 private:
  std::vector<Hold> holds_;
};

// How long a run waits for a lock that another run holds.
constexpr int kLockWaitMilliseconds = 2000;

// The lock of one file, held from take() until release() or its end. The
// lock file goes with the last of the run's FileLocks that hold it: a file
// the run holds already, by any name (another program may rename it
// meanwhile), is known by its identity and shares the hold.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // The hold goes with the move; `other` then holds nothing.
  FileLock(FileLock&& other) noexcept { *this = std::move(other); }
  FileLock& operator=(FileLock&& other) noexcept;

  // Takes the lock of the file `dos_path` names (which may not exist yet);
  // false, with the last error and its reason set, when it cannot be had in
  // time or the file cannot be written there (find_write_target's refusals).
  bool take(std::string_view dos_path);

  // Takes the lock of `target`, a file found by find_write_target.
  bool take(const WriteTarget& target);

  // Takes the lock of the folder `dos_path` names (which may not exist
  // yet): its lock file is beside it, in its parent, which must exist.
  bool take_folder(std::string_view dos_path);

  // Takes the lock of `target`, a file in the folder whose lock `cover` is,
  // held by the caller: while `cover` keeps other runs out, this lock
  // stands on it and takes nothing of its own; else it is taken as
  // take(target) takes it.
  bool take_under(const FileLock& cover, const WriteTarget& target);

  // Gives the lock back, removing the lock file when this run made it.
  void release();

  // Whether the lock is held.
  bool held() const { return held_; }

  // Whether the lock keeps other runs out: false where the file system
  // offers no locks and the run goes on without one.
  bool excludes() const { return held_ && (covered_ || !lock_path_.empty() || itself_held_); }

  // Whether the lock stands on a folder's lock (take_under) alone.
  bool covered() const { return held_ && covered_; }

  // The file whose lock this is, as find_write_target found it.
  const WriteTarget& target() const { return target_; }

  // Whether the lock file was there before this run took the lock: one that
  // a killed run left (with what else it left under the lock), or a file of
  // the user's of that name.
  bool found_lock_file() const { return held_ && found_lock_file_; }

 private:
  bool take_lock_file(bool* offered);
  bool take_file_itself();
  bool left_empty();
  bool take_anew();

  Host* host_ = nullptr;
  WriteTarget target_;
  bool held_ = false;
  bool covered_ = false;
  std::string lock_path_;  // "" when the lock stands on the file itself alone
  LockHandle lock_file_;
  bool found_lock_file_ = false;
  bool itself_held_ = false;
  LockHandle itself_;
};

}  // namespace dos

#endif  // VANTREL_DOS_FILE_LOCK_H_
