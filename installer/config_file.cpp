#include "installer/config_file.h"

#include <cerrno>

#include "dos/dos_error.h"
#include "dos/file_system.h"
#include "installer/run_stop.h"

namespace installer {
namespace {

// Ends the run at the file `path`, which is larger than any configuration
// or path pointer the installer edits.
[[noreturn]] void stop_too_large(const std::string& path) {
  dos::set_last_error(EFBIG, path + " is larger than the installer reads: it takes files of " +
                                 std::to_string(kMaxConfigSize >> 20) + " MiB at most");
  stop_unable_to_open(path);
}

}  // namespace

bool open_config(dos::DosFile* file, const std::string& path, dos::DataMode data) {
  // Measured before the open, which may already drop a final Ctrl-Z: a file
  // that is refused keeps every byte.
  std::uint64_t size = 0;
  if (dos::file_size(path, &size) && size > kMaxConfigSize) stop_too_large(path);
  if (!file->open(path, dos::OpenMode::kUpdate, data)) {
    if (dos::last_error() == ENOENT) return false;
    stop_unable_to_open(path);
  }
  return true;
}

std::string read_config(dos::DosFile& config, const std::string& path) {
  std::string bytes;
  // A file that cannot be read whole must not be written back in part.
  if (!config.read_all(&bytes, kMaxConfigSize)) stop_unable_to_open(path);
  if (bytes.size() > kMaxConfigSize) stop_too_large(path);
  return bytes;
}

bool read_whole_file(const std::string& path, std::string* bytes) {
  dos::DosFile file;
  if (!file.open(path, dos::OpenMode::kRead, dos::DataMode::kBinary)) {
    if (dos::last_error() == ENOENT) return false;
    stop_unable_to_open(path);
  }
  // Only a plain file is read: a FIFO or a device is no configuration and
  // may never end.
  dos::set_last_error(0);
  if (!file.is_regular_file()) {
    if (dos::last_error() == 0) dos::set_last_error(EINVAL);
    stop_unable_to_open(path);
  }
  *bytes = read_config(file, path);
  file.close();
  return true;
}

bool rewrite_config(dos::FileChange& change, const std::string& path, const std::string& bytes) {
  dos::DosFile* file = change.rewrite(dos::DataMode::kBinary);
  if (file == nullptr) return false;
  if (!file->write_text(bytes) || !change.commit()) stop_unable_to_write(path);
  return true;
}

}  // namespace installer
