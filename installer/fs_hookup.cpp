#include "installer/fs_hookup.h"

#include "dos/console.h"
#include "installer/install_ops.h"

namespace installer {

void hook_up_fs(RunState& state) {
  // asks about the Flight Simulator
  dos::console_write("\nDo you have Microsoft Flight Simulator? ");
  read_answer(&state.work);
}

}  // namespace installer
