// MemoryHost, a host whose files live in memory: a tree of folders and files
// under "/", a current and a home folder, environment variables, and the
// standard streams (an input to read, the output and error output written).
// It answers as a POSIX host does where the layer relies on the answer: a
// missing name is ENOENT, a file where a folder must be ENOTDIR, a folder
// where a file must be EISDIR, an existing name EEXIST, and the owner's
// permission bits refuse a read or a write with EACCES, as they would refuse
// a user who is not root (unless the host is told it is root's). Every entry
// has an owner and a group, those of the process's user when it was made,
// and only root may give it others. An open file stays readable after it is
// removed or replaced, as on POSIX. Paths are "/"-separated; "." and ".."
// are taken by their names alone (there are no links).
//
// The fuzzers run on it, many thousand times faster than on real files, and
// the tests that fail every host call in turn take its tree before and after.
#ifndef VANTREL_DOS_TESTING_MEMORY_HOST_H_
#define VANTREL_DOS_TESTING_MEMORY_HOST_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host/host.h"

namespace dos {

class MemoryHost final : public Host {
 public:
  MemoryHost();

  // Makes folder `path` and the folders above it; false when a file stands
  // where one of them must be.
  bool add_dir(const std::string& path);

  // Makes file `path` holding `bytes` with permission bits `mode`, and the
  // folders above it; an existing file gets the new bytes and mode. False
  // when a file stands where a folder must be, or a folder where the file.
  bool add_file(const std::string& path, const std::string& bytes, unsigned mode = 0644);

  // Gives the file or folder `path` the permission bits `mode`.
  void chmod(const std::string& path, unsigned mode);

  // Gives the file or folder `path` the user and group ids `owner` and
  // `group`.
  void chown(const std::string& path, unsigned owner, unsigned group);

  // The user and group ids of the process, which every entry made from now
  // on gets; 0 and 0 unless set.
  void set_user(unsigned owner, unsigned group);

  // Makes the process root's, or no longer: root's process may give any
  // entry another owner, and no permission bits refuse it.
  void set_superuser(bool superuser) { superuser_ = superuser; }

  // Whether create_unnamed_file() makes a file (as it does unless told
  // otherwise) or refuses with EOPNOTSUPP, as a file system without such
  // files does.
  void offer_unnamed_files(bool offered) { unnamed_files_ = offered; }

  // Gives the folder `path` itself the device number `device` (every entry
  // has 1 unless given another), as a file system mounted there would: a
  // folder whose device differs from its parent's cannot be removed (EBUSY).
  void set_device(const std::string& path, std::uint64_t device);

  // How many folders may be watched at once, and how many events may wait
  // before the rest are lost, as the kernel's limits say (8192 and 16384
  // unless set).
  void set_watch_limits(std::size_t watches, std::size_t queued_events) {
    max_watches_ = watches;
    max_queued_events_ = queued_events;
  }

  // How many folders are watched.
  std::size_t watches() const { return watch_of_key_.size(); }

  // Makes the clock tick every `tick` changes: a folder's stamp is rounded
  // down to its tick, so that a change in the same tick as a look at the
  // folder leaves the stamp the look saw, as on a real disk. 0, the
  // default, stamps every change apart.
  void set_clock_tick(std::int64_t tick) { tick_ = tick; }

  // Moves the clock on by `changes`, as time passing between two runs.
  void pass_time(std::int64_t changes) { clock_ += changes; }

  // Whether `path` exists (file or folder).
  bool exists(const std::string& path) const;

  // The bytes of file `path`, "" when there is none.
  std::string file(const std::string& path) const;

  // Every file and folder below folder `dir`: path relative to it, to bytes;
  // folders with a trailing "/" and empty content.
  std::map<std::string, std::string> tree(const std::string& dir = "/") const;

  // Removes every file and folder but the root, and resets the streams.
  void clear();

  // The folder current_dir() gives; "/" unless set.
  void set_current_dir(const std::string& path) { current_dir_ = path; }

  // The folder home_dir() gives; "" (none) unless set.
  void set_home_dir(const std::string& path) { home_dir_ = path; }

  // Sets environment variable `name`.
  void set_env(const std::string& name, const std::string& value) { env_[name] = value; }

  // What the standard input holds from now on; reading starts at its start.
  void set_input(const std::string& bytes);

  // Makes standard stream `fd` (kStdin, kStdout or kStderr) a terminal, as
  // is_terminal() then says, or no terminal again; none is unless made one.
  void set_terminal(int fd, bool terminal) { terminal_[fd] = terminal; }

  // What was written to the standard output and the standard error stream.
  const std::string& output() const { return output_; }
  const std::string& error_output() const { return error_output_; }

  // How many descriptors of files are open.
  std::size_t open_files() const { return open_.size(); }

  void guard_standard_streams() override {}
  bool is_terminal(int fd) override { return fd >= 0 && fd <= kStderr && terminal_[fd]; }
  bool stat_path(const std::string& path, FileInfo* info) override;
  // There are no links: an entry is what it is.
  bool link_info(const std::string& path, FileInfo* info) override { return stat_path(path, info); }
  bool is_superuser() override { return superuser_; }
  const HostConventions& conventions() override { return kPosixConventions; }
  bool list_dir(const std::string& dir, NameList* names) override;
  bool folder_clock(const std::string& dir, FolderClock* clock) override;
  // Every change of the tree is an event, whoever makes it (add_file too).
  int watch_folder(const std::string& dir) override;
  void end_watch(int watch) override;
  bool folder_events(std::vector<FolderEvent>* events) override;
  std::string current_dir() override { return current_dir_; }
  std::string real_path(const std::string& path) override;
  std::string home_dir() override { return home_dir_; }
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
  // Another owner is root's to give, as on POSIX (EPERM otherwise).
  bool set_owner(int fd, const FileInfo& info) override;
  bool set_folder_owner(const std::string& path, const FileInfo& info) override;
  // The memory is never full.
  ReserveResult reserve_space(int, std::uint64_t) override { return ReserveResult::kReserved; }
  // No host means of its own: the layer copies through reads and writes.
  CopyResult copy_data(int, int) override { return CopyResult::kNotOffered; }
  unsigned new_file_mode() override { return 0644; }
  bool sync_file(int fd) override;
  bool close_file(int fd) override;
  bool make_dir(const std::string& path) override;
  bool remove_file(const std::string& path) override;
  bool remove_dir(const std::string& path) override;
  bool rename_replace(const std::string& from, const std::string& to) override;
  // One process holds every lock: a lock is busy while this host holds it.
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override;
  void unlock(const std::string& path, const LockHandle& handle) override;
  void sleep_ms(int) override {}
  // Nothing in memory outlives the process.
  int remove_at_exit(const std::string&) override { return -1; }
  void forget_at_exit(int) override {}
  void keep_at_exit(int, const std::string&) override {}
  void set_exit_note(const std::string&) override {}

 private:
  // A file's or folder's own data, shared by its entry and its descriptors.
  struct Node {
    bool is_dir = false;
    std::string bytes;
    std::uint64_t device = 1;
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
    std::uint64_t inode = 0;
    std::int64_t modified = 0;
  };
  struct OpenFile {
    std::shared_ptr<Node> node;
    std::uint64_t position = 0;
    bool readable = false;
    bool writable = false;
    // The folder an unnamed file may take its name in; "" for a file that
    // has a name, or had one.
    std::string unnamed_in;
  };

  // The key of `path`: `path` itself when it is one, else its normal form,
  // kept in *normal; "" for an empty path.
  std::string_view key_of(const std::string& path, std::string* normal) const;
  Node* find(std::string_view key) const;
  int parent_error(std::string_view key) const;
  // Why a new file cannot be made in folder `dir_key`, or 0.
  int new_file_error(std::string_view dir_key) const;
  // Makes folder `key` and the folders above it, as add_dir does.
  bool add_dirs(std::string_view key);
  std::shared_ptr<Node> make_node(bool is_dir, unsigned mode);
  OpenFile* open_file_of(int fd);
  // Whether the process may use `node` as the owner's `bit` of its mode says.
  bool allows(const Node& node, unsigned bit) const;
  bool give_owner(Node& node, const FileInfo& info);
  // Stamps the folder that holds `key` as changed, and tells its watch: the
  // entry came or went as `kind` says.
  void entries_changed(std::string_view key, FolderEvent::Kind kind);
  // Ends the watches of folder `key` and of every folder below it: they are
  // gone or moved.
  void folders_gone(std::string_view key);
  void queue_event(FolderEvent event);

  // Entries by normalised absolute path; "/" is the root. The comparison
  // takes a std::string_view, so that a lookup makes no string.
  std::map<std::string, std::shared_ptr<Node>, std::less<>> nodes_;
  std::map<int, OpenFile> open_;
  std::map<std::string, std::intptr_t, std::less<>> locks_;  // by key, with their handles
  std::intptr_t next_lock_ = 1;
  int next_fd_ = 3;
  std::uint64_t next_inode_ = 1;
  unsigned user_ = 0;
  unsigned user_group_ = 0;
  bool superuser_ = false;
  bool unnamed_files_ = true;

  std::map<std::string, int, std::less<>> watch_of_key_;
  int next_watch_ = 1;
  std::vector<FolderEvent> events_;
  bool events_lost_ = false;
  std::size_t max_watches_ = 8192;
  std::size_t max_queued_events_ = 16384;

  std::int64_t clock_ = 0;  // counts every change, for the times files were changed
  std::int64_t tick_ = 0;
  unsigned temp_counter_ = 0;
  std::string current_dir_ = "/";
  std::string home_dir_;
  std::map<std::string, std::string> env_;
  std::string input_;
  std::size_t input_pos_ = 0;
  std::string output_;
  std::string error_output_;
  bool terminal_[kStderr + 1] = {};
};

}  // namespace dos

#endif  // VANTREL_DOS_TESTING_MEMORY_HOST_H_
