#include "dos/file_lock.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_error.h"
#include "dos/machine.h"

// Implementation details: a lock is taken in up to two parts, the lock file
// and then, where the file exists, the file itself. A run whose folder
// takes no new file can only lock the file itself; the runs that do make
// the lock file lock the file too, so that the two kinds of run still
// exclude each other. The host makes a lock file and registers it for
// removal at exit in one call, so an interrupt leaves neither it nor a
// user's own file of that name deleted.
//
// The host's locks belong to open files, so a run that opened the same
// file twice would wait on itself: a file renamed by another program while
// this run holds its lock is reached again under its new name. Each part is
// therefore known by the file's identity (device and inode) in a table of
// the run's holds, and a part that the run holds already is shared,
// counted, and given back with its last holder; the table is the run's,
// kept by its machine.
//
// A lock under a folder's lock (take_under) is held as long as the
// folder's: its holder keeps every other run out of all of the folder's
// files at once, so a lock file of each would only cost calls. The caller
// says which files the folder's lock covers, since only it knows which
// files no other program's run changes.
//
// A lock file that is held and empty is one whose maker was killed before
// it wrote the mark (where the file system takes no hard links, the mark
// is written after the file has its name): it is removed and the lock
// taken on a new one, which goes with the lock.

namespace dos {
namespace {

constexpr int kPollMilliseconds = 20;

using Hold = LockHolds::Hold;

// The holds of the run: the machine's.
std::vector<Hold>& holds() { return current_machine().lock_holds().all(); }

// Looks at what `path` names for a lock of `kind`: a lock file is never
// followed through a link, the file itself is.
bool look_at(Host& host, const std::string& path, LockKind kind, FileInfo* info) {
  return kind == LockKind::kLockFile ? host.link_info(path, info) : host.stat_path(path, info);
}

// The identity of what `path` names for a lock of `kind`.
bool identity_of(Host& host, const std::string& path, LockKind kind, FileInfo* info) {
  return look_at(host, path, kind, info) && info->is_regular && info->inode != 0;
}

// The run's hold on the file at `path`, or nullptr; *exists tells whether
// there is an entry at `path`.
Hold* hold_of(Host& host, const std::string& path, LockKind kind, bool* exists) {
  FileInfo info;
  *exists = look_at(host, path, kind, &info);
  if (!*exists || !info.is_regular || info.inode == 0) return nullptr;
  for (Hold& hold : holds()) {
    if (hold.host == &host && hold.device == info.device && hold.inode == info.inode) return &hold;
  }
  return nullptr;
}

// Counts the lock just taken on `path` as the run's.
void add_hold(Host& host, const std::string& path, LockKind kind, const LockHandle& handle) {
  FileInfo info;
  if (!identity_of(host, path, kind, &info)) info = FileInfo{};
  holds().push_back({&host, info.device, info.inode, path, handle, 1});
}

// One holder fewer of the lock taken as `handle`; the last gives it back.
void drop_hold(Host& host, std::intptr_t handle) {
  std::vector<Hold>& all = holds();
  for (auto hold = all.begin(); hold != all.end(); ++hold) {
    if (hold->host != &host || hold->handle.value != handle) continue;
    if (--hold->holders == 0) {
      Hold last = *hold;
      all.erase(hold);
      host.unlock(last.path, last.handle);
    }
    return;
  }
}

// Keeps trying `path` until the lock is taken, fails, or the wait is over;
// *found tells whether the file was there at the last try. A lock file that
// exists but cannot be opened counts as held: the run that made it may be
// changing the file.
LockTry wait_for_lock(Host& host, const std::string& path, LockKind kind, LockHandle* handle,
                      bool* unopenable, bool* found) {
  *unopenable = false;
  for (int waited = 0;; waited += kPollMilliseconds) {
    if (Hold* held = hold_of(host, path, kind, found)) {
      ++held->holders;
      *handle = held->handle;
      return LockTry::kTaken;
    }
    LockTry result = host.try_lock(path, kind, handle);
    if (result == LockTry::kTaken) add_hold(host, path, kind, *handle);
    if (result == LockTry::kFailed && kind == LockKind::kLockFile) {
      int error = errno;
      FileInfo info;
      *unopenable = host.link_info(path, &info);
      errno = error;
      if (*unopenable) result = LockTry::kBusy;
    }
    if (result != LockTry::kBusy || waited >= kLockWaitMilliseconds) return result;
    host.sleep_ms(kPollMilliseconds);
  }
}

std::string held_reason(const std::string& host_path, const std::string& lock_path, bool unopenable,
                        int error) {
  if (unopenable) {
    return "the lock file " + lock_path + " cannot be opened (" + error_text(error) +
           "), so another run may be changing " + host_path +
           "; if no other run is going on, remove the lock file";
  }
  return "another run is changing " + host_path + ": it holds the lock " + lock_path;
}

}  // namespace

// Going on without a lock is no failure, so it is told here, once a run.
void NoLocksNotice::tell(const std::string& host_path) {
  if (told_) return;
  told_ = true;
  report_reason("the file system of " + host_path +
                " offers no locks; going on without one, so no other run may change these "
                "files meanwhile");
}

bool FileLock::take(std::string_view dos_path) {
  WriteTarget target;
  if (!find_write_target(dos_path, PathUse::kExistingOrNew, &target)) return false;
  return take(target);
}

bool FileLock::take_folder(std::string_view dos_path) {
  HostPath folder;
  if (!resolve_path(dos_path, PathUse::kExistingOrNew, &folder)) return false;
  // Where nothing can be written, no run can change the folder either.
  if (folder.read_only) {
    set_last_error(EACCES);
    return false;
  }
  // The folder as it is named, not where a link of that name leads: the
  // lock file goes where the folder's own entry is, and nothing is locked
  // on the folder itself.
  WriteTarget target;
  target.path = folder.path;
  return take(target);
}

bool FileLock::take_under(const FileLock& cover, const WriteTarget& target) {
  if (!cover.excludes()) return take(target);
  release();
  host_ = &current_machine().host();
  target_ = target;
  lock_path_.clear();
  found_lock_file_ = false;
  covered_ = true;
  held_ = true;
  return true;
}

bool FileLock::take(const WriteTarget& target) {
  release();
  host_ = &current_machine().host();
  target_ = target;
  covered_ = false;
  lock_path_ = target.path + ".lock";
  lock_file_ = LockHandle{};
  found_lock_file_ = false;
  itself_ = LockHandle{};
  bool offered = true;
  if (!take_lock_file(&offered) || (offered && !take_file_itself())) {
    if (!lock_path_.empty()) drop_hold(*host_, lock_file_.value);
    lock_path_.clear();
    return false;
  }
  held_ = true;
  return true;
}

bool FileLock::take_lock_file(bool* offered) {
  bool unopenable = false;
  bool found = false;
  LockTry result =
      wait_for_lock(*host_, lock_path_, LockKind::kLockFile, &lock_file_, &unopenable, &found);
  int error = errno;
  switch (result) {
    case LockTry::kTaken:
      // An empty lock file taken anew was found all the same.
      found_lock_file_ = found_lock_file_ || found;
      return lock_file_.created || !left_empty() || take_anew();
    case LockTry::kBusy:
      set_last_error(EBUSY, held_reason(target_.path, lock_path_, unopenable, error));
      lock_path_.clear();
      return false;
    case LockTry::kNotOffered:
      current_machine().no_locks_notice().tell(target_.path);
      lock_path_.clear();
      *offered = false;
      return true;
    case LockTry::kFailed:
      break;
  }
  lock_path_.clear();
  // A folder that takes no new file, and no lock file there to open: the
  // file itself is the lock.
  FileInfo info;
  if (is_permission_error(error) && host_->stat_path(target_.path, &info)) return true;
  set_last_error(error);
  return false;
}

bool FileLock::left_empty() {
  FileInfo info;
  return host_->link_info(lock_path_, &info) && info.is_regular && info.size == 0;
}

// The empty file goes while it is held, so that no other run can take it
// meanwhile, and the lock is taken again on a file of its own. A host that
// cannot remove a file that is open keeps it, and the lock it holds.
bool FileLock::take_anew() {
  if (!host_->remove_file(lock_path_)) return true;
  LockHandle empty = lock_file_;
  bool offered = true;
  bool taken = take_lock_file(&offered);
  // Given back through the run's holds, which must forget it: a new file
  // may get the removed one's inode.
  drop_hold(*host_, empty.value);
  return taken;
}

bool FileLock::take_file_itself() {
  // Only a plain file is locked where it is: a device has no content to
  // keep, and opening one may do more than open it. Without locks at all
  // there is nothing to take.
  FileInfo info;
  if (!host_->stat_path(target_.path, &info) || !info.is_regular) return true;
  bool only_lock = lock_path_.empty();
  bool unopenable = false;
  bool found = false;
  LockTry result =
      wait_for_lock(*host_, target_.path, LockKind::kFileItself, &itself_, &unopenable, &found);
  int error = errno;
  if (result == LockTry::kTaken) {
    itself_held_ = true;
    return true;
  }
  if (result == LockTry::kBusy) {
    set_last_error(EBUSY, "another run is changing " + target_.path);
    return false;
  }
  // With the lock file held, the file's own lock only keeps out runs that
  // could not make one; a host that cannot give it takes nothing away.
  if (!only_lock) return true;
  if (result == LockTry::kNotOffered) {
    current_machine().no_locks_notice().tell(target_.path);
    return true;
  }
  set_last_error(error);
  return false;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this == &other) return *this;
  release();
  host_ = other.host_;
  target_ = std::move(other.target_);
  held_ = std::exchange(other.held_, false);
  covered_ = std::exchange(other.covered_, false);
  lock_path_ = std::move(other.lock_path_);
  other.lock_path_.clear();
  lock_file_ = other.lock_file_;
  found_lock_file_ = std::exchange(other.found_lock_file_, false);
  itself_held_ = std::exchange(other.itself_held_, false);
  itself_ = other.itself_;
  return *this;
}

void FileLock::release() {
  if (!held_) return;
  held_ = false;
  covered_ = false;
  if (itself_held_) drop_hold(*host_, itself_.value);
  itself_held_ = false;
  if (!lock_path_.empty()) drop_hold(*host_, lock_file_.value);
  lock_path_.clear();
}

}  // namespace dos
