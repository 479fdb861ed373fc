// Test helper for console_test: plays one console dialogue, named by its
// argument, on the real standard streams of a process of its own.
#include <string>

#include "dos/console.h"

namespace {

// Echoes every line the console reads as [line], then "end" when the input is
// over, and asks once more to show that the end lasts.
void echo_lines() {
  std::string line;
  while (dos::console_read_line(&line)) dos::console_write("[" + line + "]");
  dos::console_write(dos::console_read_line(&line) ? "again" : "end");
}

}  // namespace

int main(int argc, char** argv) {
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
