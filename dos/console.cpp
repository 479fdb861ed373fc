#include "dos/console.h"

#include <cstdlib>

#include "dos/host_fs.h"

namespace dos {
namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

std::string g_output;
bool g_flush_registered = false;

char g_input[4096];
long g_input_pos = 0;
long g_input_len = 0;
bool g_input_ended = false;

void flush_at_exit() { console_flush(); }

// Appends `text` to `out` with the host console's line end in place of each
// newline; every other byte, a CR or a Ctrl-Z among them, as it is.
void append_console_text(std::string* out, std::string_view text) {
  const char* line_end = host::console_line_end();
  for (std::string_view::size_type newline; (newline = text.find('\n')) != text.npos;) {
    out->append(text.substr(0, newline)).append(line_end);
    text.remove_prefix(newline + 1);
  }
  out->append(text);
}

void start_console() {
  if (g_flush_registered) return;
  g_flush_registered = true;
  host::guard_standard_streams();
  std::atexit(flush_at_exit);
}

// The next byte of standard input, or -1 at its end.
int next_input_byte() {
  if (g_input_pos == g_input_len) {
    if (g_input_ended) return -1;
    long got = host::read_file(kStdin, g_input, sizeof g_input);
    if (got <= 0) {
      g_input_ended = true;
      return -1;
    }
    g_input_pos = 0;
    g_input_len = got;
  }
  return static_cast<unsigned char>(g_input[g_input_pos++]);
}

int peek_input_byte() {
  int c = next_input_byte();
  if (c != -1) --g_input_pos;
  return c;
}

}  // namespace

void console_write(std::string_view text) {
  start_console();
  append_console_text(&g_output, text);
  if (g_output.size() >= 4096) console_flush();
}

void console_flush() {
  if (g_output.empty()) return;
  host::write_file(kStdout, g_output.data(), g_output.size());
  g_output.clear();
}

void console_error(std::string_view text) {
  start_console();
  console_flush();
  std::string report;
  append_console_text(&report, text);
  host::write_file(kStderr, report.data(), report.size());
}

bool console_read_line(std::string* line, std::size_t limit) {
  start_console();
  console_flush();
  line->clear();
  bool any = false;
  while (line->size() < limit) {
    int c = next_input_byte();
    if (c == -1) return any;
    if (c == 0x1A) {
      // Ctrl-Z is the end of a DOS text, on the console as in a file.
      g_input_ended = true;
      g_input_pos = g_input_len;
      return any;
    }
    any = true;
    if (c == '\n') return true;
    if (c == '\r' && peek_input_byte() == '\n') {
      next_input_byte();
      return true;
    }
    *line += static_cast<char>(c);
  }
  return true;
}

}  // namespace dos
