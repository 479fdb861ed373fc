#include "dos/dos_error.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "dos/console.h"
#include "dos/machine.h"

namespace dos {
namespace {

struct ErrorText {
  int code;
  const char* text;
};

// The host's own strerror() differs between C libraries and follows the
// locale; users and tests compare these texts, so the common ones are fixed
// here in the wording the DOS runtime used.
// clang-format off
const ErrorText kErrorTexts[] = {
    {ENOENT, "No such file or directory"}, {EACCES, "Permission denied"},
    {EPERM, "Operation not permitted"},    {EEXIST, "File exists"},
    {ENOSPC, "No space left on device"},   {EISDIR, "Is a directory"},
    {ENOTDIR, "Not a directory"},          {EROFS, "Read-only file system"},
    {EIO, "Input/output error"},           {EMFILE, "Too many open files"},
    {EBADF, "Bad file descriptor"},        {EINVAL, "Invalid argument"},
    {ENAMETOOLONG, "File name too long"},  {EFBIG, "File too large"},
    {EBUSY, "Device or resource busy"},    {EXDEV, "Invalid cross-device link"},
};
// clang-format on

// The user can do nothing about the host's limit but start in a folder
// nearer the root, so the text says what the limit is.
std::string start_folder_too_long_text() {
  std::string text = "the current folder's path is too long for this host";
#if defined(PATH_MAX) && !defined(_WIN32)
  text += " (" + std::to_string(PATH_MAX) + " bytes or more)";
#endif
  return text;
}

}  // namespace

int last_error() { return current_machine().last_error().code(); }

void set_last_error(int code) { set_last_error(code, std::string()); }

void set_last_error(int code, std::string reason) {
  current_machine().last_error().set(code, std::move(reason));
}

const std::string& last_reason() { return current_machine().last_error().reason(); }

const char* error_text(int code) {
  if (code == kChangedWhileCopied) return "it changed while it was copied";
  // The words the DOS runtime gave a sharing violation; the layer's reason
  // says who holds the file.
  if (code == kFileInUse) return "Permission denied";
  if (code == kStartFolderTooLong) {
    static const std::string text = start_folder_too_long_text();
    return text.c_str();
  }
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return std::strerror(code);
}

bool is_permission_error(int code) { return code == EACCES || code == EPERM || code == EROFS; }

void report_reason(const std::string& text) {
  // A name or a line quoted in the reason comes from the host, the user or
  // a configuration: its control characters are shown, never sent to the
  // terminal, which would obey them (a title, a cleared screen).
  std::string line = current_machine().program_name() + ": ";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char shown[8];
      std::snprintf(shown, sizeof shown, "\\x%02X", byte);
      line += shown;
    } else {
      line += c;
    }
  }
  console_error(line + "\n");
}

}  // namespace dos
