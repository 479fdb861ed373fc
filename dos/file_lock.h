// Locks that keep two runs from editing one file at once: two installers on
// one simulator folder, or two generators in one folder, would otherwise
// both read the old file and the later one's rename would drop the other's
// line. Every stream opened for writing takes the lock of its file for as
// long as it is open; an edit made of several opens (read, then replace)
// holds a FileLock around them all.
//
// The lock of a file is the file of the same name with ".lock" added, in the
// same folder, held through the host's own lock on it: a run that is killed
// loses its hold with its life, so a lock file it leaves behind is taken by
// the next run at once. A run that finds the lock held waits up to
// kLockWaitMilliseconds, then fails with the last error EBUSY.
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
  // false, with the last error set, when it cannot be had in time.
  bool take(std::string_view dos_path);

 private:
  std::string host_path_;
};

// The same for a host path of the layer's own (its links resolved).
bool lock_host_file(const std::string& host_path);
void unlock_host_file(const std::string& host_path);

}  // namespace dos

#endif  // VANTREL_DOS_FILE_LOCK_H_
