// The DOS platform layer: what MS-DOS and its C runtime gave our two
// programs, as a DOS emulator presents them on today's hosts.
//
// Our users run their simulators in an emulator whose drives are host
// folders, so the programs speak DOS on the outside, byte for byte, and this
// layer is the only code that knows host paths and host files:
//
// - Paths are DOS text: "c:\vtr\area01.vtr", a drive letter and colon, then
//   names separated by backslashes (a forward slash separates too). The
//   programs compose them as text; the layer turns them into host paths only
//   when a file is opened, probed, removed or a folder made.
// - Drive letters are host folders, set by DOSDRIVES ("c=/home/ann/dos;
//   d=/mnt/cd") or taken from the mount lines of the user's DOSBox
//   configuration (drive_map.h); without either C: is the folder dos in the
//   home folder. An unmapped drive fails like a missing folder, and one line
//   on the standard error stream says where the map came from and how to map
//   it. A path without a drive letter is on the current drive: the mapped
//   drive that holds the folder the program was started in, or else that
//   folder itself as the root. "." and ".." work on the DOS path and never
//   climb above a drive's root; a symbolic link inside a drive is followed
//   wherever it leads, as DOSBox follows it.
// - Every name goes through DOS's name rules (dos_name.h), as DOSBox applies
//   them: cut to 8.3, in capitals, refused when DOS cannot hold it. A name
//   matches the entry DOS sees under it, whatever the entry's case; a long
//   host name is seen only under its short name (LONGFO~1). A created file
//   gets its DOS name in capitals; writing to an existing file always uses
//   the existing entry.
// - Streams follow the DOS runtime's text and binary modes (dos_file.h),
//   including the Ctrl-Z rules, and never lose a write error.
// - The console keeps the dialogue's bytes and flushes every prompt before it
//   waits for an answer (console.h).
// - Error texts read as the DOS runtime printed them, on every host
//   (dos_error.h).
#ifndef VANTREL_DOS_DOS_H_
#define VANTREL_DOS_DOS_H_

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/file_system.h"

#endif  // VANTREL_DOS_DOS_H_
