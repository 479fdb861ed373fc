// fixbuild: turns the user fix list MINE.IN in the current folder into the
// user fix database MINE.VTR beside it, on the real host.
#include "dos/host.h"
#include "dos/machine.h"
#include "generator/fixbuild.h"

int main() {
  dos::RealHost host;
  dos::Machine machine(host);
  return vtr::run_fixbuild();
}
