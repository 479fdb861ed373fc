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

void flush(Machine& machine) {
  Machine::Console& console = machine.console;
  if (console.output.empty()) return;
  int error = 0;
  if (console.output_closed) {
    error = EBADF;
  } else if (!machine.host().write_file(kStdout, console.output.data(), console.output.size())) {
    error = errno != 0 ? errno : EIO;
  }
  if (console.output_error == 0) console.output_error = error;
  console.output.clear();
}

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

// The next byte of standard input, kInputEnd at its end or kInputFailed when
// it cannot be read.
int next_input_byte(Machine& machine) {
  Machine::Console& console = machine.console;
  if (console.input_pos == console.input_len) {
    if (console.input_error != 0) return kInputFailed;
    if (console.input_ended) return kInputEnd;
    long got = machine.host().read_file(kStdin, console.input, sizeof console.input);
    if (got < 0) {
      console.input_error = errno != 0 ? errno : EIO;
      return kInputFailed;
    }
    if (got == 0) {
      console.input_ended = true;
      return kInputEnd;
    }
    console.input_pos = 0;
    console.input_len = got;
  }
  return static_cast<unsigned char>(console.input[console.input_pos++]);
}

int peek_input_byte(Machine& machine) {
  int c = next_input_byte(machine);
  if (c >= 0) --machine.console.input_pos;
  return c;
}

}  // namespace

void console_write(std::string_view text) {
  Machine& machine = current_machine();
  guard_standard_streams(machine);
  append_console_text(machine.host(), &machine.console.output, text);
  if (machine.console.output.size() >= 4096) flush(machine);
}

bool console_flush() {
  Machine& machine = current_machine();
  flush(machine);
  if (machine.console.output_error == 0) return true;
  set_last_error(machine.console.output_error);
  return false;
}

void console_error(std::string_view text) {
  Machine& machine = current_machine();
  guard_standard_streams(machine);
  flush(machine);
  std::string report;
  append_console_text(machine.host(), &report, text);
  machine.host().write_file(kStderr, report.data(), report.size());
}

LineRead console_read_line(std::string* line, std::size_t limit) {
  Machine& machine = current_machine();
  guard_standard_streams(machine);
  flush(machine);
  line->clear();
  bool any = false;
  while (line->size() < limit) {
    int c = next_input_byte(machine);
    if (c == kInputFailed) {
      set_last_error(machine.console.input_error);
      return LineRead::kFailed;
    }
    if (c == kInputEnd) return any ? LineRead::kLine : LineRead::kEnd;
    if (c == 0x1A) {
      // Ctrl-Z is the end of a DOS text, on the console as in a file.
      machine.console.input_ended = true;
      machine.console.input_pos = machine.console.input_len;
      return any ? LineRead::kLine : LineRead::kEnd;
    }
    any = true;
    if (c == '\n') return LineRead::kLine;
    if (c == '\r' && peek_input_byte(machine) == '\n') {
      next_input_byte(machine);
      return LineRead::kLine;
    }
    *line += static_cast<char>(c);
  }
  return LineRead::kLine;
}

}  // namespace dos
