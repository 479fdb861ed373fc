// How a run of the installer stops: a step that cannot do its work prints one
// message on the standard output, and a reason for it on the standard error
// stream where there is one, and the run then ends with status 1. Work done
// before the stop stays in place.
#ifndef VANTREL_INSTALLER_RUN_STOP_H_
#define VANTREL_INSTALLER_RUN_STOP_H_

#include <string>
#include <string_view>

namespace installer {

// What stop_run() throws; run_install() catches it, and the run ends with
// `status`.
struct RunStopped {
  int status;
};

// Prints `message` and stops the run, which ends with status 1.
[[noreturn]] void stop_run(std::string_view message);

// Prints `message`, then `reason` (if any) on the standard error stream,
// and stops the run, which ends with status 1.
[[noreturn]] void stop_with_reason(std::string_view message, const std::string& reason);

// Ends the run with "Unable to open <path>", and the reason beside it on
// the standard error stream.
[[noreturn]] void stop_unable_to_open(const std::string& path);

// Ends the run with "Unable to write <path>", and the reason beside it.
[[noreturn]] void stop_unable_to_write(const std::string& path);

}  // namespace installer

#endif  // VANTREL_INSTALLER_RUN_STOP_H_
