// The edit of ZAM's configuration file config.zam, worked out before anything
// is written.
//
// The file is DOS text, opened for update as the DOS program did, which drops
// a Ctrl-Z that is its last byte. The installer's driver line goes at the
// physical end of the file, behind anything a Ctrl-Z before the end hides,
// and always on a line of its own: when the file's last character is no line
// end, a line end goes first. Every byte already in the file stays.
#ifndef VANTREL_INSTALLER_ZAM_CONFIG_H_
#define VANTREL_INSTALLER_ZAM_CONFIG_H_

#include <string>
#include <string_view>
#include <vector>

#include "installer/config_change.h"

namespace installer {

// The text to append to config.zam for the driver in `install_dir`, with "\n"
// for each line end as a text stream writes it (CR LF on disk). `file_end`
// is the end of the file as opened for update, its last character at least;
// "" for an empty file.
std::string zam_config_addition(std::string_view file_end, std::string_view install_dir);

// The edit of config.zam as a whole.
struct ZamConfigEdit {
  std::string addition;           // zam_config_addition(), for the text stream
  std::vector<LineChange> lines;  // the lines it changes, as a dry run tells them
};

// Works out the edit of the file whose bytes, as opened for update, are
// `file` for the driver line of `install_dir`.
ZamConfigEdit edit_zam_config(std::string_view file, std::string_view install_dir);

}  // namespace installer

#endif  // VANTREL_INSTALLER_ZAM_CONFIG_H_
