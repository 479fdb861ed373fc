// FailingHost, a host that passes every call to another host but makes one
// chosen call fail, as a disk that fills up or breaks at that moment would:
// the Nth call that reaches a file, a folder or a standard stream (counting
// from 1) fails with a chosen errno. The calls that only compose names or
// read settings, and those that cannot fail (giving a lock back, waiting,
// the registrations for the end of the run), neither count nor fail: they
// pass through HostWrapper untouched.
//
// A test runs a scenario once to count its calls, then once for each call
// with that call failing, and checks each time that the failure is reported
// and nothing the user had is lost. As SQLite's test VFS does, the failure
// can last (a disk that stays full once it is full: every later call of the
// same kind fails too), and a test can run code of its own just before a
// chosen call (a second program's run at the moment the first holds a lock).
#ifndef VANTREL_DOS_TESTING_FAILING_HOST_H_
#define VANTREL_DOS_TESTING_FAILING_HOST_H_

#include <functional>
#include <string>
#include <vector>

#include "dos/host/host_wrapper.h"

namespace dos {

class FailingHost final : public HostWrapper {
 public:
  // Passes every call to `inner`, and fails call number `fail_at` with
  // `error` (none when `fail_at` is 0).
  FailingHost(Host& inner, long fail_at, int error);

  // From the failed call on, every call of the same kind fails too.
  void fail_for_good() { for_good_ = true; }

  // Runs `hook` (once) just before the call that would be counted call
  // number `call`; the hook's own calls are counted, so that call then has
  // a later number.
  void before_call(long call, std::function<void()> hook);

  // Keeps the name of every counted call, in order (call_log()).
  void keep_log() { keep_log_ = true; }
  const std::vector<std::string>& call_log() const { return log_; }

  // How many counted calls were made so far.
  long calls() const { return calls_; }

  // The call that was made to fail, as "write_file(4)" or
  // "open_file(/c/vtr/vtr.pth)"; "" while none has.
  const std::string& failed_call() const { return failed_call_; }

  // Whether the call made to fail was the close of a descriptor that had
  // been written to (a scratch file aside): a program must not take such a
  // file for complete.
  bool failed_close_of_written_file() const { return failed_written_close_; }

  bool stat_path(const std::string& path, FileInfo* info) override;
  bool link_info(const std::string& path, FileInfo* info) override;
  bool list_dir(const std::string& dir, NameList* names) override;
  int watch_folder(const std::string& dir) override;
  bool folder_events(std::vector<FolderEvent>* events) override;
  std::string current_dir() override;
  std::string real_path(const std::string& path) override;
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
  bool sync_file(int fd) override;
  bool close_file(int fd) override;
  bool make_dir(const std::string& path) override;
  bool remove_file(const std::string& path) override;
  bool remove_dir(const std::string& path) override;
  bool rename_replace(const std::string& from, const std::string& to) override;
  LockTry try_lock(const std::string& path, LockKind kind, LockHandle* handle) override;

 private:
  // Counts a call; true (with errno set) when it is one to fail.
  bool fails(const char* call, const std::string& what);

  long fail_at_;
  int error_;
  bool for_good_ = false;
  std::string failed_kind_;  // the call that failed, while it fails for good
  long hook_at_ = 0;
  std::function<void()> hook_;
  bool keep_log_ = false;
  std::vector<std::string> log_;
  long calls_ = 0;
  std::string failed_call_;
  std::vector<int> written_fds_;  // open descriptors of files written to
  std::vector<int> scratch_fds_;  // scratch files: no file of the user's
  bool failed_written_close_ = false;
};

}  // namespace dos

#endif  // VANTREL_DOS_TESTING_FAILING_HOST_H_
