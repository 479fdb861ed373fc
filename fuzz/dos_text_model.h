// A plain model of DOS text as the C runtime read it, for the fuzz targets to
// check the real streams and the programs' readers against. It is written
// apart from dos/ on purpose: the simplest code that follows the rules.
#ifndef VANTREL_FUZZ_DOS_TEXT_MODEL_H_
#define VANTREL_FUZZ_DOS_TEXT_MODEL_H_

#include <string>
#include <vector>

namespace fuzz {

// The text a DOS program reads from `bytes` in text mode: the first Ctrl-Z
// ends it, CR LF is one newline, every other byte (a lone CR, a bare LF,
// NUL) is itself.
std::string decode_dos_text(const std::string& bytes);

// The lines fgets() with a buffer of `size` bytes gives for `text`: at most
// size - 1 characters each, ending after a newline when one comes first.
std::vector<std::string> split_lines(const std::string& text, int size);

}  // namespace fuzz

#endif  // VANTREL_FUZZ_DOS_TEXT_MODEL_H_
