#include "generator/fixbuild.h"

#include <cerrno>
#include <memory>
#include <new>
#include <string>

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "generator/fix_database.h"
#include "generator/fix_list.h"

namespace {

constexpr char kBanner[] =
    "\nTesmara (R) User-Defined Fix VTR Database Generator"
    "\nCopyright (C) the Vantrel authors. Licensed under the MIT License.\n";
constexpr char kInputName[] = "MINE.IN";
constexpr char kOutputName[] = "MINE.VTR";

// Writes `message` (which ends in its own newline), then ": " and the text
// of error `code` on a line of their own, to the standard error stream, and
// gives back `status` for the program to end with.
int report_error(const char* message, int code, int status) {
  // The only busy file is one whose lock another run holds.
  std::string report = message;
  report += ": ";
  report += code == EBUSY ? "another run is writing it" : dos::error_text(code);
  report += '\n';
  dos::console_error(report);
  return status;
}

// Says why a list that does not fit the tables is refused; status 1.
int report_limit(const char* what, int line, const std::string& limit) {
  dos::console_error(std::string(what) + " in " + kInputName + " at line " + std::to_string(line) +
                     ": at most " + limit + " fit\n");
  return 1;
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
  if (!input.open(kInputName, dos::OpenMode::kRead, dos::DataMode::kText)) {
    return report_error("Unable to open input file MINE.IN\n", dos::last_error(), 1);
  }

  // The whole list is read before MINE.VTR is opened: a list that cannot be
  // written must leave an existing database as it was.
  vtr::ListResult list = vtr::read_fix_list(input, table.get(), &data);
  switch (list.end) {
    case vtr::ListEnd::kComplete:
      break;
    case vtr::ListEnd::kReadError:
      return report_error("Unable to read input file MINE.IN\n", input.error(), 1);
    case vtr::ListEnd::kTooManyFixes:
      return report_limit("Too many fixes", list.line, std::to_string(vtr::kMaxFixes));
    case vtr::ListEnd::kNameTooLong:
      return report_limit("Fix name too long", list.line,
                          std::to_string(vtr::kMaxNameLength) + " characters");
  }

  dos::DosFile output;
  if (!output.open(kOutputName, dos::OpenMode::kWrite, dos::DataMode::kBinary)) {
    return report_error("Unable to open output file MINE.VTR\n", dos::last_error(), 1);
  }
  vtr::write_fix_database(output, table.get(), data);
  // The stream keeps the first write or seek error, and close() reports it
  // with those of the last flush: a short file never ends with status 0.
  if (!output.close()) {
    return report_error("Unable to write output file MINE.VTR\n", dos::last_error(), 255);
  }
  return 0;
}

}  // namespace

namespace vtr {

int run_fixbuild() {
  try {
    return build();
  } catch (const std::bad_alloc&) {
    // Every stream and change gave back what it held on the way out.
    dos::report_reason("out of memory");
    return 1;
  }
}

}  // namespace vtr
