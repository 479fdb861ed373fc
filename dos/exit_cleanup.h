// Files of the real host that must not outlive the run: the temporary files
// of replacements and the lock files. They are removed when the program
// ends, by any exit or by an interrupt or termination signal, unless their
// owner has put them in place or removed them before. The layer reaches
// this through its host (Host::remove_at_exit): files of an in-memory host
// have no process to outlive.
#ifndef VANTREL_DOS_EXIT_CLEANUP_H_
#define VANTREL_DOS_EXIT_CLEANUP_H_

#include <string>

namespace dos {

// Registers host file `path` for removal at the end of the run; returns the
// ticket for forget_at_exit(), or -1 when the table is full.
int remove_at_exit(const std::string& path);

// The file of `ticket` is no longer the run's to remove.
void forget_at_exit(int ticket);

}  // namespace dos

#endif  // VANTREL_DOS_EXIT_CLEANUP_H_
