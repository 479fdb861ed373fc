#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dos/host/exit_cleanup.h"
#include "dos/host/host.h"

#ifdef __linux__
#include <linux/falloc.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#endif

namespace dos {
namespace {

// Every signal whose default action ends the process and that can be
// caught; SIGPIPE and SIGXFSZ are ignored from the start instead.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// The set of kEndingSignals.
sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void RealHost::guard_standard_streams() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null_fd != -1 && null_fd != fd) {
        dup2(null_fd, fd);
        close(null_fd);
      }
    }
  }
  // A reader that went away must not kill the program halfway through an
  // installation; the failed write is simply dropped. A file size limit
  // must not kill it either: the write then fails with EFBIG and is
  // reported as any failed write, with the run's files cleaned up.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

bool RealHost::is_terminal(int fd) { return isatty(fd) == 1; }

static void fill_info(const struct stat& st, FileInfo* info) {
  info->is_dir = S_ISDIR(st.st_mode);
  info->is_regular = S_ISREG(st.st_mode);
  info->links = static_cast<std::uint64_t>(st.st_nlink);
  info->owner = static_cast<unsigned>(st.st_uid);
  info->group = static_cast<unsigned>(st.st_gid);
  info->device = static_cast<std::uint64_t>(st.st_dev);
  info->inode = static_cast<std::uint64_t>(st.st_ino);
  info->size = static_cast<std::uint64_t>(st.st_size);
  info->allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
  info->is_link = S_ISLNK(st.st_mode);
  info->mode = static_cast<unsigned>(st.st_mode & 07777);
#ifdef __APPLE__
  const struct timespec& changed = st.st_mtimespec;
#else
  const struct timespec& changed = st.st_mtim;
#endif
  info->modified = static_cast<std::int64_t>(changed.tv_sec) * 1000000000 + changed.tv_nsec;
}

bool RealHost::stat_path(const std::string& path, FileInfo* info) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  fill_info(st, info);
  return true;
}

bool RealHost::link_info(const std::string& path, FileInfo* info) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  fill_info(st, info);
  return true;
}

bool RealHost::is_superuser() {
  // The programs never change their user, so it is asked once.
  if (superuser_ == -1) superuser_ = geteuid() == 0 ? 1 : 0;
  return superuser_ == 1;
}

bool RealHost::folder_clock(const std::string& dir, FolderClock* clock) {
#ifdef __linux__
  // One look at the folder gives its device, whose kind of file system is
  // asked of the host only the first time.
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return false;
  auto known = file_system_kinds_.find(static_cast<std::uint64_t>(st.st_dev));
  if (known == file_system_kinds_.end()) {
    struct statfs fs;
    if (statfs(dir.c_str(), &fs) != 0) return false;
    known =
        file_system_kinds_
            .emplace(static_cast<std::uint64_t>(st.st_dev), static_cast<unsigned long>(fs.f_type))
            .first;
  }
  unsigned long kind = known->second;
  switch (kind) {
    case 0x4d44:      // FAT: no folder times that change with the folder
    case 0x2011bab0:  // exFAT
    case 0x517b:      // SMB: the server's times, if any, seen late
    case 0xfe534d42:  // SMB2
    case 0xff534d42:  // CIFS
    case 0x6969:      // NFS: the attributes come from a cache
    case 0x65735546:  // FUSE: whatever the program behind it gives
    case 0x01021997:  // 9P (the Windows drives of WSL, shared folders)
    case 0x786f4256:  // VirtualBox shared folders
      return false;
    default:
      break;
  }
  // The kernel stamps a change with its coarse clock, up to one of its ticks
  // behind the clock read here; file systems that keep nanoseconds keep the
  // stamp so. ext2, ext3 and ext4 with small inodes round it down to the
  // second (their folder times then have no nanoseconds), as other file
  // systems may: for those, two seconds.
  bool nanoseconds = false;
  switch (kind) {
    case 0x58465342:  // XFS
    case 0x9123683e:  // Btrfs
    case 0x01021994:  // tmpfs
      nanoseconds = true;
      break;
    case 0xef53:  // ext2, ext3, ext4
      nanoseconds = st.st_mtim.tv_nsec != 0;
      break;
    default:
      break;
  }
  struct timespec now;
  struct timespec coarse;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  clock->now = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  clock->tick = 2000000000;
  if (nanoseconds && clock_getres(CLOCK_REALTIME_COARSE, &coarse) == 0 && coarse.tv_sec == 0) {
    clock->tick = 2 * static_cast<std::int64_t>(coarse.tv_nsec) + 1000000;
  }
  return true;
#else
  // Without Linux's file system numbers the host cannot tell which file
  // systems keep folder times that change with the folder.
  (void)dir;
  (void)clock;
  return false;
#endif
}

bool RealHost::list_dir(const std::string& dir, NameList* names) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  names->clear();
  while (struct dirent* entry = readdir(d)) names->push_back(entry->d_name);
  closedir(d);
  return true;
}

std::string RealHost::current_dir() {
  // A larger buffer would only postpone the failure: no call takes a path
  // longer than PATH_MAX, so nothing in such a folder can be reached by its
  // path. A buffer too small for the path means a path too long for this host.
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) != nullptr) return buffer;
  if (errno == ERANGE) errno = ENAMETOOLONG;
  return "";
}

std::string RealHost::real_path(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return "";
  return buffer;
}

const HostConventions& RealHost::conventions() { return kPosixConventions; }

bool RealHost::get_env(const char* name, std::string* value) {
  const char* text = std::getenv(name);
  if (text == nullptr) return false;
  *value = text;
  return true;
}

std::string RealHost::home_dir() {
  std::string home;
  if (!get_env("HOME", &home)) return "";
  return home;
}

int RealHost::open_file(const std::string& path, OpenFlags flags) {
  int host_flags = O_CLOEXEC;
  switch (flags) {
    case OpenFlags::kRead:
      host_flags |= O_RDONLY;
      break;
    case OpenFlags::kReadWrite:
      host_flags |= O_RDWR;
      break;
    case OpenFlags::kWriteTruncate:
      host_flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
  }
  // Opened without waiting, then made blocking again for the reads and
  // writes: a FIFO must never hold the program at its open. A plain file
  // under a lease (a file server's hold that its holder gives back when
  // asked) refuses an open without waiting; it is opened again, waiting as
  // any program's open waits.
  int fd;
  do {
    fd = open(path.c_str(), host_flags | O_NONBLOCK, 0666);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1 && errno == EWOULDBLOCK) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      do {
        fd = open(path.c_str(), host_flags, 0666);
      } while (fd == -1 && errno == EINTR);
      return fd;
    }
    errno = EWOULDBLOCK;
  }
  // No other flag that F_SETFL changes is ever set here.
  if (fd != -1) fcntl(fd, F_SETFL, 0);
  return fd;
}

bool RealHost::can_write(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

int RealHost::create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                               int* exit_ticket) {
  std::string pattern = paths().join(dir, stem + "XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  *exit_ticket = -1;
  // The ending signals wait from the create to the registration: one that
  // came in between would end the run with the file made and unknown to
  // the clean-up.
  sigset_t ending = ending_signals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  int fd = mkostemp(buffer.data(), O_CLOEXEC);
  int error = errno;
  if (fd != -1) {
    *path = buffer.data();
    *exit_ticket = dos::remove_at_exit(*path);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return fd;
}

int RealHost::create_scratch_file() {
#ifdef __linux__
  int memory_fd = memfd_create("vantrel-change", MFD_CLOEXEC);
  if (memory_fd != -1 || errno != ENOSYS) return memory_fd;
#endif
  // Elsewhere a temporary file of the system's, unnamed at once.
  const char* dir = std::getenv("TMPDIR");
  std::string pattern =
      paths().join(dir != nullptr && dir[0] != '\0' ? dir : "/tmp", "vantrel-XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = mkstemp(buffer.data());
  if (fd == -1) return -1;
  unlink(buffer.data());
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

int RealHost::create_unnamed_file(const std::string& dir) {
#if defined(__linux__) && defined(O_TMPFILE)
  int fd;
  do {
    fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } while (fd == -1 && errno == EINTR);
  // Kernels older than the flag take it for O_DIRECTORY (EISDIR), and file
  // systems without such files refuse it.
  if (fd == -1 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;
  return fd;
#else
  (void)dir;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

#if defined(__linux__) && defined(O_TMPFILE)
namespace {

// Gives the file of `fd` the new name `path`; fails with EEXIST when the
// name is taken. Through /proc any user may link a file without a name;
// AT_EMPTY_PATH, for a system without /proc, needs a privileged process.
bool link_unnamed(int fd, const std::string& path) {
  std::string own = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, own.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// Six letters or digits for a name of its own, different at each call.
std::string six_characters() {
  static constexpr char kDigits[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::uint64_t count = 0;
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t value =
      (static_cast<std::uint64_t>(now.tv_nsec) ^ static_cast<std::uint64_t>(getpid()) << 32) +
      0x9e3779b97f4a7c15ull * ++count;
  std::string text;
  for (int i = 0; i < 6; ++i) {
    text += kDigits[value % 62];
    value /= 62;
  }
  return text;
}

}  // namespace
#endif

// A new name is the link alone. A file that has the name is replaced by a
// rename, which needs the new file under a name of its own first; the
// ending signals wait from that link to the rename, so that only a process
// killed outright leaves the name behind, for the next run that holds the
// file's lock to remove (leftover_temporaries.h).
bool RealHost::name_unnamed_file(int fd, const std::string& path) {
#if defined(__linux__) && defined(O_TMPFILE)
  if (link_unnamed(fd, path)) return true;
  if (errno != EEXIST) return false;
  sigset_t ending = ending_signals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  bool named = false;
  for (int attempt = 0; attempt < 100 && !named; ++attempt) {
    std::string own = path + ".new-" + six_characters();
    if (!link_unnamed(fd, own)) {
      if (errno == EEXIST) continue;
      break;
    }
    named = rename(own.c_str(), path.c_str()) == 0;
    int error = errno;
    if (!named) unlink(own.c_str());
    errno = error;
    break;
  }
  int error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return named;
#else
  (void)fd;
  (void)path;
  errno = EOPNOTSUPP;
  return false;
#endif
}

long RealHost::read_file(int fd, void* data, std::size_t size) {
  ssize_t got;
  do {
    got = read(fd, data, size);
  } while (got == -1 && errno == EINTR);
  return static_cast<long>(got);
}

bool RealHost::write_file(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t put = write(fd, p, size);
    if (put == -1) {
      if (errno == EINTR) continue;
      return false;
    }
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    p += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

std::int64_t RealHost::seek_file(int fd, std::int64_t offset, int whence) {
  return static_cast<std::int64_t>(lseek(fd, static_cast<off_t>(offset), whence));
}

bool RealHost::truncate_file(int fd, std::uint64_t size) {
  return ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool RealHost::file_info(int fd, FileInfo* info) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  fill_info(st, info);
  return true;
}

bool RealHost::set_mode(int fd, unsigned mode) {
  return fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

bool RealHost::set_owner(int fd, const FileInfo& info) {
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_uid == info.owner && st.st_gid == info.group) return true;
  return fchown(fd, static_cast<uid_t>(info.owner), static_cast<gid_t>(info.group)) == 0;
}

// The folder is opened rather than named in the change, so that what
// changes owner is a folder at that name: a link that its folder's owner
// put there meanwhile is refused, and so is a file.
bool RealHost::set_folder_owner(const std::string& path, const FileInfo& info) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd == -1) return false;
  bool ok = set_owner(fd, info);
  int error = errno;
  close(fd);
  errno = error;
  return ok;
}

// posix_fallocate() is no use here: where the file system has no call for
// it, the C library writes zeros into the file, which changes it. Linux's
// fallocate() with FALLOC_FL_KEEP_SIZE takes the room and nothing else.
ReserveResult RealHost::reserve_space(int fd, std::uint64_t size) {
  if (size == 0) return ReserveResult::kReserved;
#ifdef __linux__
  int done;
  do {
    done = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
  } while (done == -1 && errno == EINTR);
  if (done == 0) return ReserveResult::kReserved;
  if (errno == EOPNOTSUPP || errno == ENOSYS) return ReserveResult::kNotOffered;
  return ReserveResult::kFailed;
#else
  (void)fd;
  return ReserveResult::kNotOffered;
#endif
}

#ifdef __linux__
namespace {

// Copies bytes [offset, end) of `from` to the same place in `to` with the
// kernel's copy; kNotOffered when the kernel has none for these files and
// nothing was copied yet.
CopyResult copy_range(int from, int to, off_t offset, off_t end, bool* copied_any) {
  while (offset < end) {
    off_t in = offset;
    off_t out = offset;
    ssize_t put = copy_file_range(from, &in, to, &out, static_cast<std::size_t>(end - offset), 0);
    if (put > 0) {
      offset += put;
      *copied_any = true;
      continue;
    }
    if (put == 0) return CopyResult::kDone;  // the source ended early
    if (errno == EINTR) continue;
    // Kernels and file systems without the call, or without it across
    // these two files, leave the copy to the caller.
    if (!*copied_any && (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                         errno == EOPNOTSUPP || errno == EBADF))
      return CopyResult::kNotOffered;
    return CopyResult::kFailed;
  }
  return CopyResult::kDone;
}

}  // namespace
#endif

CopyResult RealHost::copy_data(int from, int to) {
#ifdef __linux__
  // A clone shares the source's blocks: no data moves and no space is taken.
  if (ioctl(to, FICLONE, from) == 0) return CopyResult::kDone;
  // Otherwise only the parts that hold data are copied, so that a file that
  // is mostly holes (a huge size, a few blocks on the disk) does not fill the
  // user's disk; the size is set at the end, which keeps a final hole.
  struct stat st;
  if (fstat(from, &st) != 0) return CopyResult::kFailed;
  bool copied_any = false;
  off_t end = st.st_size;
  for (off_t data = 0; data < end;) {
    data = lseek(from, data, SEEK_DATA);
    if (data == -1) {
      if (errno == ENXIO) break;  // only a hole is left
      if (errno != EINVAL || copied_any) return CopyResult::kFailed;
      data = 0;  // a file system without holes: all of it is data
    }
    off_t hole = lseek(from, data, SEEK_HOLE);
    if (hole == -1) hole = end;
    CopyResult part = copy_range(from, to, data, std::min(hole, end), &copied_any);
    if (part == CopyResult::kNotOffered) {
      // The caller copies from the start, as if nothing had been tried.
      if (lseek(from, 0, SEEK_SET) == -1) return CopyResult::kFailed;
      return part;
    }
    if (part != CopyResult::kDone) return part;
    data = hole;
  }
  // A source that grew while it was copied keeps its new bytes out: the
  // caller compares what was copied with the size it was given.
  if (ftruncate(to, end) != 0 || lseek(to, 0, SEEK_END) == -1 || lseek(from, 0, SEEK_END) == -1)
    return CopyResult::kFailed;
  return CopyResult::kDone;
#else
  (void)from;
  (void)to;
  return CopyResult::kNotOffered;
#endif
}

unsigned RealHost::new_file_mode() {
  // The umask can only be read by setting it; the programs have one thread
  // and never change it, so it is read once.
  static const unsigned mode = [] {
    mode_t mask = umask(0);
    umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
  }();
  return mode;
}

bool RealHost::sync_file(int fd) { return fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

bool RealHost::close_file(int fd) { return close(fd) == 0; }

bool RealHost::make_dir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool RealHost::remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

bool RealHost::remove_dir(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool RealHost::rename_replace(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

int RealHost::remove_at_exit(const std::string& path) { return dos::remove_at_exit(path); }

void RealHost::forget_at_exit(int ticket) { dos::forget_at_exit(ticket); }

void RealHost::keep_at_exit(int ticket, const std::string& note) {
  dos::keep_at_exit(ticket, note);
}

void RealHost::set_exit_note(const std::string& note) { dos::set_exit_note(note); }

void RealHost::write_error_now(const char* text) {
  int saved = errno;
  std::size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t put = write(kStderr, text, left);
    if (put <= 0 && errno != EINTR) break;
    if (put > 0) {
      text += put;
      left -= static_cast<std::size_t>(put);
    }
  }
  errno = saved;
}

void RealHost::remove_file_now(const char* path) {
  int saved = errno;
  unlink(path);
  errno = saved;
}

// The lock is flock()'s: the kernel holds it for the open file and drops it
// when the holder's last descriptor closes, which a killed process's does
// too. It needs no write access, so a lock file that another user made (and
// this one may only read) is opened for reading and locked all the same. A
// lock file is never followed through a link: it is ours only when it is a
// plain file.
//
// A new lock file is whole before it has its name: it is made under a
// temporary name beside it, with the mark in it and locked, and then linked
// to the lock file's name, which fails when that name exists. So no other
// run can open a lock file of ours that is empty or not yet held. Where the
// file system has no hard links, the file is made under its own name and
// the mark written before it is locked. The ending signals wait from the
// start of the try to the lock file's registration for removal at exit: one
// that came in between would leave the lock file behind.
//
// A lock file can be removed by its holder between this run's failed create
// and its open, or while this run waits on the same name; the waiter then
// holds a file that no longer has the name. Either way the try starts again
// from the create, so that what is held is always the file at the path.
namespace {

constexpr std::size_t kMarkSize = sizeof kLockFileMark - 1;

// How often one try starts again because the lock file went meanwhile
// before it counts as busy (and the caller waits a little).
constexpr int kRetakes = 64;

int open_retrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

bool write_mark(int fd) {
  return pwrite(fd, kLockFileMark, kMarkSize, 0) == static_cast<ssize_t>(kMarkSize);
}

bool holds_mark(int fd, const struct stat& held) {
  if (!S_ISREG(held.st_mode) || static_cast<std::size_t>(held.st_size) != kMarkSize) return false;
  char mark[sizeof kLockFileMark] = {};
  return pread(fd, mark, kMarkSize, 0) == static_cast<ssize_t>(kMarkSize) &&
         std::memcmp(mark, kLockFileMark, kMarkSize) == 0;
}

// -1 with errno EWOULDBLOCK when another run holds it.
int flock_now(int fd) {
  int taken;
  do {
    taken = flock(fd, LOCK_EX | LOCK_NB);
  } while (taken == -1 && errno == EINTR);
  return taken;
}

// kNoLinks: the lock file cannot be made whole before it has its name (the
// file system has no hard links, or no locks), so it is made in place.
enum class Made { kMade, kExists, kNoLinks, kFailed };

// Makes the lock file `path` whole, locked and marked, under a temporary
// name, then gives it its name.
Made make_lock_file(const std::string& path, unsigned mode, int* fd) {
  std::string pattern = path + ".new-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  *fd = mkostemp(buffer.data(), O_CLOEXEC);
  if (*fd == -1) return errno == ENAMETOOLONG ? Made::kNoLinks : Made::kFailed;
  Made made = Made::kFailed;
  // A disk too full for the mark still takes the lock, as an empty file.
  (void)!write_mark(*fd);
  int locked = fchmod(*fd, mode) == 0 ? flock_now(*fd) : -1;
  if (locked != 0 && (errno == ENOLCK || errno == EOPNOTSUPP)) {
    made = Made::kNoLinks;  // made in place, the try finds out what it does without locks
  } else if (locked == 0) {
    if (link(buffer.data(), path.c_str()) == 0) {
      made = Made::kMade;
    } else if (errno == EEXIST) {
      made = Made::kExists;
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
      made = Made::kNoLinks;
    }
  }
  int error = errno;
  unlink(buffer.data());
  if (made != Made::kMade) {
    close(*fd);
    *fd = -1;
  }
  errno = error;
  return made;
}

// Makes the lock file `path` under its own name, where the folder's file
// system has no hard links: the mark is in it before it is locked.
Made make_lock_file_in_place(const std::string& path, unsigned mode, int* fd) {
  *fd = open_retrying(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW);
  if (*fd == -1) return errno == EEXIST ? Made::kExists : Made::kFailed;
  (void)!fchmod(*fd, mode);
  (void)!write_mark(*fd);
  return Made::kMade;
}

LockTry try_lock_file(const std::string& path, unsigned mode, LockHandle* handle) {
  bool links = true;
  for (int attempt = 0; attempt < kRetakes; ++attempt) {
    int fd = -1;
    Made made = links ? make_lock_file(path, mode, &fd) : Made::kNoLinks;
    if (made == Made::kNoLinks) {
      links = false;
      made = make_lock_file_in_place(path, mode, &fd);
    }
    bool created = made == Made::kMade;
    if (made == Made::kFailed && (errno == EACCES || errno == EPERM || errno == EROFS ||
                                  errno == EDQUOT || errno == ENOSPC)) {
      made = Made::kExists;  // the folder takes no new file: one there may still be opened
    }
    if (made == Made::kFailed) return LockTry::kFailed;
    if (made == Made::kExists) {
      int create_error = errno;
      fd = open_retrying(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (fd == -1 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = open_retrying(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (fd == -1 && errno == ENOENT) {
        // Gone since the create found it: its holder is done, so take it anew.
        if (create_error == EEXIST) continue;
        // Missing and impossible to make: the folder takes no new file.
        errno = create_error;
      }
      if (fd == -1) return LockTry::kFailed;
    }
    struct stat held;
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      close(fd);
      errno = EINVAL;
      return LockTry::kFailed;
    }
    // A file made in place that is busy already was opened by another run
    // before this one locked it: it is that run's lock now, and goes with
    // it, since it has the mark.
    if (!(made == Made::kMade && links) && flock_now(fd) != 0) {
      int error = errno;
      close(fd);
      errno = error;
      if (error == EWOULDBLOCK) return LockTry::kBusy;
      if (created) unlink(path.c_str());
      if (error == ENOLCK || error == EOPNOTSUPP) return LockTry::kNotOffered;
      return LockTry::kFailed;
    }
    struct stat named;
    if (!created && (lstat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
                     held.st_ino != named.st_ino)) {
      // Its holder removed it while this run waited: take the one there now.
      close(fd);
      continue;
    }
    handle->value = fd;
    handle->created = created || holds_mark(fd, held);
    handle->exit_ticket = handle->created ? dos::remove_at_exit(path) : -1;
    return LockTry::kTaken;
  }
  errno = EWOULDBLOCK;
  return LockTry::kBusy;
}

}  // namespace

LockTry RealHost::try_lock(const std::string& path, LockKind kind, LockHandle* handle) {
  if (kind == LockKind::kFileItself) {
    int fd = open_retrying(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd == -1 && errno == EACCES) fd = open_retrying(path, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd == -1) return LockTry::kFailed;
    if (flock_now(fd) != 0) {
      int error = errno;
      close(fd);
      errno = error;
      if (error == EWOULDBLOCK) return LockTry::kBusy;
      if (error == ENOLCK || error == EOPNOTSUPP) return LockTry::kNotOffered;
      return LockTry::kFailed;
    }
    handle->value = fd;
    handle->created = false;
    handle->exit_ticket = -1;
    return LockTry::kTaken;
  }
  sigset_t ending = ending_signals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  LockTry result = try_lock_file(path, new_file_mode(), handle);
  int error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return result;
}

// The ending signals wait from the removal to the end of its registration:
// a signal in between would remove a lock file another run has made since.
void RealHost::unlock(const std::string& path, const LockHandle& handle) {
  sigset_t ending = ending_signals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &ending, &before);
  if (handle.created) unlink(path.c_str());
  dos::forget_at_exit(handle.exit_ticket);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(static_cast<int>(handle.value));
}

void RealHost::sleep_ms(int milliseconds) {
  struct timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) == -1 && errno == EINTR) {
  }
}

void RealHost::on_interrupt(void (*handler)(int signal)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = ending_signals();
  for (int signal_number : kEndingSignals) {
    // A signal the program was started to ignore stays ignored.
    struct sigaction before;
    if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

void RealHost::end_by_signal(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

}  // namespace dos
