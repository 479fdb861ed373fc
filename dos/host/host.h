// The host the platform layer runs on: its files, folders, environment and
// standard streams, behind one small interface so that the rest of the layer
// is the same on every host, and so that tests can give the layer a host of
// their own (an in-memory one, or one that fails a chosen call). Only dos/
// and the tests of the layer see this header; host paths never leave the
// layer. Every call that fails leaves the host's errno value in errno.
#ifndef VANTREL_DOS_HOST_HOST_H_
#define VANTREL_DOS_HOST_HOST_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dos/host/name_list.h"

namespace dos {

// What the layer needs to know of an existing file or folder.
struct FileInfo {
  bool is_dir = false;
  bool is_regular = false;  // a plain file: not a folder, FIFO, device or socket
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  // The room the file holds on the disk, in bytes; at least `size` unless
  // the file has holes.
  std::uint64_t allocated = 0;
  std::uint64_t links = 1;  // the number of names the file has
  bool is_link = false;     // link_info() only: the entry is a symbolic link
  unsigned mode = 0;
  // When the content last changed, in the host's own units: only the order
  // of two such values counts.
  std::int64_t modified = 0;
  unsigned owner = 0;  // user and group ids; 0 where the host has none
  unsigned group = 0;
};

// What a host says of its clock for the stamps of one folder (Host::
// folder_clock), in the units of FileInfo::modified.
struct FolderClock {
  std::int64_t now = 0;
  // How far behind `now` the stamp of a change made from now on may lie: the
  // file system's clock lags the host's, and rounds its stamps down.
  std::int64_t tick = 0;
};

// What a folder watch saw (Host::watch_folder): an entry that came into the
// folder (made, or renamed into it), one that left it (removed, or renamed
// out of it), or the end of the watch (the folder itself removed or moved,
// its file system unmounted), after which the watch sees nothing more.
struct FolderEvent {
  enum class Kind { kCame, kWent, kEnded };
  int watch = -1;
  Kind kind = Kind::kEnded;
  std::string name;  // the entry's host name; "" for kEnded
};

// How a host file is opened.
enum class OpenFlags {
  kRead,           // existing file, read only
  kReadWrite,      // existing file, read and write
  kWriteTruncate,  // create or truncate, write only
};

// Host folders in the host's own notation, for the messages that show how
// to write DOSDRIVES: the user's DOS folder, a CD-ROM drive, any folder.
struct ExampleFolders {
  const char* dos;
  const char* cd;
  const char* other;
};

// The family a host belongs to, for the conventions that follow from it.
enum class HostFamily { kPosix, kWindows };

// What a host is, as facts rather than services: how its console programs
// end a line, the folders its messages show as examples, and the family
// from which the rest follows (how its shell sets a variable, where the
// DOSBoxes keep their configuration: host_conventions.h).
struct HostConventions {
  HostFamily family;
  // Put in place of every newline the console prints: "\r\n" on Windows, as
  // the DOS programs did on their screen, "\n" elsewhere.
  const char* console_line_end;
  ExampleFolders example_folders;
};

inline constexpr HostConventions kPosixConventions{
    HostFamily::kPosix, "\n", {"/home/you/dos", "/mnt/cd", "/path/to/folder"}};
inline constexpr HostConventions kWindowsConventions{
    HostFamily::kWindows, "\r\n", {"C:\\Users\\you\\dos", "D:\\", "C:\\path\\to\\folder"}};

// How a host writes its paths, which follows from its family: a POSIX path
// splits at '/' alone, a Windows path at '\' and '/' too, and a Windows
// drive's root (C:\) is a folder of its own.
struct HostPaths {
  HostFamily family;

  // Whether `c` separates the names of a host path.
  bool is_separator(char c) const;

  // `dir` and `name` joined with the host's separator.
  std::string join(const std::string& dir, const std::string& name) const;

  // The folder part of `path` (everything before its last separator).
  std::string parent_of(const std::string& path) const;

  // Whether `path` is an absolute host path.
  bool is_absolute(const std::string& path) const;
};

// How copy_data ended.
enum class CopyResult { kDone, kNotOffered, kFailed };

// How reserve_space ended.
enum class ReserveResult { kReserved, kNotOffered, kFailed };

// How one try for a lock ended. kNotOffered: the file system has no locks at
// all (some network file systems).
enum class LockTry { kTaken, kBusy, kFailed, kNotOffered };

// What a lock stands on.
enum class LockKind {
  // A lock file of its own: made when missing, else the existing file is
  // used as it is and kept.
  kLockFile,
  // The existing file itself, locked where it is.
  kFileItself,
};

// What a lock file that a run made holds, so that the next run knows one
// that a killed run left behind (and removes it with its own lock) from a
// file of the user's that has the name.
constexpr char kLockFileMark[] = "vantrel lock\n";

// What unlock() needs of a lock that was taken.
struct LockHandle {
  std::intptr_t value = -1;
  bool created = false;  // the lock file is a run's own (kLockFileMark), and goes with the lock
  bool delete_after = false;  // the host's own use: the file is deleted after the close
  int exit_ticket = -1;       // the lock file's removal at exit (Host::remove_at_exit), if any
};

// The standard streams, as descriptors of every host.
constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

class Host {
 public:
  virtual ~Host() = default;

  // Makes sure descriptors 0, 1 and 2 are open, so that a file the program
  // opens never takes the place of a closed standard stream.
  virtual void guard_standard_streams() = 0;

  // Whether descriptor `fd` (a standard stream, say) is a terminal that a
  // person watches, rather than a file, a pipe or a device.
  virtual bool is_terminal(int fd) = 0;

  // Fills `info` for the file or folder at `path`, following links.
  virtual bool stat_path(const std::string& path, FileInfo* info) = 0;

  // Fills `info` for the entry at `path` itself: a link is not followed.
  virtual bool link_info(const std::string& path, FileInfo* info) = 0;

  // Whether this process may read and write every file whatever its
  // permissions (root on POSIX).
  virtual bool is_superuser() = 0;

  // The host's conventions.
  virtual const HostConventions& conventions() = 0;

  // How the host writes its paths.
  HostPaths paths() { return HostPaths{conventions().family}; }

  // The names in folder `dir` in the order the host lists them, "." and
  // ".." among them where the host lists them: DOSBox reads a folder so, and
  // the names it makes up depend on that order.
  virtual bool list_dir(const std::string& dir, NameList* names) = 0;

  // Whether folder `dir`'s stamp (FileInfo::modified with its device,
  // inode, size and links) changes with every entry that comes or goes, so
  // that a listing kept can be checked by one look at the folder; fills
  // `clock` when it does. False where the file system keeps no such times
  // (FAT, network shares) or the host cannot tell.
  virtual bool folder_clock(const std::string& dir, FolderClock* clock) = 0;

  // Starts watching the entries of folder `dir`: from now on every entry
  // that comes into it or leaves it, by this process or any other, is an
  // event that folder_events() gives. Returns the watch's number, the same
  // for two paths of one folder, or -1 with errno set where the host has no
  // watches or no more (a limit reached).
  virtual int watch_folder(const std::string& dir) = 0;

  // Ends watch `watch`; events of it not yet taken may still come, and mean
  // nothing.
  virtual void end_watch(int watch) = 0;

  // Adds the events of every watch, in the order they happened, to
  // *events. False when some were lost (the host's queue overflowed, or the
  // host failed to tell): any watched folder may have changed.
  virtual bool folder_events(std::vector<FolderEvent>* events) = 0;

  // The current folder, or "" if it cannot be read.
  virtual std::string current_dir() = 0;

  // `path` with links and dots resolved, or "" if it does not exist.
  virtual std::string real_path(const std::string& path) = 0;

  // The user's home folder, or "" if the host has none set.
  virtual std::string home_dir() = 0;

  // The value of environment variable `name`; false when it is not set.
  virtual bool get_env(const char* name, std::string* value) = 0;

  // Opens `path`; returns a descriptor, or -1. The open never waits for
  // another end: a FIFO without a writer opens at once, and one without a
  // reader fails. A plain file's open waits as any program's does (for a
  // lease that its holder gives back).
  virtual int open_file(const std::string& path, OpenFlags flags) = 0;

  // Whether this process may write to the existing file `path`.
  virtual bool can_write(const std::string& path) = 0;

  // Creates a new file with a unique name in folder `dir`, whose name starts
  // with `stem`; returns its descriptor (read and write) or -1, and its path.
  // The file is registered for removal at the end of the process in the
  // same step, as remove_at_exit() would, and *exit_ticket is the ticket: a
  // signal that ended the run between the two would leave the file behind.
  virtual int create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                               int* exit_ticket) = 0;

  // Creates a file without a name, for content on its way into a file that
  // can have no temporary file beside it; it is gone once closed. Returns its
  // descriptor (read and write) or -1.
  virtual int create_scratch_file() = 0;

  // Creates a file without a name in folder `dir`, on that folder's file
  // system, for content that is to take a name there (name_unnamed_file):
  // until then no ending of the process, however it comes, leaves anything
  // of it behind. Returns its descriptor (read and write) or -1, with errno
  // EOPNOTSUPP where the host or the folder's file system offers no such
  // file.
  virtual int create_unnamed_file(const std::string& dir) = 0;

  // Gives the file of `fd` (create_unnamed_file, in the folder of `path`)
  // the name `path`, replacing a file of that name in one step, so that
  // whoever opens `path` finds the old file or the whole new one. On the
  // way to a replacement the new file may have a name of its own for a
  // moment, one that create_temp_file would give beside `path` (stem `path`
  // and ".new-"), which only a process killed outright leaves behind.
  virtual bool name_unnamed_file(int fd, const std::string& path) = 0;

  // Reads up to `size` bytes; returns the count, 0 at the end, -1 on error.
  virtual long read_file(int fd, void* data, std::size_t size) = 0;

  // Writes all `size` bytes; false on any error or short write.
  virtual bool write_file(int fd, const void* data, std::size_t size) = 0;

  // Moves the file position; whence is SEEK_SET, SEEK_CUR or SEEK_END.
  // Returns the new position or -1.
  virtual std::int64_t seek_file(int fd, std::int64_t offset, int whence) = 0;

  // Cuts the file to `size` bytes.
  virtual bool truncate_file(int fd, std::uint64_t size) = 0;

  // Fills `info` for an open file.
  virtual bool file_info(int fd, FileInfo* info) = 0;

  // Gives an open file the permission bits `mode`.
  virtual bool set_mode(int fd, unsigned mode) = 0;

  // Gives an open file the owner and group of `info`; true where the host
  // keeps no owners.
  virtual bool set_owner(int fd, const FileInfo& info) = 0;

  // Gives the folder `path` itself the owner and group of `info`: a link
  // there is refused, never followed. True where the host keeps no owners.
  virtual bool set_folder_owner(const std::string& path, const FileInfo& info) = 0;

  // Takes room on the disk for the file's first `size` bytes without
  // changing its size or content, so that writing them cannot fail for want
  // of space. kNotOffered, with nothing changed, where the host has no such
  // call for this file.
  virtual ReserveResult reserve_space(int fd, std::uint64_t size) = 0;

  // Copies all of file `from` (from its start) into the empty file `to` with
  // the host's own means: a clone of the blocks where the file system shares
  // them, else the kernel's copy of the parts that hold data, the holes kept
  // as holes. kNotOffered, with nothing written, where the host has neither
  // for these files; kFailed with errno set otherwise.
  virtual CopyResult copy_data(int from, int to) = 0;

  // The permission bits a file created now gets from its creator's settings
  // (0666 less the umask on POSIX hosts).
  virtual unsigned new_file_mode() = 0;

  // Writes the file's data through to the disk.
  virtual bool sync_file(int fd) = 0;

  // Closes the descriptor; false when the close reports an error. The
  // descriptor is gone either way.
  virtual bool close_file(int fd) = 0;

  // Creates one folder level.
  virtual bool make_dir(const std::string& path) = 0;

  // Deletes a file.
  virtual bool remove_file(const std::string& path) = 0;

  // Deletes an empty folder; a folder that holds anything stays, with
  // errno ENOTEMPTY (or EEXIST, which some hosts give for it).
  virtual bool remove_dir(const std::string& path) = 0;

  // Renames `from` to `to`, replacing `to` if it exists.
  virtual bool rename_replace(const std::string& from, const std::string& to) = 0;

  // Tries once to take the lock that the file `path` stands for, without
  // waiting (LockKind says how). A lock file that exists is taken even when
  // it cannot be written, since the lock needs no write access; it goes
  // with the lock only when it holds kLockFileMark, as one made does. A lock
  // file that the try makes holds the mark and is locked before any other
  // run can open it, and one that goes with the lock is registered for
  // removal at the end of the process in the same step, as
  // create_temp_file's file is. A lock file that its holder removes between
  // this try's steps is taken anew, never reported. The host drops the lock
  // when its holder ends, however it ends, so a lock file left behind by a
  // killed run does not count as held. kFailed leaves errno set; *handle is
  // what unlock() needs.
  virtual LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) = 0;

  // Gives the lock back, removing the lock file first, and its registration
  // with it, when it goes with the lock.
  virtual void unlock(const std::string& path, const LockHandle& handle) = 0;

  // Waits `milliseconds`.
  virtual void sleep_ms(int milliseconds) = 0;

  // Registers file `path` for removal when the process ends, by any exit or
  // signal, unless forget_at_exit() is called first; returns the ticket, or
  // -1 when nothing is registered (a host whose files do not outlive it).
  virtual int remove_at_exit(const std::string& path) = 0;

  // The file of `ticket` is no longer the process's to remove.
  virtual void forget_at_exit(int ticket) = 0;

  // The file of `ticket` is kept if the process ends now, and `note` (one
  // line) goes to the standard error stream instead: the file has become
  // the only whole copy of something.
  virtual void keep_at_exit(int ticket, const std::string& note) = 0;

  // Makes `note` (one line) what goes to the standard error stream when a
  // signal ends the process, "" for nothing: what the run has made so far
  // and leaves. A host whose files do not outlive it keeps no note.
  virtual void set_exit_note(const std::string& note) = 0;
};

// The host this process runs on: POSIX or Windows, picked when it is built.
class RealHost final : public Host {
 public:
  void guard_standard_streams() override;
  bool is_terminal(int fd) override;
  bool stat_path(const std::string& path, FileInfo* info) override;
  bool link_info(const std::string& path, FileInfo* info) override;
  bool is_superuser() override;
  const HostConventions& conventions() override;
  bool list_dir(const std::string& dir, NameList* names) override;
  bool folder_clock(const std::string& dir, FolderClock* clock) override;
  int watch_folder(const std::string& dir) override;
  void end_watch(int watch) override;
  bool folder_events(std::vector<FolderEvent>* events) override;
  std::string current_dir() override;
  std::string real_path(const std::string& path) override;
  std::string home_dir() override;
  bool get_env(const char* name, std::string* value) override;
  int open_file(const std::string& path, OpenFlags flags) override;
  bool can_write(const std::string& path) override;
  int create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                       int* exit_ticket) override;
  int create_scratch_file() override;
  int create_unnamed_file(const std::string& dir) override;
  bool name_unnamed_file(int fd, const std::string& path) override;
  long read_file(int fd, void* data, std::size_t size) override;
  bool write_file(int fd, const void* data, std::size_t size) override;
  std::int64_t seek_file(int fd, std::int64_t offset, int whence) override;
  bool truncate_file(int fd, std::uint64_t size) override;
  bool file_info(int fd, FileInfo* info) override;
  bool set_mode(int fd, unsigned mode) override;
  bool set_owner(int fd, const FileInfo& info) override;
  bool set_folder_owner(const std::string& path, const FileInfo& info) override;
  ReserveResult reserve_space(int fd, std::uint64_t size) override;
  CopyResult copy_data(int from, int to) override;
  unsigned new_file_mode() override;
  bool sync_file(int fd) override;
  bool close_file(int fd) override;
  bool make_dir(const std::string& path) override;
  bool remove_file(const std::string& path) override;
  bool remove_dir(const std::string& path) override;
  bool rename_replace(const std::string& from, const std::string& to) override;
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override;
  void unlock(const std::string& path, const LockHandle& handle) override;
  void sleep_ms(int milliseconds) override;
  int remove_at_exit(const std::string& path) override;
  void forget_at_exit(int ticket) override;
  void keep_at_exit(int ticket, const std::string& note) override;
  void set_exit_note(const std::string& note) override;

  // What the process's exit cleanup (exit_cleanup.h) needs of the host; all
  // safe in a signal handler. Deletes a file, errors ignored.
  static void remove_file_now(const char* path);
  // Writes `text` to the standard error stream, errors ignored.
  static void write_error_now(const char* text);
  // Calls `handler` on every signal that would end the process and can be
  // caught (an interrupt, a termination request, a hangup, a timer, a CPU
  // limit: what the host has of them).
  static void on_interrupt(void (*handler)(int signal));
  // Ends the process as `signal` would have ended it without a handler.
  [[noreturn]] static void end_by_signal(int signal);

 private:
  // The kind of file system on each device that folder_clock() has looked
  // at, by the host's own number for the kind: a device keeps its file
  // system while the run lasts.
  std::map<std::uint64_t, unsigned long> file_system_kinds_;
  // Whether the process is the superuser's, once asked: -1 before.
  int superuser_ = -1;
};

}  // namespace dos

#endif  // VANTREL_DOS_HOST_HOST_H_
