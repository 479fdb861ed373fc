// The generator's run: the banner, the fix list MINE.IN of the current
// directory read into the fix table, and the user fix database MINE.VTR
// written beside it. No arguments, no settings; otherwise silence unless
// something fails.
#ifndef VANTREL_GENERATOR_FIXBUILD_H_
#define VANTREL_GENERATOR_FIXBUILD_H_

namespace vtr {

// Runs the generator on the current DOS machine; returns the exit status:
// 0, 1 when the list cannot be read or does not fit, 255 when MINE.VTR
// cannot be written.
int run_fixbuild();

}  // namespace vtr

#endif  // VANTREL_GENERATOR_FIXBUILD_H_
