// The dialogue's answers and the paths composed from them. An answer is one
// line of the standard input; a path is a directory the user typed followed
// directly by a file name with its leading backslash, DOS text composed by
// plain concatenation. Neither may be longer than kMaxTextLength characters:
// a text that would not fit ends the run before anything is done with it.
#ifndef VANTREL_INSTALLER_ANSWERS_H_
#define VANTREL_INSTALLER_ANSWERS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "installer/run_state.h"

namespace installer {

// The size of every answer and composed-path buffer of the DOS program,
// terminator included.
constexpr std::size_t kTextBufferSize = 80;

// The most characters an answer or a composed path may hold.
constexpr std::size_t kMaxTextLength = kTextBufferSize - 1;

// Reads one line of the standard input into `buffer`, without its line end;
// empty at the end of the input. Ends the run on an answer that does not fit,
// and, with the reason on the standard error stream, on an input that cannot
// be read.
void read_answer(std::string* buffer);

// Prints the title, between blank lines, and `question` with the default
// line, and reads the install directory into state->install_dir (c:\vtr for
// an empty answer). A directory too long to hold the generator's name, the
// longest that goes into it, is refused before anything is done.
void ask_install_dir(RunState& state, std::string_view title, std::string_view question);

// Whether `answer` begins with Y or y.
bool answer_is_yes(const std::string& answer);

// Warns, on the standard error stream, when the install directory is not
// written from a drive's root (vtr, \vtr, c:vtr): the simulators read it
// from their own current folder. Once a run.
void warn_if_relative(RunState& state);

// `dir` followed directly by `name`; ends the run when the result does not fit.
std::string compose_path(std::string_view dir, std::string_view name);

// Ends the run, as compose_path() would, when `dir` followed by
// `longest_name`, the longest name a step puts there, does not fit: the
// directory is refused before the step begins, not halfway through it.
void refuse_if_too_long(std::string_view dir, std::string_view longest_name);

}  // namespace installer

#endif  // VANTREL_INSTALLER_ANSWERS_H_
