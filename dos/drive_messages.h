// The lines on the standard error stream that explain the drive map: a
// setting or configuration that could not be used, and a drive that cannot
// be reached. Each says where the map came from, so that the user knows
// what to change.
#ifndef VANTREL_DOS_DRIVE_MESSAGES_H_
#define VANTREL_DOS_DRIVE_MESSAGES_H_

#include <string>

#include "dos/drive_map.h"

namespace dos {

// Reports what could not be used in making `map` (bad or repeated DOSDRIVES
// entries, a configuration that could not be read), and which emulators'
// configurations were passed over for the one changed last.
void report_map_problems(const DriveMap& map);

// Reports, once a run for each drive (MachineEnvironment::first_report_of), that `drive` of `map`
// (-1: the drive of the start folder, `root`) cannot be reached.
void report_drive(const DriveMap& map, int drive, const std::string& root);

// Where `map` came from, as the messages name it ("DOSDRIVES", a
// configuration file, or the default map).
std::string drive_map_source(const DriveMap& map);

// Where `map` came from and the host folder of each drive it maps, as a dry
// run names them before its changes: "DOSDRIVES: C: is the host folder
// /home/ann/dos, D: is the host folder /mnt/cd (a CD-ROM drive)".
std::string describe_drive_map(const DriveMap& map);

}  // namespace dos

#endif  // VANTREL_DOS_DRIVE_MESSAGES_H_
