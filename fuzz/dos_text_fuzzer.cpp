// Any bytes read as a DOS text file, through every way the programs read
// text (read_line with a line limit, read_char), compared with a plain
// decoder of the DOS text rules; and the same bytes opened for update, where
// the programs read the last character and append a line.
//
// Input: byte 0 picks the line limit (2 to 129 bytes with the terminator),
// byte 1 the way of reading and whether the file is opened for update, byte
// 2 whether (0xFC and above) and how far the content is pushed to the stream's
// 64 KiB buffer edge; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos_file.h"
#include "fuzz/dos_text_model.h"
#include "fuzz/fuzz_folder.h"

namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr std::size_t kStreamBuffer = 64 * 1024;

// read_line must give the model's lines byte for byte (NULs included) and
// never write past its limit.
void check_lines(dos::DosFile* file, const std::string& text, int size) {
  std::vector<std::string> expected = fuzz::split_lines(text, size);
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '#');
  std::size_t length = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string& line = expected[i];
    FUZZ_CHECK(
        file->read_line(buffer.data(), size, &length) == buffer.data() && length == line.size(),
        "line " + std::to_string(i) + " missing");
    FUZZ_CHECK(
        std::memcmp(buffer.data(), line.data(), line.size()) == 0 && buffer[line.size()] == '\0',
        "line " + std::to_string(i) + " differs");
    FUZZ_CHECK(buffer[static_cast<std::size_t>(size)] == '#', "read_line wrote past its limit");
  }
  FUZZ_CHECK(file->read_line(buffer.data(), size, &length) == nullptr, "a line after the end");
  FUZZ_CHECK(file->read_line(buffer.data(), size, &length) == nullptr, "the end did not last");
}

void check_chars(dos::DosFile* file, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = file->read_char();
    FUZZ_CHECK(c == static_cast<unsigned char>(text[i]),
               "character " + std::to_string(i) + " differs");
  }
  FUZZ_CHECK(file->read_char() == dos::DosFile::kEnd, "a character after the end");
}

// Reads the `filler` characters the input was pushed to the buffer's edge
// with, as one line: the checks then read the bytes around the edge by
// their way, without reading 64 KiB a character at a time.
void skip_filler(dos::DosFile* file, std::size_t filler) {
  static std::vector<char> buffer(kStreamBuffer + 1);
  std::size_t length = 0;
  FUZZ_CHECK(
      file->read_line(buffer.data(), static_cast<int>(filler) + 1, &length) == buffer.data() &&
          length == filler && std::string(buffer.data(), length) == std::string(filler, 'x'),
      "the filler differs");
}

void check_reading(dos::DosFile* file, const std::string& whole_text, int size, int way,
                   std::size_t filler) {
  if (filler > 0) skip_filler(file, filler);
  std::string text = whole_text.substr(filler);
  if (way == 0) {
    check_lines(file, text, size);
  } else {
    check_chars(file, text);
  }
  FUZZ_CHECK(file->error() == 0, "a read error on a plain file");
}

// Opening for update drops one Ctrl-Z that is the last byte; reading the
// last character works at the physical end, behind any other Ctrl-Z; the
// appended line lands at the physical end with CR LF.
void check_update(const std::string& bytes, int size, int way, std::size_t filler) {
  std::string kept = bytes;
  if (!kept.empty() && static_cast<unsigned char>(kept.back()) == kCtrlZ) kept.pop_back();

  dos::DosFile file;
  FUZZ_CHECK(file.open("CONFIG.TXT", dos::OpenMode::kUpdate, dos::DataMode::kText),
             "cannot open for update");
  FUZZ_CHECK(fuzz::get_file("config.txt") == kept, "opening for update changed the file wrongly");
  check_reading(&file, fuzz::decode_dos_text(kept), size, way, filler);

  if (kept.empty()) {
    FUZZ_CHECK(!file.seek_before_end(), "a last character in an empty file");
  } else {
    FUZZ_CHECK(file.seek_before_end(), "cannot reach the last character");
    unsigned char last = static_cast<unsigned char>(kept.back());
    int expected = last == kCtrlZ ? dos::DosFile::kEnd : last;
    FUZZ_CHECK(file.read_char() == expected, "the last character differs");
  }
  FUZZ_CHECK(file.seek_end(), "cannot reach the end");
  FUZZ_CHECK(file.write_text("driver=c:\\vtr\\vtr.drv\n"), "append failed");
  FUZZ_CHECK(file.close(), "close failed");
  FUZZ_CHECK(fuzz::get_file("config.txt") == kept + "driver=c:\\vtr\\vtr.drv\r\n",
             "the appended line is not at the physical end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  int line_size = 2 + data[0] % 128;
  int way = data[1] % 2;
  bool update = (data[1] & 0x80) != 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  std::size_t filler = 0;
  if (data[2] >= 0xFC) {
    // Filler without line ends puts the interesting bytes at, or just
    // before, the edge of the stream's buffer.
    filler = kStreamBuffer - (data[2] & 0x03) - 1;
    bytes.insert(0, filler, 'x');
  }

  fuzz::Run run;
  if (update) {
    fuzz::put_file("config.txt", bytes);
    check_update(bytes, line_size, way, filler);
    return 0;
  }
  fuzz::put_file("in.txt", bytes);
  dos::DosFile file;
  FUZZ_CHECK(file.open("IN.TXT", dos::OpenMode::kRead, dos::DataMode::kText), "cannot open");
  check_reading(&file, fuzz::decode_dos_text(bytes), line_size, way, filler);
  FUZZ_CHECK(file.close(), "close failed");
  return 0;
}
