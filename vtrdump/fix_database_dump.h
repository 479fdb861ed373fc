// The listing vtrdump prints for a database: one line a fix in the file's
// order (name, kind, record offset and the five words in hexadecimal), the
// number of fixes, then each index cell that is set, as "AL -> ALPHA".
#ifndef VANTREL_VTRDUMP_FIX_DATABASE_DUMP_H_
#define VANTREL_VTRDUMP_FIX_DATABASE_DUMP_H_

#include <string>

#include "vtrdump/fix_database_reader.h"

namespace vtrdump {

// The listing of `database`, with newline line ends; empty when the file
// was too short to hold a header.
std::string format_fix_database(const FixDatabase& database);

}  // namespace vtrdump

#endif  // VANTREL_VTRDUMP_FIX_DATABASE_DUMP_H_
