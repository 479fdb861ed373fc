// Text that comes from outside the program (a typed argument, a host path,
// a line of the user's file) as a message shows it: each control character
// as \xNN, so that what a user or a file holds can never move the cursor,
// set the terminal's title or clear the screen. Every other byte, UTF-8
// among them, is shown as it is.
#ifndef VANTREL_DOS_SHOWN_TEXT_H_
#define VANTREL_DOS_SHOWN_TEXT_H_

#include <string>
#include <string_view>

namespace dos {

// `text` with each byte below 0x20 and the byte 0x7F written as \xNN.
std::string shown_text(std::string_view text);

}  // namespace dos

#endif  // VANTREL_DOS_SHOWN_TEXT_H_
