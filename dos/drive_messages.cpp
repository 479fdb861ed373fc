/*
 * Turns the fields of a DriveMap into sentences that say what is wrong with a drive and show a
 * setting that would help. drive_map_source names the map's origin, and describe_drive_map and
 * report_drive build their text around it, while report_map_problems reads the map's lists and
 * configuration fields itself. The two report functions hand each sentence to report_reason; the
 * other two only return text. Drives are indexes from 0 for A:, so C: is 2 throughout.
 */
#include "dos/drive_messages.h"

#include "dos/dos_error.h"
#include "dos/host/host_conventions.h"
#include "dos/machine.h"
#include "dos/shown_text.h"

namespace dos {
namespace {

Host& host() { return current_machine().host(); }

// Needs a drive of 0 or more: 2 gives C, but -1 would give '@', so report_drive deals with a
// negative drive before calling this.
std::string letter_of(int drive) { return std::string(1, static_cast<char>('A' + drive)); }

std::string lower_letter_of(int drive) { return std::string(1, static_cast<char>('a' + drive)); }

// An example DOSDRIVES setting that maps C: and, when it is another letter,
// `drive` too.
std::string example_setting(int drive) {
  const ExampleFolders& example = host().conventions().example_folders;
  std::string value = std::string("c=") + example.dos;
  // C: is already in the value, so drive 2 adds nothing; drive 4 appends ;e= and the second
  // example folder.
  if (drive != 2) value += ";" + lower_letter_of(drive) + "=" + example.other;
  return shell_setting(host(), "DOSDRIVES", value);
}

}  // namespace

std::string drive_map_source(const DriveMap& map) {
  switch (map.source) {
    case MapSource::kDosDrives:
      return "DOSDRIVES";
    case MapSource::kDosBoxConfig:
      return map.config_file;
    case MapSource::kDefault:
      break;
  }
  // A default map that names a configuration file without a problem is the case of a file that
  // gave no drive. With a problem set, report_map_problems tells of it, and saying that the file
  // mounts nothing would mislead.
  if (!map.config_file.empty() && map.config_problem.empty())
    return "the default drive map (C: is the folder dos in your home folder; " + map.config_file +
           " mounts no drive)";
  return "the default drive map (C: is the folder dos in your home folder)";
}

std::string describe_drive_map(const DriveMap& map) {
  std::string drives;
  for (int drive = 0; drive < static_cast<int>(map.folders.size()); ++drive) {
    if (map.folders[drive].empty()) continue;
    // The list is still empty only at the first mapped drive, which therefore gets no comma before
    // it. shown_text makes control characters visible: the byte 1B in a folder name appears as
    // \x1B.
    drives += (drives.empty() ? "" : ", ") + letter_of(drive) + ": is the host folder " +
              shown_text(map.folders[drive]) + (map.read_only[drive] ? " (a CD-ROM drive)" : "");
  }
  return drive_map_source(map) + ": " + (drives.empty() ? "no drive is mapped" : drives);
}

void report_map_problems(const DriveMap& map) {
  const ExampleFolders& example = host().conventions().example_folders;
  for (const std::string& entry : map.bad_entries) {
    report_reason(
        "cannot read DOSDRIVES entry '" + entry +
        "'; write entries as letter=folder separated by ';', for example " +
        shell_setting(host(), "DOSDRIVES", std::string("c=") + example.dos + ";d=" + example.cd) +
        "");
  }
  for (const std::string& entry : map.repeated_entries) {
    report_reason("DOSDRIVES entry '" + entry +
                  "' maps a drive that an earlier entry maps; the earlier entry counts, as the "
                  "first mount of a drive does in DOSBox");
  }
  // A user who has tried two emulators may start the other one: an
  // installation it never sees is worth a word before anything is made.
  if (!map.passed_over.empty()) {
    std::string others;
    for (std::size_t i = 0; i < map.passed_over.size(); ++i) {
      // The last name is joined with "and", the earlier ones with commas: three names give "a, b
      // and c", two give "a and b".
      if (i > 0) others += i + 1 == map.passed_over.size() ? " and " : ", ";
      others += map.passed_over[i];
    }
    report_reason(map.config_file +
                  " was changed last of the emulators' configurations, so the drives were read "
                  "from it and " +
                  others + (map.passed_over.size() == 1 ? " was" : " were") +
                  " passed over; to take the drives of another, set DOSDRIVES to its file, for "
                  "example " +
                  shell_setting(host(), "DOSDRIVES", map.passed_over[0]));
  }
  if (!map.config_problem.empty()) {
    report_reason("cannot take the drives from " + map.config_file + ": " + map.config_problem +
                  "; using the default drive map (C: is the folder dos in "
                  "your home folder)");
  }
}

void report_drive(const DriveMap& map, int drive, const std::string& root) {
  // Asking also marks the drive as told, so later calls for it are silent until the environment is
  // replaced. The start folder's -1 goes through the same check.
  if (!current_machine().environment().first_report_of(drive)) return;
  if (drive < 0) {
    report_reason(
        "the folder this program was started in is gone or is not in a mapped "
        "drive (" +
        (root.empty() ? std::string("no current folder") : root) +
        "); start it from a folder that exists");
    return;
  }
  std::string letter = letter_of(drive);
  // Checked before the empty root, because such a drive does have a line in the configuration and
  // calling it unmapped would mislead.
  if (!map.unfollowed[drive].empty()) {
    // A relative folder depends on where DOSBox starts; from a desktop
    // menu that is the home folder.
    std::string what = map.from_home[drive].empty()
                           ? "(a disk image or a relative folder)"
                           : "(a folder relative to where DOSBox starts: " + map.from_home[drive] +
                                 " when it starts in your home folder, as from a desktop menu)";
    report_reason("drive " + letter + ": is mapped by the line '" + map.unfollowed[drive] +
                  "' of " + map.config_file + ", which this program cannot follow " + what +
                  "; mount a folder by its full path there, or set DOSDRIVES, for example " +
                  example_setting(drive));
  } else if (root.empty()) {
    std::string how = map.source == MapSource::kDosBoxConfig
                          ? "mount it in " + map.config_file + " (mount " + lower_letter_of(drive) +
                                " " + host().conventions().example_folders.other +
                                ") or set DOSDRIVES, for example " + example_setting(drive)
                          : "map it with DOSDRIVES, for example " + example_setting(drive);
    // A configuration that mounts nothing: a mount line there tells too.
    if (map.source == MapSource::kDefault && !map.config_file.empty() && map.config_problem.empty())
      how += ", or with a mount line in " + map.config_file + " (mount " + lower_letter_of(drive) +
             " " + host().conventions().example_folders.other + ")";
    report_reason("drive " + letter + ": is not mapped to a host folder in " +
                  drive_map_source(map) + "; " + how);
  } else {
    // Here a path is named but is not a folder. A default map has no line to edit, so its user is
    // sent to DOSDRIVES as well.
    report_reason("drive " + letter + ": is mapped to " + root + " in " + drive_map_source(map) +
                  ", which is not a folder; create it or change " +
                  (map.source == MapSource::kDosBoxConfig ? map.config_file : "DOSDRIVES"));
  }
}

}  // namespace dos
