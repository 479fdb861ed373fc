// Whose a new file or folder is. A run as root in another user's folders
// (an installation with sudo into a player's DOS folders) would leave there
// files and folders that only root may change or remove; so what such a run
// makes takes the owner and group of the folder it is made in. A file that
// is given a new content keeps its own owner (file_change.h), and a run
// that is not root's makes everything its user's, as the host does.
#ifndef VANTREL_DOS_NEW_ENTRY_OWNER_H_
#define VANTREL_DOS_NEW_ENTRY_OWNER_H_

#include <string>

#include "dos/host/host.h"

namespace dos {

// Sets *owner to the owner and group that the entry just made at host path
// `path` is to be given, and returns true, when the process is root's and
// the folder that holds the entry is another user's; false when the entry
// stays as the host made it.
bool owner_for_new_entry(Host& host, const std::string& path, FileInfo* owner);

// As above, for the file just made without a name (Host::create_unnamed_file)
// that descriptor `fd` holds, in host folder `dir`.
bool owner_for_new_file(Host& host, int fd, const std::string& dir, FileInfo* owner);

}  // namespace dos

#endif  // VANTREL_DOS_NEW_ENTRY_OWNER_H_
