// LeftoverTemporaries, the temporary files that the changes of killed runs
// left beside their files. A change's temporary file is NAME.new- and six
// letters or digits, as the hosts' create_temp_file make it; an ending the
// run sees removes it, but a SIGKILL or a power cut leaves it for good. The
// run that next holds NAME's lock knows that no run is writing NAME, and so
// removes NAME's temporary files; those of other names stay, since their
// runs may still be going on. A run that holds a folder's lock for a set of
// its files (the installer's install directory) removes theirs at once.
#ifndef VANTREL_DOS_LEFTOVER_TEMPORARIES_H_
#define VANTREL_DOS_LEFTOVER_TEMPORARIES_H_

#include <map>
#include <string>
#include <vector>

#include "dos/host/host.h"

namespace dos {

// Whether `name` is a temporary file name that a change of the file named
// `file_name` makes.
bool is_temporary_name_of(const std::string& name, const std::string& file_name);

// The temporary files of killed runs that one run has found, by folder.
class LeftoverTemporaries {
 public:
  // Removes the temporary files of the host file `path`, whose lock the
  // caller holds.
  void clear(Host& host, const std::string& path);

  // Removes the temporary files of the files of host folder `dir` that DOS
  // sees as one of `file_names`, whose folder's lock the caller holds.
  void clear_folder(Host& host, const std::string& dir, const std::vector<std::string>& file_names);

 private:
  std::vector<std::string>& temporaries_in(Host& host, const std::string& dir);

  std::map<std::string, std::vector<std::string>> by_folder_;
};

}  // namespace dos

#endif  // VANTREL_DOS_LEFTOVER_TEMPORARIES_H_
