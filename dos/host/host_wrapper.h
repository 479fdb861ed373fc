// HostWrapper, a host that passes every call to another host: the base of
// a host that changes only some calls, such as the machine's watch on the
// run's own changes, the dry run's host and the failing host of the tests.
#ifndef VANTREL_DOS_HOST_HOST_WRAPPER_H_
#define VANTREL_DOS_HOST_HOST_WRAPPER_H_

#include <string>
#include <vector>

#include "dos/host/host.h"

namespace dos {

// Forwards the whole host interface by composition: each override makes one call on the held host
// with the same arguments and hands back its result untouched. The wrapper keeps no state of its
// own besides that reference, so descriptors, watches, lock handles and exit tickets are the
// target's. A derived class overrides the calls it cares about and reaches the real work through
// target() or the base method. Calls the target makes on itself do not come back through the
// wrapper, so an override sees only what callers ask of the wrapper.
class HostWrapper : public Host {
 public:
  // Only binds the reference and calls nothing on the target. Being explicit, it keeps a plain
  // Host from turning into a wrapper unasked.
  explicit HostWrapper(Host& target) : target_(target) {}

  // The host the calls go to.
  Host& target() { return target_; }

  void guard_standard_streams() override { target_.guard_standard_streams(); }
  bool is_terminal(int fd) override { return target_.is_terminal(fd); }
  // FileInfo is also filled by link_info and file_info, which go to the target separately. A
  // derived host that alters what is reported here must override those too for the answers to
  // agree.
  bool stat_path(const std::string& path, FileInfo* info) override {
    return target_.stat_path(path, info);
  }
  bool link_info(const std::string& path, FileInfo* info) override {
    return target_.link_info(path, info);
  }
  bool is_superuser() override { return target_.is_superuser(); }
  const HostConventions& conventions() override { return target_.conventions(); }
  bool list_dir(const std::string& dir, NameList* names) override {
    return target_.list_dir(dir, names);
  }
  bool folder_clock(const std::string& dir, FolderClock* clock) override {
    return target_.folder_clock(dir, clock);
  }
  // The number returned is the target's, and end_watch hands it back there. A derived host that
  // gives out numbers of its own must override both.
  int watch_folder(const std::string& dir) override { return target_.watch_folder(dir); }
  void end_watch(int watch) override { target_.end_watch(watch); }
  bool folder_events(std::vector<FolderEvent>* events) override {
    return target_.folder_events(events);
  }
  std::string current_dir() override { return target_.current_dir(); }
  std::string real_path(const std::string& path) override { return target_.real_path(path); }
  std::string home_dir() override { return target_.home_dir(); }
  bool get_env(const char* name, std::string* value) override {
    return target_.get_env(name, value);
  }
  int open_file(const std::string& path, OpenFlags flags) override {
    return target_.open_file(path, flags);
  }
  bool can_write(const std::string& path) override { return target_.can_write(path); }
  // Goes straight to the target's method, not through this object's open_file, so overriding
  // open_file alone does not catch files made here.
  int create_temp_file(const std::string& dir, const std::string& stem, std::string* path,
                       int* exit_ticket) override {
    return target_.create_temp_file(dir, stem, path, exit_ticket);
  }
  int create_scratch_file() override { return target_.create_scratch_file(); }
  int create_unnamed_file(const std::string& dir) override {
    return target_.create_unnamed_file(dir);
  }
  bool name_unnamed_file(int fd, const std::string& path) override {
    return target_.name_unnamed_file(fd, path);
  }
  // The count passes through as it is: if 4096 bytes are asked for and the target returns 100, the
  // caller gets 100.
  long read_file(int fd, void* data, std::size_t size) override {
    return target_.read_file(fd, data, size);
  }
  bool write_file(int fd, const void* data, std::size_t size) override {
    return target_.write_file(fd, data, size);
  }
  std::int64_t seek_file(int fd, std::int64_t offset, int whence) override {
    return target_.seek_file(fd, offset, whence);
  }
  bool truncate_file(int fd, std::uint64_t size) override {
    return target_.truncate_file(fd, size);
  }
  bool file_info(int fd, FileInfo* info) override { return target_.file_info(fd, info); }
  bool set_mode(int fd, unsigned mode) override { return target_.set_mode(fd, mode); }
  bool set_owner(int fd, const FileInfo& info) override { return target_.set_owner(fd, info); }
  bool set_folder_owner(const std::string& path, const FileInfo& info) override {
    return target_.set_folder_owner(path, info);
  }
  ReserveResult reserve_space(int fd, std::uint64_t size) override {
    return target_.reserve_space(fd, size);
  }
  // The target copies between the descriptors itself, so these bytes never pass through this
  // object's read_file or write_file. A derived host that counts, blocks or fails writes has to
  // override this as well.
  CopyResult copy_data(int from, int to) override { return target_.copy_data(from, to); }
  unsigned new_file_mode() override { return target_.new_file_mode(); }
  bool sync_file(int fd) override { return target_.sync_file(fd); }
  bool close_file(int fd) override { return target_.close_file(fd); }
  bool make_dir(const std::string& path) override { return target_.make_dir(path); }
  bool remove_file(const std::string& path) override { return target_.remove_file(path); }
  bool remove_dir(const std::string& path) override { return target_.remove_dir(path); }
  bool rename_replace(const std::string& from, const std::string& to) override {
    return target_.rename_replace(from, to);
  }
  // The target fills the handle, and unlock must reach the same target with it. Override the two
  // together, or the target is asked to release a lock it never took.
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override {
    return target_.try_lock(path, kind, handle);
  }
  void unlock(const std::string& path, const LockHandle& handle) override {
    target_.unlock(path, handle);
  }
  void sleep_ms(int milliseconds) override { target_.sleep_ms(milliseconds); }
  int remove_at_exit(const std::string& path) override { return target_.remove_at_exit(path); }
  void forget_at_exit(int ticket) override { target_.forget_at_exit(ticket); }
  void keep_at_exit(int ticket, const std::string& note) override {
    target_.keep_at_exit(ticket, note);
  }
  void set_exit_note(const std::string& note) override { target_.set_exit_note(note); }

 private:
  // Not owned: the target must outlive the wrapper. As a reference it cannot be pointed at another
  // host later, which also rules out assigning one wrapper to another.
  Host& target_;
};

}  // namespace dos

#endif  // VANTREL_DOS_HOST_HOST_WRAPPER_H_
