// install: copies the locator from the install disks into the install
// directory and hooks it up to the simulators the user has, or with
// --uninstall takes it out again, on the real host.
#include <string>
#include <vector>

#include "dos/command_line.h"
#include "dos/disk_drive.h"
#include "dos/dos_error.h"
#include "dos/host/disk_image_host.h"
#include "dos/host/host.h"
#include "dos/machine.h"
#include "installer/install.h"

namespace {

// The name given first is also what main hands to program_name beside argv[0]. The description
// repeats facts kept elsewhere, such as the fourteen regional databases of kRegionalFiles and
// status 1 for a run stopped by a failure, so a change there needs one here.
constexpr dos::ProgramTexts kProgram = {
    "install",
    "Installs the Vantrel add-on from its install disk: run it in the folder\n"
    "that holds the disk's files, or name the disks with --disk. It asks for\n"
    "the install directory (c:\\vtr by default), copies the fourteen regional\n"
    "databases and fixbuild.exe into it, then asks whether you have ZAM and\n"
    "Microsoft Flight Simulator and hooks the add-on into each one you have.\n"
    "Answers are read from the standard input; the DOS drives you name are\n"
    "host folders (see DRIVES in the manual).\n"
    "\n"
    "  --disk SOURCE  the install disk, read as DOS reads it from its drive:\n"
    "               a: as your DOSBox configuration mounts it (a folder, or\n"
    "               floppy images in order), a folder or an image file; a\n"
    "               second --disk is disk 2\n"
    "  --uninstall  take the add-on out again: after the same questions, the\n"
    "               driver lines and vtr.pth files of that directory go, then\n"
    "               the files the installer copied; nothing else is touched\n"
    "  --dry-run    ask the same questions and show every change the run\n"
    "               would make, one a line, without making any\n"
    "\n"
    "Exit status: 0 done (or, with --dry-run, it would be); 1 a file or folder\n"
    "could not be opened, made, written or removed, or an answer could not be\n"
    "read (the message says which; the work done before it stays); 2 a bad\n"
    "command line.\n",
    VANTREL_VERSION,
    "[--disk SOURCE]... [--uninstall] [--dry-run] | --help | --version",
    "vantrel-install(1)",
    "vantrel-install.txt",
};

}  // namespace

// Stacks the disk image host on the real host and the machine on that, then reads the options,
// takes the disks and hands over to one of the two runs, whose result is the exit status. The
// locals are destroyed in reverse order, so each layer outlives what is built on it.
int main(int argc, char** argv) {
  dos::RealHost host;
  dos::DiskImageHost disk_images(host);
  dos::Machine machine(disk_images);
  machine.set_program_name(dos::program_name(argv[0], kProgram.name));
  bool uninstall = false;
  bool dry_run = false;
  dos::CommandLineSyntax syntax;
  std::vector<std::string> sources;
  // The syntax holds pointers to these locals, which the command line reading fills in; --disk may
  // be repeated, so its values gather in a vector.
  syntax.options = {{"--uninstall", &uninstall}, {"--dry-run", &dry_run}};
  syntax.value_options = {{"--disk", &sources}};
  if (int status = 0; dos::command_line_ends_run(argc, argv, kProgram, syntax, &status)) {
    return status;
  }
  dos::DiskDrive disks(disk_images);
  // Taken before either run starts, so a disk that cannot be used ends the program with status 1
  // and nothing asked or changed.
  if (std::string problem; !disks.take(sources, &problem)) {
    dos::report_reason(problem);
    return 1;
  }
  // --dry-run combines with both directions, and both borrow the drive, which lives until main
  // returns.
  return uninstall ? installer::run_uninstall(dry_run, &disks)
                   : installer::run_install(dry_run, &disks);
}
