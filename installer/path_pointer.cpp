/*
 * Writes the install directory into the simulator's vtr.pth under a lock, counting the file only
 * once the commit has succeeded.
 */
#include "installer/path_pointer.h"

#include "dos/file_change.h"
#include "dos/path_explainer.h"
#include "installer/answers.h"
#include "installer/run_stop.h"

namespace installer {

void write_path_pointer(RunState& state) {
  std::string path = compose_path(state.host_dir, kPathPointerFile);
  dos::FileChange change;
  // A failed lock and a failed opening both leave null, and the stop below throws before it is
  // used.
  dos::DosFile* file = change.lock(path) ? change.write_anew(dos::DataMode::kBinary) : nullptr;
  if (file == nullptr) stop_unable_to_open(path);
  file->write_text(state.install_dir);
  if (!change.commit()) stop_unable_to_write(path);
  state.count_path_pointer(path);
  if (state.dry_run)
    state.tell("Would write " + dos::with_host_path(path) + " holding " + state.install_dir + "\n");
}

}  // namespace installer
