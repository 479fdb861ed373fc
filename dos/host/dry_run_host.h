// DryRunHost, the host of a run that writes nothing: it stands in front of
// another host (the real one), passes every call that only reads to it, and
// keeps what the run changes in memory instead: the files it makes or gives
// a new content, with their bytes, permission bits and owner; the folders it
// makes; the entries it removes or renames. Every later look at a path the
// run changed finds the change, so a dry run is the run itself, with every
// step and every check the real run takes, over files it cannot touch. A
// change that the host would refuse for a reason it tells without writing
// (a missing folder, one the process may not write, a name taken, a folder
// that holds something) is refused with the host's own errno; what only a
// write finds out (a full disk, a quota) is not known, and the change is
// taken as made.
#ifndef VANTREL_DOS_HOST_DRY_RUN_HOST_H_
#define VANTREL_DOS_HOST_DRY_RUN_HOST_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/host/host_wrapper.h"

namespace dos {

class DryRunHost final : public HostWrapper {
 public:
  // A host that reads `target` and never writes to it.
  explicit DryRunHost(Host& target) : HostWrapper(target) {}

  bool stat_path(const std::string& path, FileInfo* info) override;
  bool link_info(const std::string& path, FileInfo* info) override;
  bool list_dir(const std::string& dir, NameList* names) override;
  bool folder_clock(const std::string& dir, FolderClock* clock) override;
  // The run's changes never reach the folders, so a watch would see none of
  // them: the folder cache keeps to the stamps.
  int watch_folder(const std::string&) override;
  std::string real_path(const std::string& path) override;
  int open_file(const std::string& path, OpenFlags flags) override;
  bool can_write(const std::string& path) override;
  int create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                       int* exit_ticket) override;
  int create_scratch_file() override;
  // Not offered: the run's new files are the named temporary files above.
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
  bool sync_file(int fd) override;
  bool close_file(int fd) override;
  bool make_dir(const std::string& path) override;
  bool remove_file(const std::string& path) override;
  bool remove_dir(const std::string& path) override;
  bool rename_replace(const std::string& from, const std::string& to) override;
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override;
  void unlock(const std::string& path, const LockHandle& handle) override;
  // The run's files live in memory and go with it: nothing to register.
  int remove_at_exit(const std::string&) override { return -1; }
  void forget_at_exit(int) override {}
  void keep_at_exit(int, const std::string&) override {}
  // A dry run made nothing that stays.
  void set_exit_note(const std::string&) override {}

 private:
  // A file or folder the run made or gave a new content, shared by its entry
  // and its descriptors; info.size and info.allocated follow the bytes.
  struct Node {
    std::string bytes;
    FileInfo info;
  };
  // What the run left at a path: `node`, or nothing (the run removed the
  // target's entry); `made` orders the run's new entries in listings.
  struct Entry {
    std::shared_ptr<Node> node;
    std::uint64_t made = 0;
  };
  // What a path leads to as the run left it: the run's node, a reason there
  // is nothing (`error`), or neither, when the target answers for it.
  struct Place {
    std::string key;
    std::shared_ptr<Node> node;
    int error = 0;
    bool on_target() const { return node == nullptr && error == 0; }
  };
  struct OpenFile {
    std::shared_ptr<Node> node;
    std::uint64_t position = 0;
    bool readable = false;
    bool writable = false;
  };

  std::string key_of(const std::string& path);
  std::string::size_type root_length(const std::string& key);
  std::string parent_key(const std::string& key);
  std::string name_of(const std::string& key);
  std::string child_key(const std::string& key, const std::string& name);
  Place locate(const std::string& path);
  // Calls `visit` for each entry the run keeps directly in folder `key`.
  void for_each_child(const std::string& key,
                      const std::function<void(const std::string& name, const Entry&)>& visit);
  int new_entry_error(const std::string& dir_key, std::uint64_t* device);
  bool may(const Node& node, unsigned owner_bit);
  std::shared_ptr<Node> new_node(bool is_dir, unsigned mode, std::uint64_t device);
  std::shared_ptr<Node> copy_of_target(const std::string& key, const FileInfo& info,
                                       bool with_bytes);
  void put(const std::string& key, std::shared_ptr<Node> node);
  void take_away(const std::string& key);
  void drop_below(const std::string& key);
  void stamp(Node& node);
  int open_own(std::shared_ptr<Node> node, bool readable, bool writable);
  OpenFile* own_file(int fd);

  std::map<std::string, Entry, std::less<>> changes_;  // by key (key_of)
  std::map<int, OpenFile> open_;
  std::map<std::intptr_t, std::string> locks_;  // the run's own locks, by handle, with the key
  int next_fd_ = 1 << 20;
  std::intptr_t next_lock_ = -2;
  std::uint64_t next_inode_ = std::uint64_t{1} << 62;
  std::uint64_t made_count_ = 0;
  std::int64_t clock_ = 0;
  unsigned temp_count_ = 0;
};

}  // namespace dos

#endif  // VANTREL_DOS_HOST_DRY_RUN_HOST_H_
