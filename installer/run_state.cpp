#include "installer/run_state.h"

#include "dos/console.h"

namespace installer {

void RunState::announce(std::string_view line) const {
  if (!dry_run) dos::console_write(line);
}

void RunState::tell(std::string_view line) const {
  if (dry_run) dos::console_write(line);
}

}  // namespace installer
