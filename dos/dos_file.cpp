#include "dos/dos_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "dos/copy_loop.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/machine.h"
#include "dos/write_target.h"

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

}  // namespace

DosFile::DosFile() = default;

DosFile::~DosFile() {
  if (is_open()) close();
}

void DosFile::reset() {
  fd_ = -1;
  text_ = readable_ = writable_ = dropped_ctrl_z_ = false;
  owns_fd_ = true;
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
  text_ = data == DataMode::kText;
  readable_ = mode == OpenMode::kRead || mode == OpenMode::kUpdate;
  writable_ = mode != OpenMode::kRead;
  bool opened = false;
  switch (mode) {
    case OpenMode::kRead:
      opened = open_for_reading(dos_path);
      break;
    case OpenMode::kUpdate:
      opened = open_for_update(dos_path);
      break;
  }
  if (!opened) {
    reset();
    return false;
  }
  // A writing stream takes its buffer now: a run out of memory fails at
  // the open, before anything is written.
  if (writable_ && !take_buffer()) {
    discard();
    set_last_error(ENOMEM);
    return false;
  }
  return true;
}

bool DosFile::open_descriptor(Host& host, int fd, DataMode data) {
  if (is_open()) discard();
  reset();
  host_ = &host;
  fd_ = fd;
  owns_fd_ = false;
  text_ = data == DataMode::kText;
  writable_ = true;
  // As at any open for writing: a run out of memory fails before anything
  // is written.
  if (!take_buffer()) {
    reset();
    return false;
  }
  return true;
}

bool DosFile::open_host_file(std::string_view host_path, DataMode data) {
  if (is_open()) discard();
  reset();
  Machine& machine = current_machine();
  // A path of the DOS machine does this on its way, in resolving the path:
  // the file must not get the number of a closed standard stream.
  machine.console().guard_streams();
  host_ = &machine.host();
  text_ = data == DataMode::kText;
  readable_ = true;
  if (!open_host_path_for_reading(std::string(host_path))) {
    reset();
    return false;
  }
  return true;
}

bool DosFile::open_for_reading(std::string_view dos_path) {
  HostPath target;
  if (!resolve_path(dos_path, PathUse::kExisting, &target)) return false;
  return open_host_path_for_reading(target.path);
}

bool DosFile::open_host_path_for_reading(const std::string& host_path) {
  FileInfo info;
  if (host_->stat_path(host_path, &info) && info.is_dir) {
    set_last_error(EISDIR);
    return false;
  }
  fd_ = host_->open_file(host_path, OpenFlags::kRead);
  if (fd_ == -1) set_last_error(errno);
  return fd_ != -1;
}

bool DosFile::open_for_update(std::string_view dos_path) {
  WriteTarget target;
  if (!find_write_target(dos_path, PathUse::kExisting, &target)) return false;
  // Only a plain file can be edited: a FIFO or a device has no text to keep
  // and may never end.
  if (!target.info.is_regular) {
    set_last_error(target.exists ? EINVAL : ENOENT);
    return false;
  }
  fd_ = host_->open_file(target.path, OpenFlags::kReadWrite);
  int error = errno;
  if (fd_ != -1 && text_ && !drop_final_ctrl_z()) {
    // A file whose end cannot be looked at is not opened: what is appended
    // could land behind a Ctrl-Z, where no DOS program would read it.
    error = errno;
    host_->close_file(fd_);
    fd_ = -1;
  }
  if (fd_ == -1) set_last_error(error);
  return fd_ != -1;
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

bool DosFile::mode(unsigned* bits) const {
  FileInfo info;
  if (!is_open() || !host_->file_info(fd_, &info)) {
    set_last_error(is_open() ? errno : EBADF);
    return false;
  }
  *bits = info.mode;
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

bool DosFile::is_same_file_as(const HostPath& other) const {
  if (!is_open() || !other.exists) return false;
  FileInfo open_info;
  FileInfo other_info;
  if (!host_->file_info(fd_, &open_info) || !host_->stat_path(other.path, &other_info))
    return false;
  return open_info.device == other_info.device && open_info.inode == other_info.inode;
}

bool DosFile::copy_from(DosFile& source) {
  if (text_ || source.text_ || source.state_ != State::kIdle) {
    record_error(EINVAL);
    return false;
  }
  if (state_ != State::kWriting && !start_writing()) return false;
  if (!flush()) return false;
  FileInfo at_start;
  if (!host_->file_info(source.fd_, &at_start)) {
    source.record_error(errno);
    return false;
  }
  std::uint64_t copied = 0;
  CopyResult result = host_->copy_data(source.fd_, fd_);
  if (result == CopyResult::kFailed) {
    record_error(errno);
    return false;
  }
  if (result == CopyResult::kDone) {
    FileInfo written;
    if (!host_->file_info(fd_, &written)) {
      record_error(errno);
      return false;
    }
    copied = written.size;
  } else {
    CopyRest rest = copy_rest(*host_, source.fd_, fd_, &copied);
    if (rest == CopyRest::kReadFailed) {
      source.record_error(errno);
      return false;
    }
    if (rest != CopyRest::kDone) {
      record_error(errno);
      return false;
    }
  }
  source.at_end_ = true;
  // A source that grew or shrank while it was copied gives a torn copy.
  FileInfo at_end;
  if (!host_->file_info(source.fd_, &at_end)) {
    source.record_error(errno);
    return false;
  }
  if (copied != at_start.size || at_end.size != at_start.size) {
    source.record_error(kChangedWhileCopied);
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
  state_ = State::kReading;
  return true;
}

bool DosFile::take_buffer() {
  // A reading stream takes it at its first fill, not at the open: a probe
  // never needs it, nor a copy that reads blocks larger than it.
  if (!buffer_) buffer_.reset(new (std::nothrow) unsigned char[kBufferSize]);
  return buffer_ != nullptr;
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
  if (!take_buffer()) {
    record_error(ENOMEM);
    return false;
  }
  state_ = State::kWriting;
  return error_ == 0;
}

bool DosFile::fill() {
  if (at_end_) return false;
  if (!take_buffer()) {
    record_error(ENOMEM);
    return false;
  }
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

bool DosFile::read_all(std::string* bytes, std::size_t limit) {
  if (text_) {
    record_error(EINVAL);
    return false;
  }
  if (state_ != State::kReading && !start_reading()) return false;
  // A buffer's fill at a time, appended from the buffer: the string grows
  // by what the file holds, and no room is cleared for bytes never read.
  while (bytes->size() <= limit) {
    if (pos_ == len_ && !fill()) break;
    bytes->append(reinterpret_cast<const char*>(buffer_.get()) + pos_, len_ - pos_);
    pos_ = len_;
  }
  return error_ == 0;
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
  if (owns_fd_ && !host_->close_file(fd)) record_error(errno);
  buffer_.reset();
  forget_buffer();
  bool ok = error_ == 0;
  if (!ok) set_last_error(error_);
  return ok;
}

void DosFile::discard() {
  if (!is_open()) return;
  if (owns_fd_) host_->close_file(fd_);
  fd_ = -1;
  buffer_.reset();
  forget_buffer();
}

}  // namespace dos
