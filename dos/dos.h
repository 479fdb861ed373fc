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
//   d=/mnt/cd"); without it C: is the folder dos in the home folder. An
//   unmapped drive fails like a missing folder, and one line on the standard
//   error stream says how to map it. A path without a drive letter is on the
//   current drive: the mapped drive that holds the folder the program was
//   started in, or else that folder itself as the root. "." and ".." work as
//   in DOS and never climb above a drive's root, so no DOS path reaches
//   outside the mapped drives and the start folder.
// - Names match without regard to case, component by component: a DOS tree
//   copied from a floppy holds CONFIG.FS3. A created file gets the case it
//   was given; writing to an existing file always uses the existing entry.
// - Streams follow the DOS runtime's text and binary modes (dos_file.h),
//   including the Ctrl-Z rules, and never lose a write error. A file is
//   changed under a lock (file_lock.h) and written beside itself, so that
//   a failed run, a second run or an interrupt loses nothing of it.
// - The console keeps the dialogue's bytes and flushes every prompt before it
//   waits for an answer (console.h).
// - Error texts read as the DOS runtime printed them, on every host
//   (dos_error.h).
#ifndef VANTREL_DOS_DOS_H_
#define VANTREL_DOS_DOS_H_

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/file_lock.h"
#include "dos/file_system.h"

#endif  // VANTREL_DOS_DOS_H_
