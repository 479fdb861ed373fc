// Any bytes as a DOSBox configuration, through the reader of its mount
// lines as each emulator runs them. Besides not crashing, hanging or growing
// without bound, what it reads must hold together: a letter has a folder or
// an unfollowed line, never both; only a letter with a folder (or a relative
// one) is read-only,
// and the CD-ROM letters lie in one run of at most seven; Z: stays DOSBox's
// own; every folder is a folder the host has (here, those under /x or the
// home folder) and is no longer than the input allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dos/dosbox_config.h"

namespace {

const std::string kHome = "/home/ann";

bool fake_is_folder(const std::string& folder) {
  return folder.compare(0, 2, "/x") == 0 || folder.compare(0, kHome.size(), kHome) == 0;
}

// Folders as above; names ending in ".iso" there are images.
dos::HostEntry fake_look(const std::string& path) {
  if (!fake_is_folder(path)) return dos::HostEntry::kMissing;
  bool image = path.size() >= 4 && path.compare(path.size() - 4, 4, ".iso") == 0;
  return image ? dos::HostEntry::kFile : dos::HostEntry::kFolder;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (dos::Emulator emulator :
       {dos::Emulator::kDosBox, dos::Emulator::kDosBoxStaging, dos::Emulator::kDosBoxX}) {
    dos::DosBoxMounts mounts = dos::read_dosbox_mounts(text, kHome, fake_look, emulator);
    int first_cd = -1;
    int last_cd = -1;
    for (int drive = 0; drive < 26; ++drive) {
      const std::string& folder = mounts.folders[drive];
      const std::string& line = mounts.unfollowed[drive];
      check(folder.empty() || line.empty());
      check(!mounts.read_only[drive] || !folder.empty() || mounts.relative[drive]);
      check(folder.empty() || fake_look(folder) == dos::HostEntry::kFolder);
      check(folder.size() <= size + kHome.size());
      check(line.size() <= size);
      check(mounts.from_home[drive].empty() || !line.empty());
      check((folder.empty() && line.empty()) || mounts.mounts_any);
      if (mounts.read_only[drive]) {
        if (first_cd < 0) first_cd = drive;
        last_cd = drive;
      }
    }
    check(first_cd < 0 || last_cd - first_cd < 7);
    check(mounts.folders[25].empty() && mounts.unfollowed[25].empty());
  }
  return 0;
}
