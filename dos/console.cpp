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
  machine.console.output.append(text);
  if (machine.console.output.size() >= 4096) flush(machine);
}

void console_flush() { flush(current_machine()); }

void console_error(std::string_view text) {
  Machine& machine = current_machine();
  start_console(machine);
  flush(machine);
  machine.host().write_file(kStderr, text.data(), text.size());
}

bool console_read_line(std::string* line) {
  Machine& machine = current_machine();
  start_console(machine);
  flush(machine);
  line->clear();
  bool any = false;
  for (;;) {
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
}

}  // namespace dos
