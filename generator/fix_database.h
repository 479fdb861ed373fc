// The user fix database MINE.VTR and its writer. The file holds a header
// with a 27 x 27 index over the first two letters of the names, the fixes'
// name entries sorted by name, and their records in input order; each index
// cell points at the name entry where a run of names with its pair of
// leading letters begins. format/fix_database_layout.h holds the offsets and
// sizes.
#ifndef VANTREL_GENERATOR_FIX_DATABASE_H_
#define VANTREL_GENERATOR_FIX_DATABASE_H_

#include <vector>

#include "dos/dos_file.h"
#include "generator/fix_list.h"

namespace vtr {

// The table's fix numbers in the order of their sort keys, ascending in
// unsigned byte order; the table stays as it is.
std::vector<int> sort_fix_names(const FixTable& table);

// Sorts the names, makes the record offsets file offsets, and writes the
// whole database to `output` (open in binary mode at its start), the index
// last by a seek back. `table` is as read_fix_list leaves it. Returns false
// if a write or the seek failed; the stream keeps the error.
bool write_fix_database(dos::DosFile& output, FixTable* table, const DataArea& data);

}  // namespace vtr

#endif  // VANTREL_GENERATOR_FIX_DATABASE_H_
