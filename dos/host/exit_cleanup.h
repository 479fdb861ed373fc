// Files of the real host that must not outlive the run: the temporary files
// of replacements and the lock files. They are removed when the program
// ends, by any exit or by any signal that ends it and can be caught, unless
// their owner has put them in place or removed them before. A file that has
// become the only whole copy of a content is kept instead, and named. A
// run that a signal ends mid-way also leaves the line its program keeps up
// to date about what it made (the exit note). The layer reaches this
// through its host (Host::remove_at_exit, Host::set_exit_note): files of an
// in-memory host have no process to outlive.
#ifndef VANTREL_DOS_HOST_EXIT_CLEANUP_H_
#define VANTREL_DOS_HOST_EXIT_CLEANUP_H_

#include <string>

namespace dos {

// Registers host file `path` for removal at the end of the run; returns the
// ticket for forget_at_exit(), or -1 when the table is full.
int remove_at_exit(const std::string& path);

// The file of `ticket` is no longer the run's to remove.
void forget_at_exit(int ticket);

// The file of `ticket` is kept if the run ends before forget_at_exit(), and
// `note` is written to the standard error stream in its place.
void keep_at_exit(int ticket, const std::string& note);

// Makes `note` (one line, with its line end) the line written to the
// standard error stream when a signal ends the run; "" writes none.
void set_exit_note(const std::string& note);

}  // namespace dos

#endif  // VANTREL_DOS_HOST_EXIT_CLEANUP_H_
