// The host's file calls, behind one small interface so that the rest of the
// layer is the same on every host. Only dos/ includes this header; host paths
// never leave the layer. Every call that fails leaves the host's errno value
// in errno.
#ifndef VANTREL_DOS_HOST_FS_H_
#define VANTREL_DOS_HOST_FS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos::host {

// What the layer needs to know of an existing file or folder.
struct FileInfo {
  bool is_dir = false;
  bool is_regular = false;  // a plain file: not a folder, FIFO, device or socket
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::uint64_t links = 1;  // the number of names the file has
  unsigned mode = 0;
  unsigned owner = 0;  // user and group ids; 0 where the host has none
  unsigned group = 0;
};

// How a host file is opened.
enum class OpenFlags {
  kRead,                // existing file, read only
  kReadWrite,           // existing file, read and write
  kWriteTruncate,       // create or truncate, write only
  kReadWriteTruncate,   // create or truncate, read and write
};

// Makes sure descriptors 0, 1 and 2 are open, so that a file the program
// opens never takes the place of a closed standard stream.
void guard_standard_streams();

// Fills `info` for the file or folder at `path`, following links.
bool stat_path(const std::string& path, FileInfo* info);

// The names in folder `dir`, without "." and "..".
bool list_dir(const std::string& dir, std::vector<std::string>* names);

// `dir` and `name` joined with the host's separator.
std::string join(const std::string& dir, const std::string& name);

// The folder part of `path` (everything before its last separator).
std::string parent_of(const std::string& path);

// The current folder, or "" if it cannot be read.
std::string current_dir();

// `path` with links and dots resolved, or "" if it does not exist.
std::string real_path(const std::string& path);

// Whether `path` is an absolute host path.
bool is_absolute(const std::string& path);

// The user's home folder, or "" if the host has none set.
std::string home_dir();

// Host folders in the host's own notation, for the messages that show how
// to write DOSDRIVES: the user's DOS folder, a CD-ROM drive, any folder.
struct ExampleFolders {
  const char* dos;
  const char* cd;
  const char* other;
};
const ExampleFolders& example_folders();

// The value of environment variable `name`; false when it is not set.
bool get_env(const char* name, std::string* value);

// Opens `path`; returns a descriptor, or -1. The open never waits: a FIFO
// without a writer opens at once, and one without a reader fails.
int open_file(const std::string& path, OpenFlags flags);

// Whether this process may write to the existing file `path`.
bool can_write(const std::string& path);

// Creates a new file with a unique name in folder `dir`, whose name starts
// with `stem`; returns its descriptor (read and write) or -1, and its path.
int create_temp_file(const std::string& dir, const std::string& stem, std::string* path);

// Reads up to `size` bytes; returns the count, 0 at the end, -1 on error.
long read_file(int fd, void* data, std::size_t size);

// Writes all `size` bytes; false on any error or short write.
bool write_file(int fd, const void* data, std::size_t size);

// Moves the file position; whence is SEEK_SET or SEEK_END. Returns the new
// position or -1.
std::int64_t seek_file(int fd, std::int64_t offset, int whence);

// Cuts the file to `size` bytes.
bool truncate_file(int fd, std::uint64_t size);

// Fills `info` for an open file.
bool file_info(int fd, FileInfo* info);

// Gives an open file the permission bits `mode`.
bool set_mode(int fd, unsigned mode);

// Gives an open file the owner and group of `info`; true where the host
// keeps no owners.
bool set_owner(int fd, const FileInfo& info);

// Makes sure the file has room for `size` bytes, so that writing them cannot
// fail for want of space; true where the host cannot tell in advance.
bool reserve_space(int fd, std::uint64_t size);

// How copy_data ended.
enum class CopyResult { kDone, kNotOffered, kFailed };

// Copies all of file `from` (from its start) into the empty file `to` with
// the host's own means: a clone of the blocks where the file system shares
// them, else the kernel's copy. kNotOffered, with nothing written, where the
// host has neither for these files; kFailed with errno set otherwise.
CopyResult copy_data(int from, int to);

// The permission bits a file created now gets from its creator's settings
// (0666 less the umask on POSIX hosts).
unsigned new_file_mode();

// Writes the file's data through to the disk.
bool sync_file(int fd);

// Closes the descriptor; false when the close reports an error.
bool close_file(int fd);

// Creates one folder level.
bool make_dir(const std::string& path);

// Deletes a file.
bool remove_file(const std::string& path);

// Renames `from` to `to`, replacing `to` if it exists.
bool rename_replace(const std::string& from, const std::string& to);

// Deletes a file from a signal handler: no allocation, errors ignored.
void remove_file_now(const char* path);

// How one try for a lock ended.
enum class LockTry { kTaken, kBusy, kFailed };

// Tries once to take the lock that the file `path` stands for, without
// waiting. With `create`, `path` is a lock file of its own, made when it is
// missing and removed by unlock(); without, it is an existing file locked
// where it is. The host drops the lock when its holder ends, however it
// ends, so a lock file left behind by a killed run does not count as held.
// kFailed leaves errno set; *handle is what unlock() needs.
LockTry try_lock(const std::string& path, bool create, std::intptr_t* handle);

// Gives the lock back (removing its own lock file first).
void unlock(const std::string& path, bool created, std::intptr_t handle);

// Waits `milliseconds`.
void sleep_ms(int milliseconds);

// Calls `handler` on an interrupt or a termination request (SIGINT, SIGTERM
// and SIGHUP, or what the host has of them).
void on_interrupt(void (*handler)(int signal));

// Ends the process as `signal` would have ended it without a handler.
[[noreturn]] void end_by_signal(int signal);

// The line end of the host's console programs, which the console puts in
// place of every newline it prints: "\r\n" on Windows, "\n" elsewhere.
const char* console_line_end();

// The files where DOSBox and its forks keep the user's own configuration on
// this host, in the order the layer tries them: DOSBox 0.74, DOSBox
// Staging, DOSBox-X.
std::vector<std::string> dosbox_config_files();

// How a user of this host's usual shell sets environment variable `name` to
// `value`, for messages that show it.
std::string shell_setting(const std::string& name, const std::string& value);

}  // namespace dos::host

#endif  // VANTREL_DOS_HOST_FS_H_
