// DosFile, a buffered file stream that behaves as a stream of the DOS C
// runtime does, over a host file found through a DOS path.
//
// Text mode is the DOS text convention: on reading, CR LF is one newline, a
// CR not followed by LF is an ordinary character, a bare LF is a newline, and
// the first Ctrl-Z (0x1A) ends the text until the next seek. On writing, each
// newline becomes CR LF and nothing else changes; no Ctrl-Z is ever written.
// Opening an existing file for reading and writing in text mode removes a
// Ctrl-Z that is its last byte, as the DOS runtime did. Binary mode is byte
// for byte.
//
// Errors are never lost: the stream keeps the first read or write error, and
// close() reports it together with any error of the final flush and close.
#ifndef VANTREL_DOS_DOS_FILE_H_
#define VANTREL_DOS_DOS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/host/host.h"

namespace dos {

struct HostPath;

// How a file is opened: the fopen modes "r" and "r+". A new content of a
// whole file is written through a FileChange (file_change.h) instead.
enum class OpenMode {
  kRead,  // existing file, reading
  // Existing plain file, reading and writing, in place; it is found as
  // find_write_target() finds it. Whoever opens a file so holds its lock
  // (file_lock.h) for as long as the edit lasts.
  kUpdate,
};

// Whether the stream translates DOS text or passes bytes unchanged.
enum class DataMode { kText, kBinary };

class DosFile {
 public:
  // What read_char() returns at the end of the data or the text.
  static constexpr int kEnd = -1;

  DosFile();
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Opens the file that `dos_path` names. Existing names are matched without
  // regard to case; opening an existing file for writing or update always uses
  // the existing entry. On failure sets the last error and returns false.
  bool open(std::string_view dos_path, OpenMode mode, DataMode data);

  // Opens a stream on `host`'s descriptor `fd`, which stays its caller's:
  // close() flushes and reports, but leaves the descriptor open. For the
  // new content of a FileChange, written from the descriptor's position.
  bool open_descriptor(Host& host, int fd, DataMode data);

  // Opens the existing file at host path `host_path` (a relative one from
  // the current folder) for reading, as kRead does: for a tool run on the
  // host whose user names host files. On failure sets the last error and
  // returns false.
  bool open_host_file(std::string_view host_path, DataMode data);

  // Whether the stream is open.
  bool is_open() const { return fd_ != -1; }

  // Sets *bytes to the open file's size.
  bool size(std::uint64_t* bytes) const;

  // Whether the open file is a plain file (not a FIFO, a device, ...); false
  // with the last error set when the host cannot tell.
  bool is_regular_file() const;

  // Sets *bits to the open file's permission bits.
  bool mode(unsigned* bits) const;

  // Whether `found`, a DOS path's resolution, is an existing file that is
  // the one this stream has open (the same host file, whatever the case or
  // form of the path).
  bool is_same_file_as(const HostPath& found) const;

  // Whether opening the file for update in text mode dropped its final
  // Ctrl-Z.
  bool dropped_ctrl_z() const { return dropped_ctrl_z_; }

  // Writes all of `source`, a binary stream just opened, to this binary
  // stream: the host copies (or shares) the blocks itself where it can. A
  // failure of the source (its read, or a size that changed while it was
  // copied: kChangedWhileCopied) is the source's error(), any other this
  // stream's.
  bool copy_from(DosFile& source);

  // Reads a line as fgets() does: at most size - 1 characters, up to and
  // including a newline, then a terminator. Returns `buffer`, or nullptr when
  // nothing could be read (the end of the data or text, or a read error).
  // *length is the number of characters read (0 with nullptr); a NUL byte of
  // the data counts like any other.
  char* read_line(char* buffer, int size, std::size_t* length);

  // Reads one character; kEnd at the end of the data or text, or on error.
  int read_char();

  // Appends all that is left of a binary stream to *bytes, but stops once it
  // holds more than `limit` bytes (a file too large for its kind, which the
  // caller refuses); false on a read error (error() tells which).
  bool read_all(std::string* bytes, std::size_t limit);

  // Reads up to `size` bytes of a binary stream; returns the count (short at
  // the end or on error). Text is read by line or by character.
  std::size_t read(void* data, std::size_t size);

  // Writes `size` characters; false once any write has failed.
  bool write(const void* data, std::size_t size);

  // Writes `text`; false once any write has failed.
  bool write_text(std::string_view text) { return write(text.data(), text.size()); }

  // Moves to the absolute byte offset `offset`.
  bool seek(std::uint64_t offset);

  // Moves to the physical end of the file, behind any Ctrl-Z in it.
  bool seek_end();

  // Moves to one byte before the physical end, where the last character is
  // read; false (and no move) for an empty file.
  bool seek_before_end();

  // The first read or write error of this stream, 0 if none.
  int error() const { return error_; }

  // Flushes and closes; false if any read, write, flush or close failed
  // (error() and the last error tell which).
  bool close();

  // Closes with errors ignored, dropping what is still buffered.
  void discard();

 private:
  enum class State { kIdle, kReading, kWriting };

  bool open_for_reading(std::string_view dos_path);
  bool open_host_path_for_reading(const std::string& host_path);
  bool open_for_update(std::string_view dos_path);

  // For a text stream opened for update: drops a Ctrl-Z that is the last
  // byte. False, with errno set, when the file's end cannot be read or cut.
  bool drop_final_ctrl_z();
  bool fill();
  // How many of the next buffered characters, at most `limit`, read as
  // themselves: up to the next CR, LF or end of the buffered text.
  std::size_t plain_run(std::size_t limit) const;
  bool flush();
  void forget_buffer();
  bool reposition(std::int64_t offset, int whence);
  bool start_reading();
  bool take_buffer();
  bool start_writing();
  void record_error(int code);
  void reset();

  Host* host_ = nullptr;  // the current machine's host at the open
  int fd_ = -1;
  bool text_ = false;
  bool readable_ = false;
  bool writable_ = false;
  bool dropped_ctrl_z_ = false;
  bool owns_fd_ = true;  // false for open_descriptor()

  State state_ = State::kIdle;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t pos_ = 0;  // next byte to read, reading
  std::size_t len_ = 0;  // bytes read into the buffer, or bytes waiting to be written
  // Reading: the buffered bytes before the first Ctrl-Z (all of them in
  // binary mode).
  std::size_t text_len_ = 0;
  bool at_end_ = false;  // the host file has no more bytes
  bool text_ended_ = false;
  int error_ = 0;
};

}  // namespace dos

#endif  // VANTREL_DOS_DOS_FILE_H_
