// The generator's run: the banner, the fix list MINE.IN of the current
// directory read into the fix table, and the user fix database MINE.VTR
// written beside it. No arguments, no settings; otherwise silence unless
// something fails, or, when a person watches the standard error stream,
// the list reads otherwise than it looks. And its check, which reads
// MINE.IN the same way and tells where.
#ifndef VANTREL_GENERATOR_FIXBUILD_H_
#define VANTREL_GENERATOR_FIXBUILD_H_

namespace vtr {

// Runs the generator on the current DOS machine; returns the exit status:
// 0, 1 when the list cannot be read or does not fit, 255 when MINE.VTR
// cannot be written. When its standard error stream is a terminal and
// MINE.VTR was written from a list that --check would tell of, one line
// there says how many lines of it were read otherwise than they look.
int run_fixbuild();

// Reads MINE.IN of the current DOS machine as run_fixbuild() does, writes
// nothing, and prints a line on the standard output for each line of the
// list that is read otherwise than it looks; returns 0 when there is none,
// 1 when there is, 2 when MINE.IN cannot be read (the reason on the
// standard error stream).
int run_fixbuild_check();

}  // namespace vtr

#endif  // VANTREL_GENERATOR_FIXBUILD_H_
