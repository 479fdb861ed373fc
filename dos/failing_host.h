// FailingHost, a host that passes every call to another host but makes one
// chosen call fail, as a disk that fills up or breaks at that moment would:
// the Nth call that reaches a file, a folder or a standard stream (counting
// from 1) fails with a chosen errno. The calls that only compose names or
// read settings (is_separator, join, parent_of, is_absolute, example_folders,
// get_env, home_dir, new_file_mode, is_superuser, guard_standard_streams, console_line_end,
// dosbox_config_files, shell_setting, and unlock, sleep_ms, remove_at_exit,
// forget_at_exit, keep_at_exit, which cannot fail) neither count nor fail.
//
// A test runs a scenario once to count its calls, then once for each call
// with that call failing, and checks each time that the failure is reported
// and nothing the user had is lost.
#ifndef VANTREL_DOS_FAILING_HOST_H_
#define VANTREL_DOS_FAILING_HOST_H_

#include <string>

#include "dos/host.h"

namespace dos {

class FailingHost final : public Host {
 public:
  // Passes every call to `inner`, and fails call number `fail_at` with
  // `error` (none when `fail_at` is 0).
  FailingHost(Host& inner, long fail_at, int error);

  // How many counted calls were made so far.
  long calls() const { return calls_; }

  // The call that was made to fail, as "write_file(4)" or
  // "open_file(/c/vtr/vtr.pth)"; "" while none has.
  const std::string& failed_call() const { return failed_call_; }

  void guard_standard_streams() override { inner_.guard_standard_streams(); }
  bool stat_path(const std::string& path, FileInfo* info) override;
  bool link_info(const std::string& path, FileInfo* info) override;
  bool is_superuser() override { return inner_.is_superuser(); }
  bool list_dir(const std::string& dir, std::vector<std::string>* names) override;
  bool is_separator(char c) override { return inner_.is_separator(c); }
  std::string join(const std::string& dir, const std::string& name) override {
    return inner_.join(dir, name);
  }
  std::string parent_of(const std::string& path) override { return inner_.parent_of(path); }
  std::string current_dir() override;
  std::string real_path(const std::string& path) override;
  bool is_absolute(const std::string& path) override { return inner_.is_absolute(path); }
  std::string home_dir() override { return inner_.home_dir(); }
  const ExampleFolders& example_folders() override { return inner_.example_folders(); }
  bool get_env(const char* name, std::string* value) override {
    return inner_.get_env(name, value);
  }
  int open_file(const std::string& path, OpenFlags flags) override;
  bool can_write(const std::string& path) override;
  int create_temp_file(const std::string& dir, const std::string& stem, std::string* path) override;
  int create_scratch_file() override;
  long read_file(int fd, void* data, std::size_t size) override;
  bool write_file(int fd, const void* data, std::size_t size) override;
  std::int64_t seek_file(int fd, std::int64_t offset, int whence) override;
  bool truncate_file(int fd, std::uint64_t size) override;
  bool file_info(int fd, FileInfo* info) override;
  bool set_mode(int fd, unsigned mode) override;
  bool set_owner(int fd, const FileInfo& info) override;
  ReserveResult reserve_space(int fd, std::uint64_t size) override;
  CopyResult copy_data(int from, int to) override;
  unsigned new_file_mode() override { return inner_.new_file_mode(); }
  bool sync_file(int fd) override;
  bool close_file(int fd) override;
  bool make_dir(const std::string& path) override;
  bool remove_file(const std::string& path) override;
  bool rename_replace(const std::string& from, const std::string& to) override;
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override;
  // Giving a lock back cannot fail; it passes on uncounted, as do waiting
  // and the registration of files for removal at exit.
  void unlock(const std::string& path, const LockHandle& handle) override {
    inner_.unlock(path, handle);
  }
  void sleep_ms(int milliseconds) override { inner_.sleep_ms(milliseconds); }
  int remove_at_exit(const std::string& path) override { return inner_.remove_at_exit(path); }
  void forget_at_exit(int ticket) override { inner_.forget_at_exit(ticket); }
  void keep_at_exit(int ticket, const std::string& note) override {
    inner_.keep_at_exit(ticket, note);
  }
  const char* console_line_end() override { return inner_.console_line_end(); }
  std::vector<std::vector<std::string>> dosbox_config_files() override {
    return inner_.dosbox_config_files();
  }
  std::string shell_setting(const std::string& name, const std::string& value) override {
    return inner_.shell_setting(name, value);
  }

 private:
  // Counts a call; true (with errno set) when it is the one to fail.
  bool fails(const char* call, const std::string& what);

  Host& inner_;
  long fail_at_;
  int error_;
  long calls_ = 0;
  std::string failed_call_;
};

}  // namespace dos

#endif  // VANTREL_DOS_FAILING_HOST_H_
