// Runs DOSBox headless over sandbox folders mounted as DOS drives, with each
// command's output redirected to a file DOSBox writes itself, and hands back
// those files: what a real DOS sees of the trees our programs leave.
#ifndef VANTREL_TESTS_DOSBOX_DOSBOX_RUN_H_
#define VANTREL_TESTS_DOSBOX_DOSBOX_RUN_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace dosbox_test {

// The DOSBox program found on PATH, or "" when it is not installed.
std::string find_dosbox();

// Runs `commands` in DOSBox (`dosbox` from find_dosbox()) with each drive
// letter of `drives` mounted on its host folder, and returns the output of
// each command, in order, as DOSBox wrote it ("" for a command that wrote
// nothing). Scratch files (the configuration, HOME, the output drive) go to
// `scratch`.
std::vector<std::string> run_dosbox(const std::string& dosbox,
                                    const std::map<char, std::string>& drives,
                                    const std::vector<std::string>& commands,
                                    const test_support::Sandbox& scratch);

// A whole DOSBox configuration for a headless run, with `autoexec` (lines
// ending in "\n") as its [autoexec] section.
std::string dosbox_configuration(const std::string& autoexec);

// Like run_dosbox, but with the drives that the mount lines of configuration
// `configuration` (from dosbox_configuration()) make; "~" in them is the
// folder home in `scratch`, where DOSBox starts, so a relative folder is
// below it too.
std::vector<std::string> run_dosbox_configured(const std::string& dosbox,
                                               const std::string& configuration,
                                               const std::vector<std::string>& commands,
                                               const test_support::Sandbox& scratch);

// The files of a DIR listing by DOS name ("AREA01.VTR", "NOEXT"), with their
// sizes; folders are left out.
std::map<std::string, std::uint64_t> dir_files(const std::string& listing);

// The lines of a DIR /B listing: the names DOS shows, as it shows them.
std::vector<std::string> bare_names(const std::string& listing);

}  // namespace dosbox_test

#endif  // VANTREL_TESTS_DOSBOX_DOSBOX_RUN_H_
