/*
 * Wraps another host and makes one numbered call fail. Each method here first asks fails(), which
 * counts the call and decides; if it says no, the arguments go on to the inner host and its answer
 * comes back unchanged. The count runs over all these methods together, so a number found in one
 * run names the same call in the next only if the scenario makes its calls in the same order.
 */
#include "dos/failing_host.h"

#include <cerrno>
#include <string>

// Implementation details: a failed call does nothing and answers as the
// call fails on a real host, with two exceptions that real hosts have too. A
// failed write writes the first half of its bytes before it fails, as a
// disk that fills up halfway through a write does, so that a caller who
// leaves a half-written line behind is caught. A failed close still closes
// the descriptor: POSIX releases it whatever close() reports.

namespace dos {

// The inner host is held by reference and must outlive this object.
FailingHost::FailingHost(Host& inner, long fail_at, int error)
    : inner_(inner), fail_at_(fail_at), error_(error) {}

bool FailingHost::fails(const char* call, const std::string& what) {
  // Counts before comparing, so the first call is number 1 and a fail_at of 0 never matches. The
  // count goes on after the failure, so exactly one call fails and later ones, such as the
  // caller's cleaning up, reach the inner host.
  if (++calls_ != fail_at_) return false;
  failed_call_ = std::string(call) + "(" + what + ")";
  // Set after the text is built, because the allocations for it could change errno.
  errno = error_;
  return true;
}

bool FailingHost::stat_path(const std::string& path, FileInfo* info) {
  // fails() must stand first: the short circuit then keeps the inner host from being called, and
  // info stays as the caller left it.
  return !fails("stat_path", path) && inner_.stat_path(path, info);
}

bool FailingHost::link_info(const std::string& path, FileInfo* info) {
  return !fails("link_info", path) && inner_.link_info(path, info);
}

bool FailingHost::list_dir(const std::string& dir, std::vector<std::string>* names) {
  return !fails("list_dir", dir) && inner_.list_dir(dir, names);
}

std::string FailingHost::current_dir() {
  // An empty string is the failure answer of the calls that return a path.
  return fails("current_dir", "") ? "" : inner_.current_dir();
}

std::string FailingHost::real_path(const std::string& path) {
  return fails("real_path", path) ? "" : inner_.real_path(path);
}

int FailingHost::open_file(const std::string& path, OpenFlags flags) {
  // A failed open never reaches the inner host, so no file is created and there is no descriptor
  // to close.
  return fails("open_file", path) ? -1 : inner_.open_file(path, flags);
}

bool FailingHost::can_write(const std::string& path) {
  return !fails("can_write", path) && inner_.can_write(path);
}

int FailingHost::create_temp_file(const std::string& dir, const std::string& stem,
                                  std::string* path) {
  // The record names the folder, as the file has no name until the inner host has made it.
  return fails("create_temp_file", dir) ? -1 : inner_.create_temp_file(dir, stem, path);
}

int FailingHost::create_scratch_file() {
  return fails("create_scratch_file", "") ? -1 : inner_.create_scratch_file();
}

long FailingHost::read_file(int fd, void* data, std::size_t size) {
  return fails("read_file", std::to_string(fd)) ? -1 : inner_.read_file(fd, data, size);
}

bool FailingHost::write_file(int fd, const void* data, std::size_t size) {
  if (!fails("write_file", std::to_string(fd))) return inner_.write_file(fd, data, size);
  // Rounds down: of 7 bytes 3 are written, and of 1 byte none. The result is ignored, since the
  // call fails whatever happens here.
  inner_.write_file(fd, data, size / 2);
  // The half write may have changed errno, so the chosen error is put back before returning.
  errno = error_;
  return false;
}

std::int64_t FailingHost::seek_file(int fd, std::int64_t offset, int whence) {
  return fails("seek_file", std::to_string(fd)) ? -1 : inner_.seek_file(fd, offset, whence);
}

bool FailingHost::truncate_file(int fd, std::uint64_t size) {
  return !fails("truncate_file", std::to_string(fd)) && inner_.truncate_file(fd, size);
}

bool FailingHost::file_info(int fd, FileInfo* info) {
  return !fails("file_info", std::to_string(fd)) && inner_.file_info(fd, info);
}

bool FailingHost::set_mode(int fd, unsigned mode) {
  return !fails("set_mode", std::to_string(fd)) && inner_.set_mode(fd, mode);
}

bool FailingHost::set_owner(int fd, const FileInfo& info) {
  return !fails("set_owner", std::to_string(fd)) && inner_.set_owner(fd, info);
}

ReserveResult FailingHost::reserve_space(int fd, std::uint64_t size) {
  // Reports kFailed, the outcome for a real error, so the caller sees a failed call and the inner
  // host reserves nothing.
  return fails("reserve_space", std::to_string(fd)) ? ReserveResult::kFailed
                                                    : inner_.reserve_space(fd, size);
}

CopyResult FailingHost::copy_data(int from, int to) {
  // Nothing is copied in this case, unlike a failed write_file, and both descriptors stay open and
  // unmoved.
  return fails("copy_data", std::to_string(from) + " -> " + std::to_string(to))
             ? CopyResult::kFailed
             : inner_.copy_data(from, to);
}

bool FailingHost::sync_file(int fd) {
  return !fails("sync_file", std::to_string(fd)) && inner_.sync_file(fd);
}

bool FailingHost::close_file(int fd) {
  if (!fails("close_file", std::to_string(fd))) return inner_.close_file(fd);
  // Closing here keeps a test that fails many calls in turn from leaking descriptors. The caller
  // must not close fd again after the failure, as the number may already belong to another file.
  inner_.close_file(fd);
  errno = error_;
  return false;
}

bool FailingHost::make_dir(const std::string& path) {
  return !fails("make_dir", path) && inner_.make_dir(path);
}

bool FailingHost::remove_file(const std::string& path) {
  // On failure the file is still there, so a scenario can check what its caller does about a file
  // it could not remove.
  return !fails("remove_file", path) && inner_.remove_file(path);
}

bool FailingHost::remove_dir(const std::string& path) {
  return !fails("remove_dir", path) && inner_.remove_dir(path);
}

bool FailingHost::rename_replace(const std::string& from, const std::string& to) {
  // Both names go into the record. On failure neither file is touched: the source remains and the
  // target keeps its old content.
  return !fails("rename_replace", from + " -> " + to) && inner_.rename_replace(from, to);
}

LockTry FailingHost::try_lock(const std::string& path, LockKind kind, LockHandle* handle) {
  // On failure no lock is taken and the handle is not filled in, so there is nothing to give back
  // with unlock.
  return fails("try_lock", path) ? LockTry::kFailed : inner_.try_lock(path, kind, handle);
}

}  // namespace dos
