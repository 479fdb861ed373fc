#include "dos/file_change.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "dos/dos_error.h"
#include "dos/file_lock.h"
#include "dos/machine.h"

// Implementation details: the way (rename or copy in place) is chosen when
// the temporary file is made, since only then does the layer know whether the
// new file can be given the old one's owner. The copy in place moves the
// content a block at a time through a buffer taken before anything is
// reserved or written, so that a run out of memory fails before the file is
// touched.

namespace dos {
namespace {

constexpr std::size_t kCopyBlockSize = std::size_t{64} * 1024;
constexpr unsigned kSetIdBits = 06000;

// The name part of host path `path`.
std::string base_name(Host& host, const std::string& path) {
  std::string::size_type at = path.size();
  while (at > 0 && !host.paths().is_separator(path[at - 1])) --at;
  return path.substr(at);
}

bool fail_with(int error) {
  errno = error;
  return false;
}

// Copies the first `size` bytes of `from` over the first ones of `to`,
// through `block`.
bool copy_bytes(Host& host, int from, int to, std::uint64_t size, unsigned char* block) {
  if (host.seek_file(from, 0, SEEK_SET) != 0 || host.seek_file(to, 0, SEEK_SET) != 0) return false;
  for (std::uint64_t left = size; left > 0;) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kCopyBlockSize));
    long got = host.read_file(from, block, want);
    if (got <= 0) return fail_with(got == 0 ? EIO : errno);
    if (!host.write_file(to, block, static_cast<std::size_t>(got))) return false;
    left -= static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

FileChange::~FileChange() { abandon(); }

bool FileChange::begin(Host& host, const WriteTarget& target, bool synced,
                       const std::string& shown_name) {
  abandon();
  host_ = &host;
  target_ = target;
  synced_ = synced;
  shown_name_ = shown_name;
  way_ = Way::kRename;
  reader_limit_ = 07777;
  // Only a plain file has a content to replace.
  if (target.exists && !target.info.is_regular) return fail_with(EINVAL);
  // The rename would replace a file that the user may not write.
  if (target.exists && !host.can_write(target.path)) return false;
  if (!lock_host_file(target.path)) return fail_with(last_error());
  locked_ = true;
  if (!make_temporary()) {
    int error = errno;
    release();
    return fail_with(error);
  }
  return true;
}

bool FileChange::make_temporary() {
  // The temporary name starts with the target's, so that a leftover after a
  // power cut is easy to place.
  std::string folder = host_->paths().parent_of(target_.path);
  int fd = host_->create_temp_file(folder, base_name(*host_, target_.path) + ".new-", &temp_path_,
                                   &temp_ticket_);
  if (fd == -1) {
    temp_path_.clear();
    // A folder that takes no new file: the content waits in a scratch file
    // and is then copied into the file itself. A change that promised the
    // disk (a configuration rewritten whole) is not made that way: its file
    // stays as it was.
    if (!target_.exists || synced_ || !is_permission_error(errno)) return false;
    fd = host_->create_scratch_file();
    if (fd == -1) return false;
    way_ = Way::kCopyInPlace;
    fd_ = fd;
    return true;
  }
  fd_ = fd;
  // A file whose owner cannot be given to a new one, or whose other names
  // must see the new content too, gets the content copied into it.
  if (target_.exists && (!host_->set_owner(fd, target_.info) || target_.info.links > 1))
    way_ = Way::kCopyInPlace;
  return true;
}

bool FileChange::commit() {
  if (!active()) return fail_with(EBADF);
  bool ok = way_ == Way::kRename ? carry_attributes() && put_in_place() : copy_in_place();
  int error = errno;
  release();
  errno = error;
  return ok;
}

bool FileChange::carry_attributes() {
  // A replaced file keeps its permissions; a new one (or one in place of a
  // link that leads nowhere) gets those of any file made now, not the
  // owner-only ones of a temporary file. Neither takes a set-ID bit from
  // what it replaces: the new content is not the program that was trusted
  // with it.
  unsigned mode = target_.exists ? target_.info.mode : host_->new_file_mode();
  return host_->set_mode(fd_, mode & ~kSetIdBits & reader_limit_);
}

bool FileChange::put_in_place() {
  // The new content must be on the disk before it takes the old file's
  // name, or a crash could leave an empty file under that name.
  if (synced_ && !host_->sync_file(fd_)) return false;
  int fd = fd_;
  fd_ = -1;
  if (!host_->close_file(fd)) return false;
  if (!host_->rename_replace(temp_path_, target_.path)) return false;
  host_->forget_at_exit(temp_ticket_);
  temp_ticket_ = -1;
  temp_path_.clear();
  return true;
}

bool FileChange::copy_in_place() {
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kCopyBlockSize]);
  if (!block) return fail_with(ENOMEM);
  FileInfo content;
  if (!host_->file_info(fd_, &content)) return false;
  int target = host_->open_file(target_.path, OpenFlags::kReadWrite);
  if (target == -1) return false;
  FileInfo old;
  int backup = -1;
  bool ok = host_->file_info(target, &old);
  if (ok && (old.device != target_.info.device || old.inode != target_.info.inode)) {
    // Another program put a new file in its place since the lock was taken.
    ok = fail_with(EBUSY);
  }
  if (ok) {
    ReserveResult room = host_->reserve_space(target, content.size);
    if (room == ReserveResult::kFailed) {
      // Room taken part-way lies beyond the file's end, and goes again.
      int error = errno;
      host_->truncate_file(target, old.size);
      ok = fail_with(error);
    } else if (room == ReserveResult::kNotOffered && old.allocated < content.size) {
      report_reason(shown_name_ +
                    " must be written in place, and its file system cannot reserve the room "
                    "first; it is left as it was");
      ok = fail_with(ENOSPC);
    }
  }
  // The old bytes are kept aside first, so that a copy that breaks off can
  // be undone.
  if (ok) {
    backup = host_->create_scratch_file();
    ok = backup != -1 && copy_bytes(*host_, target, backup, old.size, block.get());
  }
  unsigned mode = old.mode & ~kSetIdBits & reader_limit_;
  if (ok && mode != old.mode) ok = host_->set_mode(target, mode);
  if (!ok) {
    int error = errno;
    if (backup != -1) host_->close_file(backup);
    host_->close_file(target);
    return fail_with(error);
  }

  // From here on the old bytes are being overwritten: the temporary file is
  // the whole new content, and is kept if the run ends now.
  if (!temp_path_.empty()) {
    host_->keep_at_exit(temp_ticket_, current_machine().program_name + ": " + shown_name_ +
                                          " was only partly written in place; its whole new "
                                          "content is in " +
                                          temp_path_ + "\n");
  }
  ok = copy_bytes(*host_, fd_, target, content.size, block.get()) &&
       host_->truncate_file(target, content.size) && (!synced_ || host_->sync_file(target));
  int error = errno;
  if (!host_->close_file(target) && ok) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    // Put the old bytes back, at the old length.
    int again = host_->open_file(target_.path, OpenFlags::kReadWrite);
    bool restored = again != -1 && copy_bytes(*host_, backup, again, old.size, block.get()) &&
                    host_->truncate_file(again, old.size);
    if (again != -1 && !host_->close_file(again)) restored = false;
    if (!restored && !temp_path_.empty()) {
      report_reason(shown_name_ + " was only partly written in place (" + error_text(error) +
                    "); its whole new content is in " + temp_path_);
      host_->forget_at_exit(temp_ticket_);
      temp_ticket_ = -1;
      temp_path_.clear();
    }
  }
  host_->close_file(backup);
  return ok || fail_with(error);
}

void FileChange::release() {
  if (fd_ != -1) host_->close_file(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) host_->remove_file(temp_path_);
  temp_path_.clear();
  if (temp_ticket_ != -1) host_->forget_at_exit(temp_ticket_);
  temp_ticket_ = -1;
  if (locked_) unlock_host_file(target_.path);
  locked_ = false;
}

void FileChange::abandon() {
  if (host_ != nullptr) release();
}

}  // namespace dos
