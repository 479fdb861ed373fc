#include "dos/file_lock.h"

#include <cerrno>
#include <cstdint>
#include <map>

#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/machine.h"

// Implementation details: a folder that takes no new file cannot hold a lock
// file; an existing file there is then locked where it is (the edits there
// are made in place, so the file keeps its identity). The lock file is
// registered for removal at the end of the run once it is held, so an
// interrupt does not leave it either.

namespace dos {
namespace {

constexpr int kPollMilliseconds = 20;

struct HeldLock {
  Host* host = nullptr;  // the host it was taken on, which gives it back
  int count = 0;
  std::string lock_path;
  bool created = false;
  std::intptr_t handle = -1;
  int ticket = -1;
};

std::map<std::string, HeldLock>& held_locks() {
  static std::map<std::string, HeldLock> locks;
  return locks;
}

bool is_permission_error(int code) { return code == EACCES || code == EPERM || code == EROFS; }

// Keeps trying `path` until the lock is taken, fails, or the wait is over.
LockTry wait_for_lock(Host& host, const std::string& path, bool create, std::intptr_t* handle) {
  for (int waited = 0;; waited += kPollMilliseconds) {
    LockTry result = host.try_lock(path, create, handle);
    if (result != LockTry::kBusy) return result;
    if (waited >= kLockWaitMilliseconds) return result;
    host.sleep_ms(kPollMilliseconds);
  }
}

}  // namespace

bool lock_host_file(const std::string& host_path) {
  auto& locks = held_locks();
  auto known = locks.find(host_path);
  if (known != locks.end()) {
    ++known->second.count;
    return true;
  }
  Host& host = current_machine().host();
  HeldLock lock;
  lock.host = &host;
  lock.lock_path = host_path + ".lock";
  lock.created = true;
  LockTry result = wait_for_lock(host, lock.lock_path, true, &lock.handle);
  if (result == LockTry::kFailed && is_permission_error(errno)) {
    int error = errno;
    FileInfo info;
    if (host.stat_path(host_path, &info)) {
      lock.lock_path = host_path;
      lock.created = false;
      result = wait_for_lock(host, host_path, false, &lock.handle);
    } else {
      errno = error;
    }
  }
  if (result != LockTry::kTaken) {
    set_last_error(result == LockTry::kBusy ? EBUSY : errno);
    return false;
  }
  // Only once it is ours: removing a lock file that another run holds
  // would let a third one in beside it.
  if (lock.created) lock.ticket = host.remove_at_exit(lock.lock_path);
  lock.count = 1;
  locks[host_path] = lock;
  return true;
}

void unlock_host_file(const std::string& host_path) {
  auto& locks = held_locks();
  auto known = locks.find(host_path);
  if (known == locks.end() || --known->second.count > 0) return;
  HeldLock& lock = known->second;
  lock.host->unlock(lock.lock_path, lock.created, lock.handle);
  lock.host->forget_at_exit(lock.ticket);
  locks.erase(known);
}

FileLock::~FileLock() {
  if (!host_path_.empty()) unlock_host_file(host_path_);
}

bool FileLock::take(std::string_view dos_path) {
  HostPath target;
  if (!resolve_path(dos_path, PathUse::kExistingOrNew, &target)) return false;
  std::string path = target.path;
  if (target.exists) {
    std::string real = current_machine().host().real_path(target.path);
    if (!real.empty()) path = real;
  }
  if (!lock_host_file(path)) return false;
  host_path_ = path;
  return true;
}

}  // namespace dos
