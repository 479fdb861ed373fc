// Any bytes as a simulator's configuration file, through the real hookups of
// the installer (the ZAM hookup on config.zam, the Flight Simulator hookup on
// config.fs3 or config.fs4), run in this process on files in the scratch
// folder with the answers on the standard input. The file they leave must be
// what a plain model of the edit gives: every original line kept byte for
// byte and in order, but for at most one removed locator line, and the
// driver line last; plus vtr.pth, and the legacy files gone exactly when the
// locator line was.
//
// Input: byte 0 picks the hookup (bit 0: Flight Simulator), for the Flight
// Simulator whether fs3.exe is missing (bit 1, so config.fs4 is edited) and
// whether the configuration file is missing (bit 2); the rest is the file.
//
// The file the hookup leaves then goes through the removal's edit, which
// must take out exactly the lines that are c:\vtr's driver line, its own and
// any the file already held, and keep every other byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/dos_text_model.h"
#include "fuzz/fuzz_folder.h"
#include "installer/driver_lines.h"
#include "installer/fs_hookup.h"
#include "installer/run_state.h"
#include "installer/zam_hookup.h"
#include "tests/support/legacy_files.h"

namespace {

const std::string kZamDriverLine = "driver=c:\\vtr\\vtr.drv\r\n";
const std::string kFsDriverLine = "c:\\vtr\\fsvtr.drv\r\n";
constexpr int kTableLineSize = 80;
constexpr std::size_t kTableEntries = 20;

using test_support::kLegacyFiles;

// Opening for update drops a Ctrl-Z that is the file's last byte.
std::string without_final_ctrl_z(std::string bytes) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  return bytes;
}

// `text` with a line end added when it has text and does not end with one.
std::string ended(std::string text) {
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  return text;
}

// The file's lines by its bytes: each up to and including its LF.
std::vector<std::string> byte_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t lf = bytes.find('\n', at);
    std::size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
    lines.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return lines;
}

bool names_locator(const std::string& entry) {
  static const char kName[] = "locator.drv";
  if (entry.size() < 11) return false;
  for (std::size_t i = 0; i < 11; ++i) {
    char c = entry[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kName[i]) return false;
  }
  return true;
}

// The line (by its number among the file's lines) that the installer
// removes: the last of the first 20 table entries, read as DOS text with an
// 80-byte buffer, that starts a line and begins with locator.drv; -1 if none.
int locator_line(const std::string& kept) {
  std::vector<std::string> entries = fuzz::split_lines(fuzz::decode_dos_text(kept), kTableLineSize);
  int found = -1;
  int line = 0;
  bool starts_line = true;
  for (std::size_t i = 0; i < entries.size() && i < kTableEntries; ++i) {
    if (starts_line && names_locator(entries[i])) found = line;
    starts_line = entries[i].back() == '\n';
    if (starts_line) ++line;
  }
  return found;
}

// The configuration file the Flight Simulator hookup must leave. Without a
// locator line the driver line is appended at the physical end. With one,
// that line goes; the driver line ends the text, so it stands in front of a
// Ctrl-Z inside the file, and what follows that Ctrl-Z stays behind it.
std::string expected_fs_config(const std::string& original, int* removed) {
  std::string kept = without_final_ctrl_z(original);
  *removed = locator_line(kept);
  if (*removed < 0) return ended(kept) + kFsDriverLine;
  std::size_t text_end = std::min(kept.find('\x1a'), kept.size());
  std::vector<std::string> lines = byte_lines(kept.substr(0, text_end));
  std::string head;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (static_cast<int>(i) != *removed) head += lines[i];
  }
  return ended(head) + kFsDriverLine + kept.substr(text_end);
}

// `file` without its lines whose text, less the line end, is `line`.
std::string without_lines(const std::string& file, const std::string& line) {
  std::string kept;
  for (const std::string& each : byte_lines(file)) {
    std::string text = each;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text != line) kept += each;
  }
  return kept;
}

// The removal's edit of `file` for c:\vtr, the one folder these runs know.
void check_removal(const std::string& file, const installer::DriverLineForm& form,
                   const std::string& line) {
  installer::DriverLineRemoval removal = installer::remove_driver_lines(
      file, form, [](std::string_view dir) { return dir == "c:\\vtr"; });
  FUZZ_CHECK(removal.bytes == without_lines(file, line),
             "the removal did not take out exactly the driver lines");
  FUZZ_CHECK(!removal.removed.empty(), "the removal missed the line the hookup added");
}

// Lays out the install disk in the scratch folder, and the answers.
void lay_out_disk(const std::string& answers) {
  fuzz::host().set_input(answers);
  fuzz::put_file("vtr.drv", "ZAM driver");
  fuzz::put_file("zam.vtr", "ZAM database");
  fuzz::put_file("fsvtr.drv", "FS driver");
  fuzz::put_file("fs.vtr", "FS database");
  fuzz::make_dir("vtr");
}

void check_zam(const std::string& config) {
  lay_out_disk("y\nc:\\zam\n");
  fuzz::put_file("zam/config.zam", config);
  installer::RunState state;
  state.install_dir = "c:\\vtr";
  installer::hook_up_zam(state);

  // The last character, read at the physical end, decides the line end; an
  // empty file gets an empty line first.
  std::string kept = without_final_ctrl_z(config);
  std::string head = kept.empty() || kept.back() != '\n' ? kept + "\r\n" : kept;
  FUZZ_CHECK(fuzz::get_file("zam/config.zam") == head + kZamDriverLine,
             "config.zam is not the original with the driver line appended");
  FUZZ_CHECK(fuzz::get_file("zam/VTR.PTH") == "c:\\vtr", "vtr.pth in the ZAM folder");
  check_removal(fuzz::get_file("zam/config.zam"), installer::kZamDriverLine,
                "driver=c:\\vtr\\vtr.drv");
}

void check_fs(const std::string& config, bool with_fs3, bool with_config) {
  lay_out_disk("y\nc:\\fs\n");
  std::string name = with_fs3 ? "fs/config.fs3" : "fs/config.fs4";
  if (with_fs3) fuzz::put_file("fs/fs3.exe", "MZ");
  if (with_config) fuzz::put_file(name, config);
  for (const char* legacy : kLegacyFiles) fuzz::put_file(std::string("fs/") + legacy, legacy);
  fuzz::put_file("fs/area10.fld", "not the locator's");
  installer::RunState state;
  state.install_dir = "c:\\vtr";
  installer::hook_up_fs(state);

  int removed = -1;
  std::string expected = with_config ? expected_fs_config(config, &removed) : kFsDriverLine;
  // A configuration the hookup makes gets its DOS name, in capitals.
  std::string made = with_fs3 ? "fs/CONFIG.FS3" : "fs/CONFIG.FS4";
  FUZZ_CHECK(fuzz::get_file(with_config ? name : made) == expected,
             "the configuration file is not the original less at most the locator line, "
             "with the driver line last");
  for (const char* legacy : kLegacyFiles) {
    FUZZ_CHECK(fuzz::has_file(std::string("fs/") + legacy) == (removed < 0),
               std::string(legacy) + (removed < 0 ? " removed without a locator line"
                                                  : " left behind the removed locator line"));
  }
  FUZZ_CHECK(fuzz::has_file("fs/area10.fld"), "area10.fld removed");
  FUZZ_CHECK(fuzz::get_file("fs/VTR.PTH") == "c:\\vtr", "vtr.pth in the FS folder");
  check_removal(fuzz::get_file(with_config ? name : made), installer::kFsDriverLine,
                "c:\\vtr\\fsvtr.drv");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string config(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::Run run;
  if (data[0] & 1) {
    check_fs(config, (data[0] & 2) == 0, (data[0] & 4) == 0);
  } else {
    check_zam(config);
  }
  return 0;
}
