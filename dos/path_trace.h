// Where a path that a user gave led, in words, for the line that says why a
// file could not be opened: a host path in full, and how far a DOS path got
// on its way to a host file (which host folder it reached, and which name
// that folder lacks). Host paths and names in the words are shown with
// their control characters escaped (shown_text.h).
#ifndef VANTREL_DOS_PATH_TRACE_H_
#define VANTREL_DOS_PATH_TRACE_H_

#include <string>
#include <string_view>

namespace dos {

// `host_path` as the host reads it: an absolute path as it is, a relative
// one behind the current folder.
std::string host_path_in_full(std::string_view host_path);

// How far DOS path `dos_path` gets, resolved as a file is opened.
struct DosPathTrace {
  // It names an existing file or folder; `words` is "the host file H" (or
  // "the host folder H").
  bool found = false;
  // Otherwise where it stopped, such as "the host folder H has no NAME",
  // "drive D: is not mapped to a host folder" or "DOS takes no name 'a*b'".
  std::string words;
};
DosPathTrace trace_dos_path(std::string_view dos_path);

}  // namespace dos

#endif  // VANTREL_DOS_PATH_TRACE_H_
