// The installer's run state: the three text buffers that live from the start
// of the run to its end and that every step of the dialogue shares, and
// whether the run is a dry run.
#ifndef VANTREL_INSTALLER_RUN_STATE_H_
#define VANTREL_INSTALLER_RUN_STATE_H_

#include <cstddef>
#include <string>

namespace installer {

// The size of every answer and composed-path buffer of the DOS program,
// terminator included.
constexpr std::size_t kTextBufferSize = 80;

// The most characters an answer or a composed path may hold.
constexpr std::size_t kMaxTextLength = kTextBufferSize - 1;

// The directories of the run and the buffer for everything else.
struct RunState {
  // Where the locator goes: the first answer, or c:\vtr.
  std::string install_dir;
  // The directory of the simulator being hooked up.
  std::string host_dir;
  // Yes/no answers, the wait for disk 2, and composed paths.
  std::string work;
  // Whether the run has warned that the install directory is not written
  // from a drive's root.
  bool relative_dir_told = false;
  // The run only shows the changes it would make, and makes none.
  bool dry_run = false;
};

}  // namespace installer

#endif  // VANTREL_INSTALLER_RUN_STATE_H_
