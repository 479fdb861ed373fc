#include "dos/machine.h"

#include <utility>

#include "dos/console.h"

namespace dos {
namespace {

Machine* g_current = nullptr;

}  // namespace

Machine::Machine(Host& host, DriveSource drives)
    : drive_source(drives), host_(host), previous_(g_current) {
  g_current = this;
}

Machine::Machine(Host& host, DosEnvironment env) : Machine(host) {
  environment = std::make_unique<DosEnvironment>(std::move(env));
}

Machine::~Machine() {
  g_current = this;
  console_flush();
  g_current = previous_;
}

Machine& current_machine() {
  if (g_current == nullptr) {
    // Code that never made a machine (the layer's own unit tests) works on
    // the real host, as the programs do.
    static RealHost host;
    static Machine process_machine(host);
    if (g_current == nullptr) g_current = &process_machine;
  }
  return *g_current;
}

}  // namespace dos
