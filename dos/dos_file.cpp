#include "dos/dos_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/file_lock.h"
#include "dos/machine.h"

// Implementation details: one buffer serves both directions. While reading,
// pos_ and len_ mark the unread part; while writing, len_ bytes wait to be
// written. Changing direction gives the host file the position the program
// sees (the C runtime demands a seek there; we do it ourselves), so an update
// stream may read its last character and then append. Large binary reads and
// writes bypass the buffer, which keeps copies of big files fast. Reading
// text, the buffer's end of text (its first Ctrl-Z) is found once per fill.
// read_char alone knows the text rules (CR LF, the Ctrl-Z); read_line copies
// the plain characters between them a run at a time and leaves every CR, LF
// and end to read_char.

namespace dos {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// Binary writes from this size on go straight to the file, after what is
// buffered: copying them through the buffer would gain nothing.
constexpr std::size_t kDirectWriteSize = 4 * 1024;
constexpr unsigned char kCtrlZ = 0x1A;
// A copy between two files moves this much at a time, through one block
// that lasts the whole run: the programs have one thread, and taking a
// mebibyte afresh for every copy costs more than many small copies do.
constexpr std::size_t kCopyBlockSize = std::size_t{1} << 20;

unsigned char* copy_block() {
  static unsigned char* block = new unsigned char[kCopyBlockSize];
  return block;
}

bool is_permission_error(int code) { return code == EACCES || code == EPERM || code == EROFS; }

}  // namespace

DosFile::DosFile() = default;

DosFile::~DosFile() {
  if (!is_open()) return;
  if (replace_) {
    discard();
  } else {
    close();
  }
}

void DosFile::reset() {
  fd_ = -1;
  text_ = readable_ = writable_ = replace_ = false;
  sync_ = copy_back_ = dropped_ctrl_z_ = false;
  temp_ticket_ = -1;
  locked_path_.clear();
  temp_path_.clear();
  target_path_.clear();
  forget_buffer();
  at_end_ = text_ended_ = false;
  error_ = 0;
}

void DosFile::forget_buffer() {
  state_ = State::kIdle;
  pos_ = len_ = text_len_ = 0;
}

void DosFile::record_error(int code) {
  if (error_ == 0) error_ = code;
  set_last_error(code);
}

bool DosFile::open(std::string_view dos_path, OpenMode mode, DataMode data) {
  if (is_open()) discard();
  reset();
  host_ = &current_machine().host();
  bool must_exist = mode == OpenMode::kRead || mode == OpenMode::kUpdate;
  HostPath target;
  if (!resolve_path(dos_path, must_exist ? PathUse::kExisting : PathUse::kExistingOrNew, &target))
    return false;
  if (target.read_only && mode != OpenMode::kRead) {
    set_last_error(EACCES);
    return false;
  }

  FileInfo info;
  bool have_info = target.exists && host_->stat_path(target.path, &info);
  if (have_info && info.is_dir) {
    set_last_error(EISDIR);
    return false;
  }

  bool writing = mode != OpenMode::kRead;
  if (writing) {
    // A file reached through a link is changed where it really lives:
    // putting the new content in place of the link would leave the file the
    // user set up unchanged and the link gone. Its lock is the real file's.
    if (target.exists) {
      std::string real = host_->real_path(target.path);
      if (!real.empty()) target.path = real;
    }
    // Only a plain file can be edited or replaced: a FIFO or a device has no
    // text to keep and may never end. Writing a new file over one (kWrite)
    // goes to it as it always did.
    if (have_info && !info.is_regular && mode != OpenMode::kWrite) {
      set_last_error(EINVAL);
      return false;
    }
    if (!lock_host_file(target.path)) return false;
    locked_path_ = target.path;
  }

  int fd = -1;
  bool beside =
      mode == OpenMode::kReplace || (mode == OpenMode::kWrite && (!have_info || info.is_regular));
  if (beside && mode == OpenMode::kWrite && have_info && !host_->can_write(target.path)) {
    // The rename would replace a file that the user may not write.
    set_last_error(errno);
    unlock();
    return false;
  }
  if (beside) {
    // The temporary name starts with the target's, so that a leftover after a
    // power cut is easy to place.
    std::string folder = host_->parent_of(target.path);
    std::string base = target.path.substr(target.path.find_last_of("/\\") + 1);
    fd = host_->create_temp_file(folder, base + ".new-", &temp_path_);
    if (fd == -1) {
      int error = errno;
      temp_path_.clear();
      if (mode == OpenMode::kWrite && is_permission_error(error)) {
        // A folder that takes no new file: the file is written in place.
        beside = false;
      } else {
        set_last_error(error);
        unlock();
        return false;
      }
    }
  }
  if (beside) {
    temp_ticket_ = host_->remove_at_exit(temp_path_);
    // A replaced file keeps its owner, group and permissions; a new one (or
    // one in place of a link that leads nowhere) gets the permissions of any
    // file made now, not the owner-only ones of a temporary file. Where the
    // owner cannot be carried over, or the file has other names that must
    // see the new content too, the content is copied into the file itself.
    bool same_owner = !have_info || host_->set_owner(fd, info);
    host_->set_mode(fd, have_info ? info.mode : host_->new_file_mode());
    copy_back_ = have_info && (!same_owner || info.links > 1);
    target_path_ = target.path;
    replace_ = true;
    sync_ = mode == OpenMode::kReplace;
  } else {
    OpenFlags flags = OpenFlags::kRead;
    switch (mode) {
      case OpenMode::kRead:
        flags = OpenFlags::kRead;
        break;
      case OpenMode::kWrite:
        flags = OpenFlags::kWriteTruncate;
        break;
      case OpenMode::kUpdate:
        flags = OpenFlags::kReadWrite;
        break;
      case OpenMode::kReplace:
        break;
    }
    fd = host_->open_file(target.path, flags);
    if (fd == -1) {
      set_last_error(errno);
      unlock();
      return false;
    }
  }

  fd_ = fd;
  text_ = data == DataMode::kText;
  readable_ = mode != OpenMode::kWrite && mode != OpenMode::kReplace;
  writable_ = mode != OpenMode::kRead;

  if (mode == OpenMode::kUpdate && text_ && !drop_final_ctrl_z()) {
    // A file whose end cannot be looked at is not opened: what is appended
    // could land behind a Ctrl-Z, where no DOS program would read it.
    int error = errno;
    host_->close_file(fd_);
    fd_ = -1;
    unlock();
    set_last_error(error);
    return false;
  }
  return true;
}

bool DosFile::drop_final_ctrl_z() {
  // The DOS runtime drops a Ctrl-Z that ends a file opened for update in
  // text mode, so that what is appended is not hidden behind it. The cut
  // comes last, so that a file that is not opened stays whole.
  FileInfo opened;
  if (!host_->file_info(fd_, &opened)) return false;
  if (opened.size == 0) return true;
  unsigned char last = 0;
  if (host_->seek_file(fd_, -1, SEEK_END) < 0 || host_->read_file(fd_, &last, 1) != 1 ||
      host_->seek_file(fd_, 0, SEEK_SET) != 0)
    return false;
  if (last != kCtrlZ) return true;
  if (!host_->truncate_file(fd_, opened.size - 1)) return false;
  dropped_ctrl_z_ = true;
  return true;
}

bool DosFile::size(std::uint64_t* bytes) const {
  FileInfo info;
  if (!is_open() || !host_->file_info(fd_, &info)) return false;
  *bytes = info.size;
  return true;
}

bool DosFile::is_regular_file() const {
  if (!is_open()) return false;
  FileInfo info;
  if (!host_->file_info(fd_, &info)) {
    set_last_error(errno);
    return false;
  }
  return info.is_regular;
}

bool DosFile::is_same_file_as(std::string_view dos_path) const {
  if (!is_open()) return false;
  HostPath other;
  if (!resolve_path(dos_path, PathUse::kExisting, &other)) return false;
  FileInfo open_info;
  FileInfo other_info;
  if (!host_->file_info(fd_, &open_info) || !host_->stat_path(other.path, &other_info))
    return false;
  return open_info.device == other_info.device && open_info.inode == other_info.inode;
}

bool DosFile::copy_from(DosFile& source) {
  if (state_ != State::kWriting && !start_writing()) return false;
  if (!flush()) return false;
  if (!text_ && !source.text_ && source.state_ == State::kIdle) {
    CopyResult result = host_->copy_data(source.fd_, fd_);
    if (result == CopyResult::kDone) {
      source.at_end_ = true;
      host_->seek_file(fd_, 0, SEEK_END);
      return true;
    }
    if (result == CopyResult::kFailed) {
      record_error(errno);
      return false;
    }
  }
  unsigned char* block = copy_block();
  for (;;) {
    std::size_t got = source.read(block, kCopyBlockSize);
    if (got > 0 && !write(block, got)) return false;
    if (got < kCopyBlockSize) break;
  }
  if (source.error() != 0) {
    record_error(source.error());
    return false;
  }
  return true;
}

bool DosFile::flush() {
  if (state_ != State::kWriting || len_ == 0) return error_ == 0;
  std::size_t pending = len_;
  len_ = 0;
  if (error_ != 0) return false;
  if (!host_->write_file(fd_, buffer_.get(), pending)) {
    record_error(errno);
    return false;
  }
  return true;
}

bool DosFile::start_reading() {
  if (!is_open() || !readable_) {
    record_error(EBADF);
    return false;
  }
  if (state_ == State::kWriting) {
    flush();
    forget_buffer();
  }
  take_buffer();
  state_ = State::kReading;
  return true;
}

void DosFile::take_buffer() {
  // Taken at the first read or write, not at the open: a probe, or a copy
  // whose big blocks pass the buffer, never needs it.
  if (!buffer_) buffer_.reset(new unsigned char[kBufferSize]);
}

bool DosFile::start_writing() {
  if (!is_open() || !writable_) {
    record_error(EBADF);
    return false;
  }
  if (state_ == State::kReading) {
    std::size_t unread = len_ - pos_;
    if (unread > 0 && host_->seek_file(fd_, -static_cast<std::int64_t>(unread), SEEK_CUR) < 0) {
      record_error(errno);
    }
    forget_buffer();
  }
  take_buffer();
  state_ = State::kWriting;
  return error_ == 0;
}

bool DosFile::fill() {
  if (at_end_) return false;
  long got = host_->read_file(fd_, buffer_.get(), kBufferSize);
  pos_ = 0;
  len_ = 0;
  text_len_ = 0;
  if (got < 0) {
    record_error(errno);
    at_end_ = true;
    return false;
  }
  if (got == 0) {
    at_end_ = true;
    return false;
  }
  len_ = static_cast<std::size_t>(got);
  text_len_ = len_;
  if (text_) {
    if (const void* ctrl_z = std::memchr(buffer_.get(), kCtrlZ, len_)) {
      text_len_ =
          static_cast<std::size_t>(static_cast<const unsigned char*>(ctrl_z) - buffer_.get());
    }
  }
  return true;
}

int DosFile::read_char() {
  if (state_ != State::kReading && !start_reading()) return kEnd;
  if (text_ended_) return kEnd;
  if (pos_ == len_ && !fill()) return kEnd;
  int c = buffer_[pos_++];
  if (!text_) return c;
  if (c == kCtrlZ) {
    // Stay in front of the Ctrl-Z: the text ends here until a seek.
    --pos_;
    text_ended_ = true;
    return kEnd;
  }
  if (c == '\r') {
    if (pos_ == len_ && !fill()) return '\r';
    if (buffer_[pos_] == '\n') {
      ++pos_;
      return '\n';
    }
  }
  return c;
}

std::size_t DosFile::plain_run(std::size_t limit) const {
  if (state_ != State::kReading || pos_ >= text_len_) return 0;
  const unsigned char* run = buffer_.get() + pos_;
  std::size_t count = std::min(text_len_ - pos_, limit);
  if (const void* lf = std::memchr(run, '\n', count))
    count = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - run);
  if (const void* cr = std::memchr(run, '\r', count))
    count = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - run);
  return count;
}

char* DosFile::read_line(char* buffer, int size, std::size_t* length) {
  *length = 0;
  if (size <= 0) return nullptr;
  int error_before = error_;
  std::size_t count = 0;
  std::size_t limit = static_cast<std::size_t>(size) - 1;
  while (count < limit) {
    if (std::size_t run = plain_run(limit - count)) {
      std::memcpy(buffer + count, buffer_.get() + pos_, run);
      pos_ += run;
      count += run;
      continue;
    }
    int c = read_char();
    if (c == kEnd) break;
    buffer[count++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[count] = '\0';
  if (count == 0 || error_ != error_before) return nullptr;
  *length = count;
  return buffer;
}

std::size_t DosFile::read(void* data, std::size_t size) {
  if (text_) {
    record_error(EINVAL);
    return 0;
  }
  if (state_ != State::kReading && !start_reading()) return 0;
  unsigned char* out = static_cast<unsigned char*>(data);
  std::size_t count = 0;
  while (count < size) {
    if (pos_ < len_) {
      std::size_t take = std::min(len_ - pos_, size - count);
      std::memcpy(out + count, buffer_.get() + pos_, take);
      pos_ += take;
      count += take;
      continue;
    }
    if (at_end_) break;
    if (size - count >= kBufferSize) {
      long got = host_->read_file(fd_, out + count, size - count);
      if (got < 0) record_error(errno);
      if (got <= 0) {
        at_end_ = true;
        break;
      }
      count += static_cast<std::size_t>(got);
      continue;
    }
    if (!fill()) break;
  }
  return count;
}

bool DosFile::write(const void* data, std::size_t size) {
  if (state_ != State::kWriting && !start_writing()) return false;
  if (error_ != 0) return false;
  const unsigned char* in = static_cast<const unsigned char*>(data);
  if (!text_ && size >= kDirectWriteSize) {
    if (!flush()) return false;
    if (!host_->write_file(fd_, in, size)) {
      record_error(errno);
      return false;
    }
    return true;
  }
  if (!text_) {
    while (size > 0) {
      if (len_ == kBufferSize && !flush()) return false;
      std::size_t take = std::min(kBufferSize - len_, size);
      std::memcpy(buffer_.get() + len_, in, take);
      len_ += take;
      in += take;
      size -= take;
    }
    return error_ == 0;
  }
  for (std::size_t i = 0; i < size; ++i) {
    // Room for a CR LF pair keeps the translation simple.
    if (len_ + 2 > kBufferSize && !flush()) return false;
    unsigned char c = in[i];
    if (c == '\n') buffer_[len_++] = '\r';
    buffer_[len_++] = c;
  }
  return error_ == 0;
}

bool DosFile::reposition(std::int64_t offset, int whence) {
  if (!is_open()) return false;
  flush();
  forget_buffer();
  // A Ctrl-Z ends the text only until the next seek.
  at_end_ = text_ended_ = false;
  if (host_->seek_file(fd_, offset, whence) < 0) {
    record_error(errno);
    return false;
  }
  return error_ == 0;
}

bool DosFile::seek(std::uint64_t offset) {
  return reposition(static_cast<std::int64_t>(offset), SEEK_SET);
}

bool DosFile::seek_end() { return reposition(0, SEEK_END); }

bool DosFile::seek_before_end() {
  if (!is_open()) return false;
  flush();
  FileInfo info;
  if (!host_->file_info(fd_, &info)) {
    record_error(errno);
    return false;
  }
  if (info.size == 0) {
    // Not a stream error: the caller asked for a place the file does not have.
    set_last_error(EINVAL);
    return false;
  }
  return reposition(-1, SEEK_END);
}

bool DosFile::close() {
  if (!is_open()) {
    set_last_error(EBADF);
    return false;
  }
  flush();
  int fd = fd_;
  fd_ = -1;
  if (replace_) {
    // The new content must be on the disk before it takes the old file's
    // name, or a crash could leave an empty file under that name.
    if (error_ == 0 && sync_ && !host_->sync_file(fd)) record_error(errno);
    if (error_ == 0 && copy_back_ && !copy_into_target(fd)) record_error(errno);
    if (!host_->close_file(fd)) record_error(errno);
    if (error_ == 0 && !copy_back_ && !host_->rename_replace(temp_path_, target_path_))
      record_error(errno);
    if (error_ != 0 || copy_back_) host_->remove_file(temp_path_);
    host_->forget_at_exit(temp_ticket_);
  } else if (!host_->close_file(fd)) {
    record_error(errno);
  }
  buffer_.reset();
  forget_buffer();
  unlock();
  bool ok = error_ == 0;
  if (!ok) set_last_error(error_);
  return ok;
}

bool DosFile::copy_into_target(int temp_fd) {
  // The new content is whole in the temporary file before the file itself is
  // touched, and the room for it is taken first, so a full disk leaves the
  // old content as it was. A crash while the bytes go in can leave the file
  // part old, part new; the temporary file beside it then holds the new text.
  FileInfo temp;
  if (!host_->file_info(temp_fd, &temp) || host_->seek_file(temp_fd, 0, SEEK_SET) < 0) return false;
  int target = host_->open_file(target_path_, OpenFlags::kReadWrite);
  if (target == -1) return false;
  bool ok = host_->reserve_space(target, temp.size);
  unsigned char* block = copy_block();
  for (std::uint64_t left = temp.size; ok && left > 0;) {
    long got = host_->read_file(temp_fd, block, kCopyBlockSize);
    if (got <= 0) {
      if (got == 0) errno = EIO;
      ok = false;
      break;
    }
    ok = host_->write_file(target, block, static_cast<std::size_t>(got));
    left -= static_cast<std::uint64_t>(got);
  }
  if (ok) ok = host_->truncate_file(target, temp.size);
  if (ok && sync_) ok = host_->sync_file(target);
  int error = errno;
  if (!host_->close_file(target) && ok) {
    error = errno;
    ok = false;
  }
  errno = error;
  return ok;
}

void DosFile::discard() {
  if (!is_open()) return;
  host_->close_file(fd_);
  fd_ = -1;
  if (replace_) {
    host_->remove_file(temp_path_);
    host_->forget_at_exit(temp_ticket_);
  }
  buffer_.reset();
  forget_buffer();
  unlock();
}

void DosFile::unlock() {
  if (locked_path_.empty()) return;
  unlock_host_file(locked_path_);
  locked_path_.clear();
}

}  // namespace dos
