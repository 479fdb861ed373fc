// The console as a DOS program sees it: the standard output for the
// dialogue, the standard input for answers, the standard error stream for
// reports. Output is kept in a buffer and always flushed before the program
// waits for input, so a prompt is on the screen (or in the pipe) before the
// answer is read. Each machine keeps its console's buffers in a Console
// (machine.h); the free functions work on the current machine's.
#ifndef VANTREL_DOS_CONSOLE_H_
#define VANTREL_DOS_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

class Host;

// How a read of a line of the standard input ended.
enum class LineRead {
  kLine,    // a line was read
  kEnd,     // the input is over
  kFailed,  // the input cannot be read; the last error says why
};

// The standard streams of one machine's host: the output not yet written,
// the first failure of its writes, and the input read but not yet taken.
class Console {
 public:
  // The console of `host`'s standard streams.
  explicit Console(Host& host) : host_(host) {}

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Makes sure the standard streams are open before the machine's first file
  // is opened or its console used (Host::guard_standard_streams), noting
  // first whether the standard output was closed.
  void guard_streams();

  // As console_write.
  void write(std::string_view text);

  // As console_flush.
  bool flush();

  // As console_error.
  void write_error(std::string_view text);

  // As console_read_line.
  LineRead read_line(std::string* line, std::size_t limit);

 private:
  void write_output();
  int next_input_byte();

  Host& host_;
  bool streams_guarded_ = false;
  std::string output_;
  // The standard output was closed when the program started.
  bool output_closed_ = false;
  int output_error_ = 0;  // the first failed write's code, 0 while none
  char input_[4096];
  long input_pos_ = 0;
  long input_len_ = 0;
  bool input_ended_ = false;
  int input_error_ = 0;  // why the input cannot be read, 0 while it can
};

// Writes `text` to the standard output, each newline as the line end of the
// host's console programs (CR LF on Windows, LF elsewhere) and every other
// byte as it is.
void console_write(std::string_view text);

// Writes what is buffered for the standard output. Called before every read
// of the standard input and when the machine's run ends (machine.h); write
// failures (a closed or full output) are dropped, so the program never stops
// or hangs on them, but remembered: returns false, with the last error set
// to the first failure's code, once any write of the standard output since
// the start has failed. Output written while the standard output was closed
// at the start counts as failed with EBADF.
bool console_flush();

// Writes `text` to the standard error stream at once, with the same line
// ends, after flushing the standard output so that the two stay in order.
void console_error(std::string_view text);

// Reads one line of the standard input by the DOS text rules (a CR LF or a
// LF ends the line and is not stored; a Ctrl-Z ends the input). The end of
// the input lasts, and so does a failed read: every later call answers the
// same. Reading stops once `limit` characters are stored, so a line longer
// than that is cut there and the rest of it is left unread.
LineRead console_read_line(std::string* line, std::size_t limit = std::string::npos);

}  // namespace dos

#endif  // VANTREL_DOS_CONSOLE_H_
