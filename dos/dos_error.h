// Error codes and their texts, as the DOS C runtime keeps them: every failing
// operation of the platform layer leaves its code in one "last error", and the
// programs print the text of that code where the DOS program printed
// strerror(errno). Where the code alone would not tell the user why, the
// layer records its reason in words beside it. Each machine keeps its own
// last error (machine.h); the free functions work on the current machine's.
#ifndef VANTREL_DOS_DOS_ERROR_H_
#define VANTREL_DOS_DOS_ERROR_H_

#include <string>
#include <utility>

namespace dos {

// The layer's own codes, beside the host's errno values (which are all
// positive). The folder the program was started in has a path longer than
// the host's calls take, so nothing can be found from it:
constexpr int kStartFolderTooLong = -1;
// A file's size changed while it was copied, so the copy would be torn:
constexpr int kChangedWhileCopied = -2;
// A file is open in another program that lets no other program at it (a
// sharing or lock violation), which the Windows host leaves in errno:
constexpr int kFileInUse = -3;

// The last error of one machine and the reason recorded with it.
class LastError {
 public:
  // The code of the last failed operation, 0 if none failed.
  int code() const { return code_; }

  // The reason recorded with the code, "" when there is none.
  const std::string& reason() const { return reason_; }

  // Records `code` with `reason`; the reason of an earlier failure goes.
  void set(int code, std::string reason) {
    code_ = code;
    reason_ = std::move(reason);
  }

 private:
  int code_ = 0;
  std::string reason_;
};

// The code of the last failed operation (a host errno value or the layer's
// own code), 0 if none failed.
int last_error();

// Records `code` as the last error; the layer calls it on every failure.
// The reason of an earlier failure goes.
void set_last_error(int code);

// Records `code` as the last error with `reason`, the words that say why
// the layer failed where the code alone would not (another run's lock, a
// link a run as root does not follow): the caller that tells the user about
// the failure tells the reason with it.
void set_last_error(int code, std::string reason);

// The reason recorded with the last error, "" when there is none.
const std::string& last_reason();

// The text for `code` as the DOS C runtime prints it, the same on every host
// and in every locale for the errors the programs can meet.
const char* error_text(int code);

// Whether `code` is a refusal of permission (the host's or a read-only
// file system's) rather than a fault.
bool is_permission_error(int code);

// Tells the user why something failed or what was done instead: one line
// on the standard error stream, the program's name (Machine::program_name())
// in front of `text`, whose control characters are shown escaped (\x1B).
void report_reason(const std::string& text);

}  // namespace dos

#endif  // VANTREL_DOS_DOS_ERROR_H_
