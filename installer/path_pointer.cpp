#include "installer/path_pointer.h"

#include "dos/console.h"
#include "dos/dos_file.h"
#include "installer/answers.h"
#include "installer/plan.h"
#include "installer/run_stop.h"

namespace installer {

void write_path_pointer(const std::string& host_dir, const std::string& install_dir) {
  std::string path = compose_path(host_dir, kPathPointerFile);
  dos::DosFile file;
  if (!file.open(path, dos::OpenMode::kWrite, dos::DataMode::kBinary)) stop_unable_to_open(path);
  file.write_text(install_dir);
  if (!file.close()) stop_unable_to_write(path);
}

void carry_out(const WritePathPointer& change) {
  write_path_pointer(change.host_dir, change.install_dir);
}

void show(const WritePathPointer& change) {
  std::string path = compose_path(change.host_dir, kPathPointerFile);
  dos::console_write("Would write " + path + " holding " + change.install_dir + "\n");
}

}  // namespace installer
