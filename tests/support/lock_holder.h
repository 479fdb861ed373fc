// Another user's run that holds a lock: a process of that user that opens
// a file for reading and holds its flock() lock until it is ended, as a run
// of the programs by that user holds its lock file. Making a process of
// another user needs root; POSIX hosts only.
#ifndef VANTREL_TESTS_SUPPORT_LOCK_HOLDER_H_
#define VANTREL_TESTS_SUPPORT_LOCK_HOLDER_H_

#include <sys/types.h>

#include <string>

namespace test_support {

class LockHolder {
 public:
  LockHolder() = default;
  // Ends the process, which gives the lock back.
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Starts a process of user and group `id` that opens host file `path`
  // for reading and takes its exclusive lock; returns once it holds it.
  // False, with the reason in *why, when it cannot.
  bool hold(const std::string& path, unsigned id, std::string* why);

 private:
  pid_t pid_ = -1;
};

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_LOCK_HOLDER_H_
