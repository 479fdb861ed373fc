#include "dos/file_change.h"

#include <cerrno>
#include <utility>

#include "dos/copy_in_place.h"
#include "dos/dos_error.h"
#include "dos/dos_name.h"
#include "dos/machine.h"
#include "dos/new_entry_owner.h"
#include "dos/write_target.h"

// Implementation details: the way (rename or copy in place) is chosen when
// the temporary file is made, since only then does the layer know whether
// the new file can be given the old one's owner. The stream of the content
// writes through the change's descriptor and never closes it: the change
// needs it after the last write, to carry the attributes and to copy it in
// place.

namespace dos {
namespace {

constexpr unsigned kSetIdBits = 06000;

// The name part of host path `path`.
std::string base_name(const HostPaths& paths, const std::string& path) {
  std::string::size_type at = path.size();
  while (at > 0 && !paths.is_separator(path[at - 1])) --at;
  return path.substr(at);
}

}  // namespace

bool FileChange::lock(std::string_view dos_path, std::string_view host_name) {
  rollback();
  host_ = &current_machine().host();
  shown_name_ = std::string(dos_path);
  WriteTarget target;
  if (!find_write_target(dos_path, PathUse::kExistingOrNew, &target)) return false;
  if (!target.exists && !host_name.empty()) {
    HostPaths paths = host_->paths();
    std::string path = paths.join(paths.parent_of(target.path), std::string(host_name));
    // Only a name DOS sees as the one asked for, and one no entry has.
    FileInfo info;
    std::string dos;
    if (!dos_name(host_name, &dos) || dos != base_name(paths, target.path)) {
      set_last_error(EINVAL);
      return false;
    }
    bool taken = host_->link_info(path, &info);
    if (taken || errno != ENOENT) {
      set_last_error(taken ? EEXIST : errno);
      return false;
    }
    target.path = path;
  }
  return lock_target(std::move(target));
}

bool FileChange::lock(std::string_view dos_path, const HostPath& found) {
  rollback();
  host_ = &current_machine().host();
  shown_name_ = std::string(dos_path);
  WriteTarget target;
  if (!find_write_target(dos_path, found, &target)) return false;
  return lock_target(std::move(target));
}

bool FileChange::lock_target(WriteTarget target) {
  // A device or a FIFO has no content to keep, and nothing to lock: its
  // open alone says whether it may be written.
  if (target.exists && !target.info.is_regular) {
    way_ = Way::kDirect;
    direct_path_ = target.path;
    return true;
  }
  // The rename would replace a file that the user may not write.
  if (target.exists && !host_->can_write(target.path)) {
    set_last_error(errno);
    return false;
  }
  if (!(cover_ != nullptr ? lock_.take_under(*cover_, target) : lock_.take(target))) return false;
  // With the lock held, no run is writing the file: a temporary file of it
  // is a killed run's. Under a folder's lock the folder's holder clears
  // them, all at once.
  if (!lock_.covered()) current_machine().leftover_temporaries().clear(*host_, lock_.target().path);
  return true;
}

DosFile* FileChange::write_anew(DataMode data) { return start_content(data, false); }

DosFile* FileChange::rewrite(DataMode data) { return start_content(data, true); }

DosFile* FileChange::start_content(DataMode data, bool synced) {
  synced_ = synced;
  reader_limit_ = 07777;
  bool made = false;
  std::string reason;
  if (way_ == Way::kDirect) {
    // Only a plain file has a content to rewrite.
    if (synced) {
      set_last_error(EINVAL);
      return nullptr;
    }
    fd_ = host_->open_file(direct_path_, OpenFlags::kWriteTruncate);
    made = fd_ != -1;
  } else if (lock_.held()) {
    made = make_temporary(&reason);
  } else {
    errno = EBADF;
  }
  if (!made) {
    int error = errno;
    release();
    set_last_error(error, reason);
    return nullptr;
  }
  if (!content_.open_descriptor(*host_, fd_, data)) {
    rollback();
    set_last_error(ENOMEM);
    return nullptr;
  }
  return &content_;
}

bool FileChange::make_temporary(std::string* reason) {
  const WriteTarget& target = lock_.target();
  HostPaths paths = host_->paths();
  if (make_unnamed(paths.parent_of(target.path))) return true;
  // The temporary name starts with the target's, so that a leftover after a
  // power cut is easy to place.
  fd_ =
      host_->create_temp_file(paths.parent_of(target.path), base_name(paths, target.path) + ".new-",
                              &temp_path_, &temp_ticket_);
  if (fd_ == -1) {
    temp_path_.clear();
    // A folder that takes no new file: the content waits in a scratch file
    // and is then copied into the file itself. A change that promised the
    // disk (a configuration rewritten whole) is not made that way: its file
    // stays as it was.
    if (!target.exists || synced_ || !is_permission_error(errno)) return false;
    fd_ = host_->create_scratch_file();
    way_ = Way::kCopyInPlace;
    if (fd_ != -1) return true;
    *reason = shown_name_ + " must be written in place, since its folder takes no new file, " +
              "and the scratch file for its new content could not be made (" + error_text(errno) +
              "); it is left as it was";
    return false;
  }
  if (!target.exists) {
    // A new file that cannot be given away (a share that maps root to
    // another user) is still whole as the host made it.
    FileInfo owner;
    if (owner_for_new_entry(*host_, temp_path_, &owner)) host_->set_owner(fd_, owner);
    way_ = Way::kRename;
    return true;
  }
  // A file whose owner cannot be given to a new one, or whose other names
  // must see the new content too, gets the content copied into it.
  way_ = !host_->set_owner(fd_, target.info) || target.info.links > 1 ? Way::kCopyInPlace
                                                                      : Way::kRename;
  return true;
}

bool FileChange::make_unnamed(const std::string& dir) {
  const WriteTarget& target = lock_.target();
  fd_ = host_->create_unnamed_file(dir);
  // Whatever kept the host from making it, the named temporary file is
  // tried next, and its failure is the one the change reports.
  if (fd_ == -1) return false;
  bool renamed = true;
  if (!target.exists) {
    FileInfo owner;
    if (owner_for_new_file(*host_, fd_, dir, &owner)) host_->set_owner(fd_, owner);
  } else {
    renamed = host_->set_owner(fd_, target.info) && target.info.links <= 1;
  }
  // A copy in place keeps the whole new content under a name, as the way
  // back if it breaks off: that takes the named temporary file.
  if (!renamed) {
    host_->close_file(fd_);
    fd_ = -1;
    return false;
  }
  unnamed_ = true;
  way_ = Way::kRename;
  return true;
}

bool FileChange::copy_from(DosFile& source) {
  unsigned mode = 0;
  if (!source.mode(&mode)) return false;
  // A copy is never readable by more users than its source.
  reader_limit_ &= mode | 0700u;
  return content_.copy_from(source);
}

bool FileChange::commit() {
  if (fd_ == -1) {
    set_last_error(EBADF);
    return false;
  }
  bool ok = content_.close() && put_in_place();
  int error = ok ? 0 : last_error() != 0 ? last_error() : errno;
  std::string reason = ok ? "" : last_reason();
  release();
  if (!ok) set_last_error(error, reason);
  return ok;
}

bool FileChange::put_in_place() {
  if (way_ == Way::kDirect) {
    int fd = fd_;
    fd_ = -1;
    if (host_->close_file(fd)) return true;
    set_last_error(errno);
    return false;
  }
  if (way_ == Way::kCopyInPlace) return copy_in_place();
  const WriteTarget& target = lock_.target();
  // A replaced file keeps its permissions; a new one (or one in place of a
  // link that leads nowhere) gets those of any file made now, not the
  // owner-only ones of a temporary file. Neither takes a set-ID bit from
  // what it replaces: the new content is not the program that was trusted
  // with it.
  unsigned mode = target.exists ? target.info.mode : host_->new_file_mode();
  bool ok = host_->set_mode(fd_, mode & ~kSetIdBits & reader_limit_) &&
            // The new content must be on the disk before it takes the old
            // file's name, or a crash could leave an empty file there.
            (!synced_ || host_->sync_file(fd_));
  int fd = fd_;
  fd_ = -1;
  if (unnamed_) {
    // The file takes its name through its descriptor, and is closed after.
    ok = ok && host_->name_unnamed_file(fd, target.path);
    int error = errno;
    if (!host_->close_file(fd) && ok) {
      ok = false;
      error = errno;
    }
    errno = error;
  } else {
    ok = host_->close_file(fd) && ok;
    ok = ok && host_->rename_replace(temp_path_, target.path);
  }
  if (!ok) {
    set_last_error(errno);
    return false;
  }
  host_->forget_at_exit(temp_ticket_);
  temp_ticket_ = -1;
  temp_path_.clear();
  return true;
}

bool FileChange::copy_in_place() {
  InPlaceCopy copy(*host_, lock_.target(), fd_, shown_name_);
  if (!copy.open() || !copy.reserve() || !copy.keep_old_aside() ||
      !copy.limit_mode(~kSetIdBits & reader_limit_)) {
    set_last_error(errno, copy.reason());
    return false;
  }
  // From here on the old bytes are being overwritten: the temporary file is
  // the whole new content, and is kept if the run ends now.
  if (!temp_path_.empty()) {
    host_->keep_at_exit(temp_ticket_, current_machine().program_name() + ": " + shown_name_ +
                                          " was only partly written in place; its whole new "
                                          "content is in " +
                                          temp_path_ + "\n");
  }
  if (copy.overwrite(synced_)) return true;
  int error = errno;
  std::string reason;
  if (!copy.put_back() && !temp_path_.empty()) {
    reason = shown_name_ + " was only partly written in place (" + error_text(error) +
             "); its whole new content is in " + temp_path_;
    host_->forget_at_exit(temp_ticket_);
    temp_ticket_ = -1;
    temp_path_.clear();
  }
  set_last_error(error, reason);
  return false;
}

void FileChange::release() {
  content_.discard();
  if (fd_ != -1) host_->close_file(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) host_->remove_file(temp_path_);
  temp_path_.clear();
  if (temp_ticket_ != -1) host_->forget_at_exit(temp_ticket_);
  temp_ticket_ = -1;
  unnamed_ = false;
  lock_.release();
  way_ = Way::kRename;
  direct_path_.clear();
}

void FileChange::rollback() {
  if (host_ != nullptr) release();
}

bool clear_change_leftovers(std::string_view dos_path) {
  FileChange change;
  return change.lock(dos_path);
}

}  // namespace dos
