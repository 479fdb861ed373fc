// install: copies the locator from the install disks into the install
// directory and hooks it up to the simulators the user has, on the real host.
#include "dos/host.h"
#include "dos/machine.h"
#include "installer/install.h"

int main() {
  dos::RealHost host;
  dos::Machine machine(host);
  return installer::run_install();
}
