/*
 * Numbers the calls a program makes to its host and turns a chosen one into a failure, so that a
 * test can see how the caller copes. Each override hands its name and arguments to fails(), which
 * runs a waiting hook, counts, logs and decides; the wrapped host does the real work when the
 * answer is no. Two lists of descriptors, filled by create_scratch_file and write_file and pruned
 * by close_file, let a failed close tell whether a written file was at stake.
 */
#include "dos/testing/failing_host.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

// Implementation details: a failed call does nothing and answers as the
// call fails on a real host, with two exceptions that real hosts have too. A
// failed write writes the first half of its bytes before it fails, as a
// disk that fills up halfway through a write does, so that a caller who
// leaves a half-written line behind is caught. A failed close still closes
// the descriptor: POSIX releases it whatever close() reports.

namespace dos {

FailingHost::FailingHost(Host& inner, long fail_at, int error)
    : HostWrapper(inner), fail_at_(fail_at), error_(error) {}

// One hook is held at a time, so a second registration replaces the first. The number is matched
// exactly: a hook set for a call already counted does not run.
void FailingHost::before_call(long call, std::function<void()> hook) {
  hook_at_ = call;
  hook_ = std::move(hook);
}

bool FailingHost::fails(const char* call, const std::string& what) {
  // calls_ is still the count before this call. With a hook for call 3 it runs when calls_ is 2;
  // if it makes two host calls they become 3 and 4, and the call that waited becomes 5. A fail_at_
  // of 3 then hits the hook's first call.
  if (calls_ + 1 == hook_at_ && hook_) {
    // The hook's own calls go through this host too: they are counted (the
    // call it came before then has a later number), and it runs once.
    std::function<void()> hook = std::move(hook_);
    // Emptied before it runs, because the hook's first host call meets the same calls_ + 1 ==
    // hook_at_ and would otherwise start it again.
    hook_ = nullptr;
    hook();
  }
  ++calls_;
  if (keep_log_) log_.push_back(std::string(call) + "(" + what + ")");
  // The count is at least 1 here, so a fail_at_ of 0 matches nothing. When failing for good with
  // write_file as call 5, a close_file as call 6 passes and a write_file as call 7 fails.
  bool failing = calls_ == fail_at_ || (!failed_kind_.empty() && failed_kind_ == call);
  if (!failing) return false;
  // Later failures of the same kind leave failed_call_ naming the first one.
  if (calls_ == fail_at_) {
    failed_call_ = std::string(call) + "(" + what + ")";
    if (for_good_) failed_kind_ = call;
  }
  // Set last, since the hook and the string work above may change errno.
  errno = error_;
  return true;
}

bool FailingHost::link_info(const std::string& path, FileInfo* info) {
  return !fails("link_info", path) && target().link_info(path, info);
}

int FailingHost::create_scratch_file() {
  if (fails("create_scratch_file", "")) return -1;
  int fd = target().create_scratch_file();
  if (fd != -1) scratch_fds_.push_back(fd);
  return fd;
}

bool FailingHost::stat_path(const std::string& path, FileInfo* info) {
  return !fails("stat_path", path) && target().stat_path(path, info);
}

// On failure `names` is left as it was, and errno holds the reason that path_failure_reason puts
// into words.
bool FailingHost::list_dir(const std::string& dir, NameList* names) {
  return !fails("list_dir", dir) && target().list_dir(dir, names);
}

int FailingHost::watch_folder(const std::string& dir) {
  if (fails("watch_folder", dir)) return -1;
  return target().watch_folder(dir);
}

// The host's events are taken even when the call fails, as a queue that
// overflowed has lost them.
bool FailingHost::folder_events(std::vector<FolderEvent>* events) {
  if (!fails("folder_events", "")) return target().folder_events(events);
  std::vector<FolderEvent> lost;
  target().folder_events(&lost);
  return false;
}

// The empty string is the failure answer; host_path_in_full then shows a relative path by itself.
std::string FailingHost::current_dir() {
  return fails("current_dir", "") ? "" : target().current_dir();
}

std::string FailingHost::real_path(const std::string& path) {
  return fails("real_path", path) ? "" : target().real_path(path);
}

int FailingHost::open_file(const std::string& path, OpenFlags flags) {
  return fails("open_file", path) ? -1 : target().open_file(path, flags);
}

bool FailingHost::can_write(const std::string& path) {
  return !fails("can_write", path) && target().can_write(path);
}

int FailingHost::create_temp_file(const std::string& dir, const std::string& stem,
                                  std::string* path, int* exit_ticket) {
  if (!fails("create_temp_file", dir))
    return target().create_temp_file(dir, stem, path, exit_ticket);
  *exit_ticket = -1;
  return -1;
}

int FailingHost::create_unnamed_file(const std::string& dir) {
  return fails("create_unnamed_file", dir) ? -1 : target().create_unnamed_file(dir);
}

bool FailingHost::name_unnamed_file(int fd, const std::string& path) {
  return !fails("name_unnamed_file", std::to_string(fd) + " -> " + path) &&
         target().name_unnamed_file(fd, path);
}

long FailingHost::read_file(int fd, void* data, std::size_t size) {
  return fails("read_file", std::to_string(fd)) ? -1 : target().read_file(fd, data, size);
}

bool FailingHost::write_file(int fd, const void* data, std::size_t size) {
  bool scratch = std::find(scratch_fds_.begin(), scratch_fds_.end(), fd) != scratch_fds_.end();
  // Noted before the outcome is known, so a failed write counts as well. Each descriptor is listed
  // once, because close_file erases a single entry and a leftover would mark a later file that
  // gets the same number.
  if (fd > kStderr && !scratch &&
      std::find(written_fds_.begin(), written_fds_.end(), fd) == written_fds_.end())
    written_fds_.push_back(fd);
  if (!fails("write_file", std::to_string(fd))) return target().write_file(fd, data, size);
  // Goes straight to the target, so it is not counted. The half rounds down: 5 bytes write 2, and
  // 1 byte writes none.
  target().write_file(fd, data, size / 2);
  errno = error_;
  return false;
}

std::int64_t FailingHost::seek_file(int fd, std::int64_t offset, int whence) {
  return fails("seek_file", std::to_string(fd)) ? -1 : target().seek_file(fd, offset, whence);
}

bool FailingHost::truncate_file(int fd, std::uint64_t size) {
  return !fails("truncate_file", std::to_string(fd)) && target().truncate_file(fd, size);
}

bool FailingHost::file_info(int fd, FileInfo* info) {
  return !fails("file_info", std::to_string(fd)) && target().file_info(fd, info);
}

bool FailingHost::set_mode(int fd, unsigned mode) {
  return !fails("set_mode", std::to_string(fd)) && target().set_mode(fd, mode);
}

bool FailingHost::set_owner(int fd, const FileInfo& info) {
  return !fails("set_owner", std::to_string(fd)) && target().set_owner(fd, info);
}

bool FailingHost::set_folder_owner(const std::string& path, const FileInfo& info) {
  return !fails("set_folder_owner", path) && target().set_folder_owner(path, info);
}

ReserveResult FailingHost::reserve_space(int fd, std::uint64_t size) {
  return fails("reserve_space", std::to_string(fd)) ? ReserveResult::kFailed
                                                    : target().reserve_space(fd, size);
}

CopyResult FailingHost::copy_data(int from, int to) {
  return fails("copy_data", std::to_string(from) + " -> " + std::to_string(to))
             ? CopyResult::kFailed
             : target().copy_data(from, to);
}

bool FailingHost::sync_file(int fd) {
  return !fails("sync_file", std::to_string(fd)) && target().sync_file(fd);
}

bool FailingHost::close_file(int fd) {
  // Both lists forget the descriptor whether or not the close fails, as its number may be given to
  // another file afterwards.
  auto written = std::find(written_fds_.begin(), written_fds_.end(), fd);
  bool was_written = written != written_fds_.end();
  if (was_written) written_fds_.erase(written);
  scratch_fds_.erase(std::remove(scratch_fds_.begin(), scratch_fds_.end(), fd), scratch_fds_.end());
  if (!fails("close_file", std::to_string(fd))) return target().close_file(fd);
  // fails() has just counted this close, so calls_ is its own number; closes that fail later for
  // good do not set the flag.
  if (was_written && calls_ == fail_at_) failed_written_close_ = true;
  target().close_file(fd);
  // The real close may have changed errno, so the chosen error is put back.
  errno = error_;
  return false;
}

bool FailingHost::make_dir(const std::string& path) {
  return !fails("make_dir", path) && target().make_dir(path);
}

bool FailingHost::remove_file(const std::string& path) {
  return !fails("remove_file", path) && target().remove_file(path);
}

bool FailingHost::remove_dir(const std::string& path) {
  return !fails("remove_dir", path) && target().remove_dir(path);
}

// A failed rename leaves both names as they were.
bool FailingHost::rename_replace(const std::string& from, const std::string& to) {
  return !fails("rename_replace", from + " -> " + to) && target().rename_replace(from, to);
}

LockTry FailingHost::try_lock(const std::string& path, LockKind kind, LockHandle* handle) {
  return fails("try_lock", path) ? LockTry::kFailed : target().try_lock(path, kind, handle);
}

}  // namespace dos
