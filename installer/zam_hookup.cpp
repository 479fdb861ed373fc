#include "installer/zam_hookup.h"

#include "dos/console.h"
#include "installer/install_ops.h"

namespace installer {

void hook_up_zam(RunState& state) {
  dos::console_write("\nDo you have Tesmara's ZAM? ");
  read_answer(&state.work);
}

}  // namespace installer
