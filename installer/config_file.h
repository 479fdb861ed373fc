// The simulators' configuration files as the installer opens, reads and
// replaces them, and the path pointer file it reads the same way. A file
// that is there but cannot be used (not a plain file, too large, a failed
// read) ends the run: it is never taken for missing, and never written back
// in part.
#ifndef VANTREL_INSTALLER_CONFIG_FILE_H_
#define VANTREL_INSTALLER_CONFIG_FILE_H_

#include <cstdint>
#include <string>

#include "dos/dos_file.h"
#include "dos/file_change.h"

namespace installer {

// The largest simulator configuration file the installer edits: real ones
// are a few KiB, so a larger file is not one.
constexpr std::uint64_t kMaxConfigSize = std::uint64_t{1} << 20;

// Opens the configuration file `path` for update in `data` mode; false when
// it does not exist. Ends the run when it exists but cannot be opened, is not
// a plain file or is larger than kMaxConfigSize.
bool open_config(dos::DosFile* file, const std::string& path, dos::DataMode data);

// The rest of the open configuration file `config`, read whole; ends the
// run when it cannot be read or is larger than kMaxConfigSize.
std::string read_config(dos::DosFile& config, const std::string& path);

// Reads the whole of the configuration or path pointer file `path` into
// *bytes; false when it does not exist. Ends the run when it exists but
// cannot be opened or read, is not a plain file or is larger than
// kMaxConfigSize.
bool read_whole_file(const std::string& path, std::string* bytes);

// Puts `bytes` in place of the file `path` names, through `change`, which
// holds its lock; false when the new content cannot even be started. A
// failed write ends the run.
bool rewrite_config(dos::FileChange& change, const std::string& path, const std::string& bytes);

}  // namespace installer

#endif  // VANTREL_INSTALLER_CONFIG_FILE_H_
