/*
 * Answers the layer's calls for files, paths and the environment with POSIX system calls. Files
 * are worked on through plain descriptors: open_file and create_temp_file hand them out, and the
 * caller passes them to the read, write, seek and sync calls and gives them back to close_file.
 * Failures come back as false, -1 or an empty string. No object state is kept, but
 * guard_standard_streams and new_file_mode touch settings of the whole process: the standard
 * descriptors, the SIGPIPE action and the umask.
 */
#include "dos/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>

namespace dos {

// Works once per process, so a standard stream closed after the first call is not replaced.
void RealHost::guard_standard_streams() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int fd = 0; fd <= 2; ++fd) {
    // F_GETFD changes nothing and fails with EBADF only when the descriptor is not open.
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      // open() takes the lowest free number, and going upwards the lower ones are already filled,
      // so null_fd normally is fd and must stay open. Only a different number is copied into place
      // and closed.
      if (null_fd != -1 && null_fd != fd) {
        dup2(null_fd, fd);
        close(null_fd);
      }
    }
  }
  // A reader that went away must not kill the program halfway through an
  // installation; the failed write is simply dropped.
  signal(SIGPIPE, SIG_IGN);
}

// Shared by stat_path and file_info, so that a file looked up by path and by descriptor gives
// comparable values.
static void fill_info(const struct stat& st, FileInfo* info) {
  info->is_dir = S_ISDIR(st.st_mode);
  info->device = static_cast<std::uint64_t>(st.st_dev);
  info->inode = static_cast<std::uint64_t>(st.st_ino);
  info->size = static_cast<std::uint64_t>(st.st_size);
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
  // 0644.
  info->mode = static_cast<unsigned>(st.st_mode & 07777);
}

bool RealHost::stat_path(const std::string& path, FileInfo* info) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  fill_info(st, info);
  return true;
}

bool RealHost::list_dir(const std::string& dir, std::vector<std::string>* names) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  names->clear();
  while (struct dirent* entry = readdir(d)) {
    const char* n = entry->d_name;
    // Skips exactly "." and ".."; a hidden name such as ".dosbox" is kept.
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    names->emplace_back(n);
  }
  closedir(d);
  return true;
}

bool RealHost::is_separator(char c) { return c == '/'; }

std::string RealHost::join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the result can always be used as
// a folder.
std::string RealHost::parent_of(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string RealHost::current_dir() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "";
  return buffer;
}

std::string RealHost::real_path(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return "";
  return buffer;
}

bool RealHost::is_absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

const ExampleFolders& RealHost::example_folders() {
  static const ExampleFolders folders{"/home/you/dos", "/mnt/cd", "/path/to/folder"};
  return folders;
}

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
  // Close-on-exec keeps the descriptor from leaking into programs this process starts.
  int host_flags = O_CLOEXEC;
  switch (flags) {
    case OpenFlags::kRead: host_flags |= O_RDONLY; break;
    case OpenFlags::kReadWrite: host_flags |= O_RDWR; break;
    case OpenFlags::kWriteTruncate: host_flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenFlags::kReadWriteTruncate: host_flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  int fd;
  do {
    // 0666 counts only when the file is created, and the umask then reduces it.
    fd = open(path.c_str(), host_flags, 0666);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

int RealHost::create_temp_file(const std::string& dir, const std::string& stem, std::string* path) {
  std::string pattern = join(dir, stem + "XXXXXX");
  // mkostemp writes the unique letters over the six X's, so it needs a writable copy ending in a
  // null byte. `path` is set only on success.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd == -1) return -1;
  *path = buffer.data();
  return fd;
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
      // An interrupted call wrote nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // A zero count sets no errno, and looping on it might never end.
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

bool RealHost::set_mode(int fd, unsigned mode) { return fchmod(fd, static_cast<mode_t>(mode)) == 0; }

unsigned RealHost::new_file_mode() {
  // The umask can only be read by setting it; the programs have one thread.
  mode_t mask = umask(0);
  umask(mask);
  // A umask of 022 gives 0644.
  return 0666u & ~static_cast<unsigned>(mask);
}

// EINVAL and EROFS mean the descriptor cannot be synced at all, as with a pipe, and count as
// success.
bool RealHost::sync_file(int fd) { return fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

bool RealHost::close_file(int fd) { return close(fd) == 0; }

bool RealHost::make_dir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool RealHost::remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

bool RealHost::rename_replace(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

const char* RealHost::console_line_end() { return "\n"; }

std::vector<std::string> RealHost::dosbox_config_files() {
  std::vector<std::string> files;
  std::string home = home_dir();
  std::string config_home;
  // An empty XDG_CONFIG_HOME counts as unset. It moves only the second file: with it unset and
  // HOME=/home/you, that is /home/you/.config/dosbox/dosbox-staging.conf. Without HOME, the first
  // and third are left out.
  if ((!get_env("XDG_CONFIG_HOME", &config_home) || config_home.empty()) && !home.empty())
    config_home = join(home, ".config");
  if (!home.empty()) files.push_back(join(join(home, ".dosbox"), "dosbox-0.74-3.conf"));
  if (!config_home.empty()) files.push_back(join(join(config_home, "dosbox"), "dosbox-staging.conf"));
  if (!home.empty()) files.push_back(join(join(join(home, ".config"), "dosbox-x"), "dosbox-x.conf"));
  return files;
}

std::string RealHost::shell_setting(const std::string& name, const std::string& value) {
  return name + "='" + value + "'";
}

}  // namespace dos
