// Locks that keep two runs from changing one file at once: two installers
// on one simulator folder, or two generators in one folder, would otherwise
// both read the old file and the later one's rename would drop the other's
// line. Every change of a file takes the lock of its file for as long as it
// lasts; an edit made of several steps (read, then replace) holds a
// FileLock around them all.
//
// The lock of a file is the file of the same name with ".lock" added, in the
// same folder, held through the host's own lock on it: a run that is killed
// loses its hold with its life, so a lock file it leaves behind is taken by
// the next run at once. A lock file that exists already (another user's, or
// a file of the user's that happens to have the name) is used as it is and
// never removed; only one that this run made goes with the lock. Where the
// folder takes no new file, the file itself is the lock. A run that finds
// the lock held, or a lock file it cannot open, waits up to
// kLockWaitMilliseconds, then fails with the last error EBUSY, the reason on
// the standard error stream. Where the file system offers no locks at all,
// the run goes on without one and says so once.
#ifndef VANTREL_DOS_FILE_LOCK_H_
#define VANTREL_DOS_FILE_LOCK_H_

#include <string>
#include <string_view>

namespace dos {

// How long a run waits for a lock that another run holds.
constexpr int kLockWaitMilliseconds = 2000;

// A lock on one file that the DOS path names, held until it is destroyed.
// Taking a lock that this run holds already only counts it once more.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock of the file `dos_path` names (which may not exist yet);
  // false, with the last error set, when it cannot be had in time or the
  // file cannot be written there (find_write_target's refusals).
  bool take(std::string_view dos_path);

 private:
  std::string host_path_;
};

// The same for a host path of the layer's own (its links resolved).
bool lock_host_file(const std::string& host_path);
void unlock_host_file(const std::string& host_path);

}  // namespace dos

#endif  // VANTREL_DOS_FILE_LOCK_H_
