// The folder watches of a POSIX host: inotify on Linux, none elsewhere (the
// folder cache then keeps to its stamps alone).
#include <cerrno>
#include <string>
#include <vector>

#include "dos/host/host.h"

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>

#include <set>
#endif

// Implementation details: one inotify instance serves every watch, opened
// at the first watch and closed when the last one ends. Closing an instance
// that still holds watches makes the kernel wait for a grace period for
// each (milliseconds at the end of a process), so the watches are ended one
// by one, and the folder cache ends every one of its own before the run
// ends. The queue is read without waiting: the kernel queues an event
// before the call that caused it returns, so every change made before a
// read is in what it gives.

namespace dos {

#ifdef __linux__
namespace {

int inotify_fd = -1;
std::set<int> watches;

}  // namespace

int RealHost::watch_folder(const std::string& dir) {
  if (inotify_fd < 0) {
    inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_fd < 0) return -1;
  }
  int watch = inotify_add_watch(inotify_fd, dir.c_str(),
                                IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
  if (watch >= 0) {
    watches.insert(watch);
  } else if (watches.empty()) {
    int error = errno;
    close(inotify_fd);
    inotify_fd = -1;
    errno = error;
  }
  return watch;
}

void RealHost::end_watch(int watch) {
  if (watches.erase(watch) == 0) return;
  inotify_rm_watch(inotify_fd, watch);
  if (watches.empty()) {
    close(inotify_fd);
    inotify_fd = -1;
  }
}

bool RealHost::folder_events(std::vector<FolderEvent>* events) {
  if (inotify_fd < 0) return true;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    long got = read(inotify_fd, buffer, sizeof buffer);
    // An instance's read never ends at 0; taken as a failure, it ends the
    // loop all the same.
    if (got <= 0) return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    for (long at = 0; at < got;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      at += static_cast<long>(sizeof(struct inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) return false;
      FolderEvent seen;
      seen.watch = event->wd;
      if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        seen.kind = FolderEvent::Kind::kCame;
      } else if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
        seen.kind = FolderEvent::Kind::kWent;
      } else {
        // The folder removed or moved, its file system unmounted, or the
        // watch ended (by end_watch too, which the cache no longer holds).
        seen.kind = FolderEvent::Kind::kEnded;
      }
      if (seen.kind != FolderEvent::Kind::kEnded && event->len > 0) seen.name = event->name;
      events->push_back(std::move(seen));
    }
  }
}

#else

int RealHost::watch_folder(const std::string&) {
  errno = ENOSYS;
  return -1;
}

void RealHost::end_watch(int) {}

bool RealHost::folder_events(std::vector<FolderEvent>*) { return true; }

#endif

}  // namespace dos
