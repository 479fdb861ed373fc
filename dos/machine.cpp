#include "dos/machine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "dos/console.h"

namespace dos {
namespace {

Machine* g_current = nullptr;

}  // namespace

Machine::Machine(Host& host, DriveSource drives)
    : drive_source(drives), folder_cache_(host), previous_(g_current) {
  g_current = this;
}

Machine::Machine(Host& host, DosEnvironment env) : Machine(host) {
  environment = std::make_unique<DosEnvironment>(std::move(env));
}

Machine::~Machine() {
  if (g_current != this) {
    std::fputs(
        "dos: a machine ended before one made after it; machines end in the reverse "
        "order of their making\n",
        stderr);
    std::abort();
  }
  console_flush();
  g_current = previous_;
}

void guard_standard_streams(Machine& machine) {
  if (machine.streams_guarded) return;
  machine.streams_guarded = true;
  // The host puts a closed stream on the null device, so that no file the
  // program opens takes its descriptor; the output then goes nowhere without
  // a failed write to show it, and a program whose output is its work must
  // still be able to tell.
  Host& host = machine.host();
  FileInfo info;
  if (!host.file_info(kStdout, &info) && errno == EBADF) machine.console.output_closed = true;
  host.guard_standard_streams();
}

Machine& current_machine() {
  if (g_current == nullptr) {
    std::fputs("dos: the layer was called with no machine alive; make a dos::Machine first\n",
               stderr);
    std::abort();
  }
  return *g_current;
}

}  // namespace dos
