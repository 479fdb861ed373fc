// Test helper for console_test: plays one console dialogue, named by its
// argument, on the real standard streams of a process of its own.
#include <string>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/host/host.h"
#include "dos/machine.h"

namespace {

// Echoes every line the console reads as [line] until the input is over or
// fails, then asks once more, to show that this lasts: "end" for the end,
// "failed: " and why for a failure.
void echo_lines() {
  std::string line;
  while (dos::console_read_line(&line) == dos::LineRead::kLine)
    dos::console_write("[" + line + "]");
  switch (dos::console_read_line(&line)) {
    case dos::LineRead::kLine:
      dos::console_write("again");
      break;
    case dos::LineRead::kEnd:
      dos::console_write("end");
      break;
    case dos::LineRead::kFailed:
      dos::console_write(std::string("failed: ") + dos::error_text(dos::last_error()));
      break;
  }
}

// Writes `text`, then says on the standard error stream whether the
// standard output took it.
int write_and_flush(const std::string& text) {
  dos::console_write(text);
  if (dos::console_flush()) return 0;
  dos::console_error(std::string("not written: ") + dos::error_text(dos::last_error()) + "\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  dos::RealHost host;
  dos::Machine machine(host);
  std::string dialogue = argc > 1 ? argv[1] : "";
  if (dialogue == "echo") {
    echo_lines();
  } else if (dialogue == "bytes") {
    dos::console_write(
        "one\ntwo\r\n\x1a"
        "three\n\n");
  } else if (dialogue == "order") {
    dos::console_write("out first\n");
    dos::console_error("then err\non two lines\n");
  } else if (dialogue == "flush") {
    return write_and_flush("listing\n");
  } else if (dialogue == "silent") {
    return write_and_flush("");
  } else if (dialogue == "prompt") {
    dos::console_write("(The default is c:\\vtr)? ");
    std::string answer;
    dos::console_read_line(&answer);
    dos::console_write("got " + answer + "\n");
  } else {
    return 2;
  }
  return 0;
}
