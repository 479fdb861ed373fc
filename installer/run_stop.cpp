/*
 * Ends a run at a failure: each function prints its message, adds a reason where it has one, and
 * throws RunStopped{1}, so none returns to its caller.
 */
#include "installer/run_stop.h"

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/path_explainer.h"

namespace installer {

void stop_run(std::string_view message) {
  dos::console_write(message);
  throw RunStopped{1};
}

void stop_with_reason(std::string_view message, const std::string& reason) {
  dos::console_write(message);
  // After the message, which the reason's line flushes out first.
  if (!reason.empty()) dos::report_reason(reason);
  throw RunStopped{1};
}

void stop_unable_to_open(const std::string& path) {
  // Read first, before the console output below can change the last error.
  int error = dos::last_error();
  stop_with_reason("Unable to open " + path + "\n", dos::path_failure_reason(path, error));
}

void stop_unable_to_write(const std::string& path) {
  int error = dos::last_error();
  stop_with_reason("Unable to write " + path + "\n", dos::write_failure_reason(path, error));
}

}  // namespace installer
