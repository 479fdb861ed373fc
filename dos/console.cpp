#include "dos/console.h"

#include "dos/machine.h"

namespace dos {
namespace {

void start_console(Machine& machine) {
  if (machine.console.started) return;
  machine.console.started = true;
  machine.host().guard_standard_streams();
}

void flush(Machine& machine) {
  Machine::Console& console = machine.console;
  if (console.output.empty()) return;
  machine.host().write_file(kStdout, console.output.data(), console.output.size());
  console.output.clear();
}

// Appends `text` to `out` with the host console's line end in place of each
// newline; every other byte, a CR or a Ctrl-Z among them, as it is.
void append_console_text(Host& host, std::string* out, std::string_view text) {
  const char* line_end = host.console_line_end();
  for (std::string_view::size_type newline; (newline = text.find('\n')) != text.npos;) {
    out->append(text.substr(0, newline)).append(line_end);
    text.remove_prefix(newline + 1);
  }
  out->append(text);
}

// The next byte of standard input, or -1 at its end.
int next_input_byte(Machine& machine) {
  Machine::Console& console = machine.console;
  if (console.input_pos == console.input_len) {
    if (console.input_ended) return -1;
    long got = machine.host().read_file(kStdin, console.input, sizeof console.input);
    if (got <= 0) {
      console.input_ended = true;
      return -1;
    }
    console.input_pos = 0;
    console.input_len = got;
  }
  return static_cast<unsigned char>(console.input[console.input_pos++]);
}

int peek_input_byte(Machine& machine) {
  int c = next_input_byte(machine);
  if (c != -1) --machine.console.input_pos;
  return c;
}

}  // namespace

void console_write(std::string_view text) {
  Machine& machine = current_machine();
  start_console(machine);
  append_console_text(machine.host(), &machine.console.output, text);
  if (machine.console.output.size() >= 4096) flush(machine);
}

void console_flush() { flush(current_machine()); }

void console_error(std::string_view text) {
  Machine& machine = current_machine();
  start_console(machine);
  flush(machine);
  std::string report;
  append_console_text(machine.host(), &report, text);
  machine.host().write_file(kStderr, report.data(), report.size());
}

bool console_read_line(std::string* line, std::size_t limit) {
  Machine& machine = current_machine();
  start_console(machine);
  flush(machine);
  line->clear();
  bool any = false;
  while (line->size() < limit) {
    int c = next_input_byte(machine);
    if (c == -1) return any;
    if (c == 0x1A) {
      // Ctrl-Z is the end of a DOS text, on the console as in a file.
      machine.console.input_ended = true;
      machine.console.input_pos = machine.console.input_len;
      return any;
    }
    any = true;
    if (c == '\n') return true;
    if (c == '\r' && peek_input_byte(machine) == '\n') {
      next_input_byte(machine);
      return true;
    }
    *line += static_cast<char>(c);
  }
  return true;
}

}  // namespace dos
