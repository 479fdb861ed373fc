// Test fixture: the bytes of a user fix database built from names, and the
// fix list that gives the same fixes, so that a test can state a database in
// a line, damage one field of it, or compare what fixbuild wrote with it.
// The bytes are laid out here by the format's constants, apart from the
// generator's writer.
#ifndef VANTREL_TESTS_SUPPORT_FIX_DATABASE_BYTES_H_
#define VANTREL_TESTS_SUPPORT_FIX_DATABASE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A name entry to write: the name and its fix number.
struct TestFix {
  std::string name;
  int fix;
};

// Word `word` (0 to 4) of fix `fix`'s record: 0xn1 to 0xn5 for fix n, so
// that a listing shows whose record it is.
std::uint16_t test_word(int fix, int word);

// A fix list of one pair for each of `names`, fix i with the words
// test_word(i, 0 to 4) in four hexadecimal digits, CR LF line ends.
std::string fix_list_text(const std::vector<std::string>& names);

// Writes `value` little-endian at `offset` of `bytes`.
void put_word(std::string* bytes, std::size_t offset, std::uint16_t value);
void put_dword(std::string* bytes, std::size_t offset, std::uint32_t value);

// The file offset of index cell `letters` ("AL", "B@").
std::size_t cell_offset(const std::string& letters);

// A database holding the name entries `fixes` in this order and one record
// for each of them, fix n's at position n, with the index cells named in
// `cells` pointing at the entry of that position in `fixes` and every other
// cell 0.
std::string make_database(const std::vector<TestFix>& fixes,
                          const std::vector<std::pair<std::string, int>>& cells);

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_FIX_DATABASE_BYTES_H_
