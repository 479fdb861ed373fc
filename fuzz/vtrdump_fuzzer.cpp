// Fuzz target: any bytes at all, read, checked and listed as vtrdump does,
// must give a report without a crash, a hang or a read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vtrdump/fix_database_dump.h"
#include "vtrdump/fix_database_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fuzzer hands over exactly `size` bytes, so AddressSanitizer catches
  // any read past them.
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vtrdump::FixDatabase database = vtrdump::read_fix_database(bytes);
  std::string listing = vtrdump::format_fix_database(database);
  // A well-formed database always lists its header's worth of lines.
  if (database.problems.empty() && listing.empty()) __builtin_trap();
  return 0;
}
