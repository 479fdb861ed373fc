#include "tests/support/lock_holder.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Implementation details: the child tells the test through a pipe that it
// holds the lock (0) or why it could not take it (its errno), then sleeps
// until it is killed. Between fork() and its end it calls only what is safe
// in the child of a process that may have threads.

namespace test_support {

LockHolder::~LockHolder() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool LockHolder::hold(const std::string& path, unsigned id, std::string* why) {
  int report[2];
  if (pipe(report) != 0) {
    *why = std::string("pipe failed: ") + std::strerror(errno);
    return false;
  }
  const char* file = path.c_str();
  pid_ = fork();
  if (pid_ == 0) {
    close(report[0]);
    int error = 0;
    int fd = -1;
    if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(id)) != 0 ||
        setuid(static_cast<uid_t>(id)) != 0 || (fd = open(file, O_RDONLY | O_CLOEXEC)) == -1 ||
        flock(fd, LOCK_EX) != 0)
      error = errno;
    (void)!write(report[1], &error, sizeof error);
    close(report[1]);
    for (;;) pause();
  }
  close(report[1]);
  if (pid_ < 0) {
    *why = std::string("fork failed: ") + std::strerror(errno);
    close(report[0]);
    return false;
  }
  int error = 0;
  ssize_t got = read(report[0], &error, sizeof error);
  close(report[0]);
  if (got != static_cast<ssize_t>(sizeof error)) error = ECHILD;
  if (error != 0) {
    *why = "user " + std::to_string(id) + " cannot lock " + path + ": " + std::strerror(error);
    return false;
  }
  return true;
}

}  // namespace test_support
