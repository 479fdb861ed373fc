#include "dos/file_lock.h"

#include <cerrno>
#include <cstdint>

#include "dos/dos_error.h"
#include "dos/machine.h"
#include "dos/write_target.h"

// Implementation details: a lock is taken in up to two parts, the lock file
// and then, where the file exists, the file itself. A run whose folder
// takes no new file can only lock the file itself; the runs that do make
// the lock file lock the file too, so that the two kinds of run still
// exclude each other. The lock file is registered for removal at the end of
// the run once it is held and only when this run made it, so an interrupt
// leaves neither it nor a user's own file of that name deleted.

namespace dos {
namespace {

constexpr int kPollMilliseconds = 20;

// Keeps trying `path` until the lock is taken, fails, or the wait is over.
// A lock file that exists but cannot be opened counts as held: the run that
// made it may be changing the file.
LockTry wait_for_lock(Host& host, const std::string& path, LockKind kind, LockHandle* handle,
                      bool* unopenable) {
  *unopenable = false;
  for (int waited = 0;; waited += kPollMilliseconds) {
    LockTry result = host.try_lock(path, kind, handle);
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

void report_held(const std::string& host_path, const std::string& lock_path, bool unopenable,
                 int error) {
  if (unopenable) {
    report_reason("the lock file " + lock_path + " cannot be opened (" + error_text(error) +
                  "), so another run may be changing " + host_path +
                  "; if no other run is going on, remove the lock file");
  } else {
    report_reason("another run is changing " + host_path + ": it holds the lock " + lock_path);
  }
}

void report_no_locks(const std::string& host_path) {
  Machine& machine = current_machine();
  if (machine.no_locks_reported) return;
  machine.no_locks_reported = true;
  report_reason("the file system of " + host_path +
                " offers no locks; going on without one, so no other run may change these "
                "files meanwhile");
}

}  // namespace

bool lock_host_file(const std::string& host_path) {
  Machine& machine = current_machine();
  auto known = machine.locks.find(host_path);
  if (known != machine.locks.end()) {
    ++known->second.count;
    return true;
  }
  Host& host = machine.host();
  HeldLock lock;
  lock.lock_path = host_path + ".lock";
  bool unopenable = false;
  LockTry result =
      wait_for_lock(host, lock.lock_path, LockKind::kLockFile, &lock.lock_file, &unopenable);
  int error = errno;
  FileInfo target;
  bool target_exists = host.stat_path(host_path, &target);
  if (result == LockTry::kFailed && is_permission_error(error) && target_exists) {
    // The folder takes no new file, and there is no lock file to open.
    lock.lock_path.clear();
  } else if (result == LockTry::kBusy) {
    report_held(host_path, lock.lock_path, unopenable, error);
    set_last_error(EBUSY);
    return false;
  } else if (result == LockTry::kFailed) {
    set_last_error(error);
    return false;
  } else if (result == LockTry::kNotOffered) {
    report_no_locks(host_path);
    lock.lock_path.clear();
    target_exists = false;
  }
  // Only a plain file is locked where it is: a device has no content to
  // keep, and opening one may do more than open it.
  if (target_exists && target.is_regular) {
    result = wait_for_lock(host, host_path, LockKind::kFileItself, &lock.itself, &unopenable);
    error = errno;
    bool only_lock = lock.lock_path.empty();
    if (result == LockTry::kTaken) {
      lock.itself_held = true;
    } else if (result == LockTry::kBusy) {
      if (!only_lock) host.unlock(lock.lock_path, lock.lock_file);
      report_reason("another run is changing " + host_path);
      set_last_error(EBUSY);
      return false;
    } else if (only_lock && result == LockTry::kNotOffered) {
      report_no_locks(host_path);
    } else if (only_lock) {
      set_last_error(error);
      return false;
    }
  }
  // Only once it is ours: removing a lock file that another run holds
  // would let a third one in beside it.
  if (lock.lock_file.created) lock.ticket = host.remove_at_exit(lock.lock_path);
  lock.count = 1;
  machine.locks[host_path] = lock;
  return true;
}

void unlock_host_file(const std::string& host_path) {
  Machine& machine = current_machine();
  auto known = machine.locks.find(host_path);
  if (known == machine.locks.end() || --known->second.count > 0) return;
  HeldLock& lock = known->second;
  Host& host = machine.host();
  if (lock.itself_held) host.unlock(host_path, lock.itself);
  if (!lock.lock_path.empty()) host.unlock(lock.lock_path, lock.lock_file);
  host.forget_at_exit(lock.ticket);
  machine.locks.erase(known);
}

FileLock::~FileLock() {
  if (!host_path_.empty()) unlock_host_file(host_path_);
}

bool FileLock::take(std::string_view dos_path) {
  WriteTarget target;
  if (!find_write_target(dos_path, PathUse::kExistingOrNew, &target)) return false;
  if (!lock_host_file(target.path)) return false;
  host_path_ = target.path;
  return true;
}

}  // namespace dos
