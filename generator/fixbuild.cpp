#include "generator/fixbuild.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/file_change.h"
#include "dos/machine.h"
#include "dos/path_explainer.h"
#include "generator/fix_database.h"
#include "generator/fix_list.h"
#include "generator/list_check.h"

namespace {

constexpr char kBanner[] =
    "\nTesmara (R) User-Defined Fix VTR Database Generator"
    "\nCopyright (C) the Vantrel authors. Licensed under the MIT License.\n";
constexpr char kInputName[] = "MINE.IN";
constexpr char kOutputName[] = "MINE.VTR";

// Writes `message` (which ends in its own newline), then ": " and the text
// of error `code` on a line of their own, to the standard error stream, and
// gives back `status` for the program to end with; the file `file` failed.
int report_error(const char* message, const char* file, int code, int status) {
  // What the layer knows of the cause (whose lock it is), or what the user
  // can do at the file (clear its read-only mark, close it in the program
  // that holds it), comes first.
  std::string reason = dos::last_reason();
  if (reason.empty()) reason = dos::file_refusal_reason(file, code);
  if (!reason.empty()) dos::report_reason(reason);
  // The only busy file is one whose lock another run holds.
  std::string report = message;
  report += ": ";
  report += code == EBUSY ? "another run is writing it" : dos::error_text(code);
  report += '\n';
  dos::console_error(report);
  return status;
}

// Says why a list that the reader refused cannot be written; status 1.
int report_refusal(const vtr::ListResult& list) {
  std::string why = vtr::refusal_text(list, kInputName);
  // The limits keep the words they have always had; the encoding is a
  // reason of our own and says whose it is.
  if (list.end == vtr::ListEnd::kUtf16) {
    dos::report_reason(why);
  } else {
    dos::console_error(why + "\n");
  }
  return 1;
}

// Tells a person who watches the run how many lines of the list that
// `reading` and `list` account for were read otherwise than they look, and
// how to see them; nothing when the list reads as it looks.
void advise_check(const vtr::ListReading& reading, const vtr::ListResult& list) {
  // The database is written by now: no want of memory for the advice may
  // change the run's status.
  try {
    std::string account = vtr::explain_reading(reading, list, kInputName);
    auto lines = std::count(account.begin(), account.end(), '\n');
    if (lines == 0) return;
    std::string command = dos::current_machine().program_name() + " --check";
    dos::report_reason(std::to_string(lines) + (lines == 1 ? " line" : " lines") + " of " +
                       kInputName + (lines == 1 ? " was" : " were") + " read otherwise than " +
                       (lines == 1 ? "it looks" : "they look") + ": run '" + command +
                       "' to see where");
  } catch (const std::bad_alloc&) {
    // Without the memory for it, the run goes without the advice.
  }
}

// Opens MINE.IN for reading, as a list only when it is a plain file: a FIFO
// or a device gives what its writer sends, often nothing at all, and that
// would replace the user's database with an empty one. False, with the last
// error set (EINVAL and a reason for a file that is not plain), otherwise.
bool open_list(dos::DosFile* input) {
  if (!input->open(kInputName, dos::OpenMode::kRead, dos::DataMode::kText)) return false;
  dos::set_last_error(0);
  if (input->is_regular_file()) return true;
  int error = dos::last_error();
  std::string reason = error != 0 ? dos::last_reason()
                                  : std::string(kInputName) +
                                        " is not a plain file, and only a plain file is read "
                                        "as the list of fixes";
  input->close();
  dos::set_last_error(error != 0 ? error : EINVAL, reason);
  return false;
}

// The run's sequence, top to bottom; returns the exit status.
int build() {
  dos::console_write(kBanner);

  std::unique_ptr<unsigned char[]> data_bytes(new (std::nothrow) unsigned char[vtr::kDataAreaSize]);
  if (!data_bytes) {
    dos::console_write("malloc failed\n");
    return 1;
  }
  vtr::DataArea data;
  data.bytes = data_bytes.get();

  // The fix table starts zeroed, as the DOS program's static one did.
  auto table = std::make_unique<vtr::FixTable>();

  dos::DosFile input;
  if (!open_list(&input)) {
    return report_error("Unable to open input file MINE.IN\n", kInputName, dos::last_error(), 1);
  }

  // A person at the terminal is told when the list reads otherwise than it
  // looks, as git gives its advice there; a script or a pipe sees what the
  // DOS program showed, and the reading keeps no account for it.
  bool advise = dos::current_machine().host().is_terminal(dos::kStderr);
  vtr::ListReading reading;

  // The whole list is read before MINE.VTR is opened: a list that cannot be
  // written must leave an existing database as it was.
  vtr::ListResult list = vtr::read_fix_list(input, table.get(), &data, advise ? &reading : nullptr);
  switch (list.end) {
    case vtr::ListEnd::kComplete:
      break;
    case vtr::ListEnd::kReadError:
      return report_error("Unable to read input file MINE.IN\n", kInputName, input.error(), 1);
    case vtr::ListEnd::kTooManyFixes:
    case vtr::ListEnd::kNameTooLong:
    case vtr::ListEnd::kUtf16:
      return report_refusal(list);
  }

  dos::FileChange change;
  dos::DosFile* output =
      change.lock(kOutputName) ? change.write_anew(dos::DataMode::kBinary) : nullptr;
  if (output == nullptr) {
    return report_error("Unable to open output file MINE.VTR\n", kOutputName, dos::last_error(), 1);
  }
  vtr::write_fix_database(*output, table.get(), data);
  // The stream keeps the first write or seek error, and the commit reports
  // it with those of the last flush: a short file never ends with status 0.
  if (!change.commit()) {
    return report_error("Unable to write output file MINE.VTR\n", kOutputName, dos::last_error(),
                        255);
  }
  if (advise) advise_check(reading, list);
  return 0;
}

// The check's sequence: MINE.IN read as build() reads it, and told line by
// line, with nothing written; returns the exit status, as diff's.
int check() {
  constexpr int kNothingToSay = 0;
  constexpr int kSaid = 1;
  constexpr int kTrouble = 2;
  dos::DosFile input;
  if (!open_list(&input)) {
    if (!dos::last_reason().empty()) dos::report_reason(dos::last_reason());
    dos::report_reason(std::string("cannot open ") + kInputName + ": " +
                       dos::error_text(dos::last_error()));
    return kTrouble;
  }
  std::unique_ptr<unsigned char[]> data_bytes(new unsigned char[vtr::kDataAreaSize]);
  vtr::DataArea data;
  data.bytes = data_bytes.get();
  auto table = std::make_unique<vtr::FixTable>();
  vtr::ListReading reading;
  vtr::ListResult list = vtr::read_fix_list(input, table.get(), &data, &reading);
  if (list.end == vtr::ListEnd::kReadError) {
    dos::report_reason(std::string("cannot read ") + kInputName + ": " +
                       dos::error_text(input.error()));
    return kTrouble;
  }
  std::string account = vtr::explain_reading(reading, list, kInputName);
  dos::console_write(account);
  if (!dos::console_flush()) {
    dos::report_reason("cannot write the check: " +
                       std::string(dos::error_text(dos::last_error())));
    return kTrouble;
  }
  return account.empty() ? kNothingToSay : kSaid;
}

// Runs `sequence`, ending with `memory_status` when memory runs out.
int run_reporting_memory(int (*sequence)(), int memory_status) {
  try {
    return sequence();
  } catch (const std::bad_alloc&) {
    // Every stream and change gave back what it held on the way out.
    dos::report_reason("out of memory");
    return memory_status;
  }
}

}  // namespace

namespace vtr {

int run_fixbuild() { return run_reporting_memory(build, 1); }

int run_fixbuild_check() { return run_reporting_memory(check, 2); }

}  // namespace vtr
