#include "dos/console.h"

#include <cerrno>

#include "dos/dos_error.h"
#include "dos/machine.h"

// Implementation details: a write of the standard output that fails is not
// retried and does not stop the program; its code is kept, the first one,
// for the programs whose output is their work. A standard output that was
// closed at the start is written to not at all: the host keeps the null
// device on its descriptor, and the bytes would be lost there without a
// failure to show it. The end of the input and a read that fails both last
// for the rest of the run, so that no question after them waits.

namespace dos {
namespace {

// What next_input_byte gives in place of a byte.
constexpr int kInputEnd = -1;
constexpr int kInputFailed = -2;

// Appends `text` to `out` with the host console's line end in place of each
// newline; every other byte, a CR or a Ctrl-Z among them, as it is.
void append_console_text(Host& host, std::string* out, std::string_view text) {
  const char* line_end = host.conventions().console_line_end;
  for (std::string_view::size_type newline; (newline = text.find('\n')) != text.npos;) {
    out->append(text.substr(0, newline)).append(line_end);
    text.remove_prefix(newline + 1);
  }
  out->append(text);
}

}  // namespace

void Console::guard_streams() {
  if (streams_guarded_) return;
  streams_guarded_ = true;
  // The host puts a closed stream on the null device, so that no file the
  // program opens takes its descriptor; the output then goes nowhere without
  // a failed write to show it, and a program whose output is its work must
  // still be able to tell.
  FileInfo info;
  if (!host_.file_info(kStdout, &info) && errno == EBADF) output_closed_ = true;
  host_.guard_standard_streams();
}

void Console::write(std::string_view text) {
  guard_streams();
  append_console_text(host_, &output_, text);
  if (output_.size() >= 4096) write_output();
}

// Writes the buffered output, keeping the first failure; the last error is
// left to flush(), so that output flushed on the way leaves it alone.
void Console::write_output() {
  if (output_.empty()) return;
  int error = 0;
  if (output_closed_) {
    error = EBADF;
  } else if (!host_.write_file(kStdout, output_.data(), output_.size())) {
    error = errno != 0 ? errno : EIO;
  }
  if (output_error_ == 0) output_error_ = error;
  output_.clear();
}

bool Console::flush() {
  write_output();
  if (output_error_ == 0) return true;
  set_last_error(output_error_);
  return false;
}

void Console::write_error(std::string_view text) {
  guard_streams();
  write_output();
  std::string report;
  append_console_text(host_, &report, text);
  host_.write_file(kStderr, report.data(), report.size());
}

// The next byte of standard input, kInputEnd at its end or kInputFailed when
// it cannot be read.
int Console::next_input_byte() {
  if (input_pos_ == input_len_) {
    if (input_error_ != 0) return kInputFailed;
    if (input_ended_) return kInputEnd;
    long got = host_.read_file(kStdin, input_, sizeof input_);
    if (got < 0) {
      input_error_ = errno != 0 ? errno : EIO;
      return kInputFailed;
    }
    if (got == 0) {
      input_ended_ = true;
      return kInputEnd;
    }
    input_pos_ = 0;
    input_len_ = got;
  }
  return static_cast<unsigned char>(input_[input_pos_++]);
}

LineRead Console::read_line(std::string* line, std::size_t limit) {
  guard_streams();
  write_output();
  line->clear();
  bool any = false;
  while (line->size() < limit) {
    int c = next_input_byte();
    if (c == kInputFailed) {
      set_last_error(input_error_);
      return LineRead::kFailed;
    }
    if (c == kInputEnd) return any ? LineRead::kLine : LineRead::kEnd;
    if (c == 0x1A) {
      // Ctrl-Z is the end of a DOS text, on the console as in a file.
      input_ended_ = true;
      input_pos_ = input_len_;
      return any ? LineRead::kLine : LineRead::kEnd;
    }
    any = true;
    if (c == '\n') return LineRead::kLine;
    if (c == '\r') {
      int next = next_input_byte();
      if (next == '\n') return LineRead::kLine;
      // Any other byte is left for the line's next character.
      if (next >= 0) --input_pos_;
    }
    *line += static_cast<char>(c);
  }
  return LineRead::kLine;
}

void console_write(std::string_view text) { current_machine().console().write(text); }

bool console_flush() { return current_machine().console().flush(); }

void console_error(std::string_view text) { current_machine().console().write_error(text); }

LineRead console_read_line(std::string* line, std::size_t limit) {
  return current_machine().console().read_line(line, limit);
}

}  // namespace dos
