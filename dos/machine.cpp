/*
 * Keeps the living machines as a stack linked through previous_, with g_current at its top:
 * construction pushes, destruction pops.
 */
#include "dos/machine.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace dos {
namespace {

Machine* g_current = nullptr;

}  // namespace

// The console is built on the host folder_cache_ gives, so folder_cache_ must stay declared before
// it.
Machine::Machine(Host& host, DriveSource drives)
    : folder_cache_(host),
      console_(folder_cache_.host()),
      environment_(drives),
      previous_(g_current) {
  g_current = this;
}

Machine::Machine(Host& host, DosEnvironment env) : Machine(host) {
  environment_.set(std::move(env));
}

Machine::~Machine() {
  if (g_current != this) {
    std::fputs(
        "dos: a machine ended before one made after it; machines end in the reverse "
        "order of their making\n",
        stderr);
    std::abort();
  }
  // Comes before the line below so that this machine is still current during the flush.
  console_.flush();
  g_current = previous_;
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
