/*
 * Checks the sentence that tells what a stopped run leaves behind, and the exit note that carries
 * it. The tests call the count methods of a RunState as the installation steps would, then compare
 * what_stays() with the expected words and with the last note the host was given. Each test builds
 * its own machine first, because the counts reach the host and the program name through the
 * current machine.
 */
#include "installer/run_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_path.h"
#include "dos/host/host_wrapper.h"
#include "dos/machine.h"
#include "dos/testing/memory_host.h"

namespace installer {
namespace {

// A host that keeps the exit notes it is given, as the exit clean-up would
// write the last one at a signal.
class NoteKeeper final : public dos::HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  // Keeps every note in order in place of passing it on, so a test can tell no note at all from a
  // last one.
  void set_exit_note(const std::string& note) override { notes.push_back(note); }
  std::vector<std::string> notes;
};

// The program "install" on drive C: (/c), where c:\vtr is the host folder
// /c/VTR.
struct InstallMachine {
  InstallMachine() {
    memory.add_dir("/c/VTR");
    memory.add_dir("/c/disk");
    machine.set_program_name("install");
    // Maps c: to /c, which is how c:\vtr comes out as "the host folder /c/VTR" in the expected
    // words.
    dos::set_environment(
        dos::make_environment(dos::parse_drive_map("c=/c", "", "/c/disk"), "/c/disk"));
  }
  // Members are built in this order and each refers to the one before it, so the order must stay.
  dos::MemoryHost memory;
  NoteKeeper host{memory};
  dos::Machine machine{host};
};

RunState into_vtr() {
  RunState state;
  state.install_dir = "c:\\vtr";
  return state;
}

// The counts follow installed_files(): 17 is fourteen regional files, the generator and ZAM's two,
// and 19 adds the Flight Simulator's two.
TEST(RunStateTest, WhatStaysNamesEachKindOfChangeOnce) {
  struct Case {
    const char* name;
    bool made_dir;
    int copies;
    std::vector<std::string> configs;
    std::vector<std::string> pointers;
    std::string words;
  } cases[] = {
      {"nothing", false, 0, {}, {}, ""},
      {"the directory alone",
       true,
       0,
       {},
       {},
       "the directory c:\\vtr (the host folder /c/VTR) was made; it stays, and install "
       "--uninstall takes it out"},
      {"one copy",
       true,
       1,
       {},
       {},
       "1 file was copied to c:\\vtr (the host folder /c/VTR); it stays, and install "
       "--uninstall takes it out"},
      {"copies",
       false,
       16,
       {},
       {},
       "16 files were copied to c:\\vtr (the host folder /c/VTR); they stay, and install "
       "--uninstall takes them out"},
      {"a hookup",
       false,
       17,
       {"c:\\zam\\config.zam"},
       {"c:\\zam\\vtr.pth"},
       "17 files were copied to c:\\vtr (the host folder /c/VTR), a driver line was added to "
       "c:\\zam\\config.zam, and c:\\zam\\vtr.pth was written; they stay, and install "
       "--uninstall takes them out"},
      {"two hookups",
       false,
       19,
       {"c:\\zam\\config.zam", "c:\\fs\\config.fs3"},
       {"c:\\zam\\vtr.pth", "c:\\fs\\vtr.pth"},
       "19 files were copied to c:\\vtr (the host folder /c/VTR), driver lines were added to "
       "c:\\zam\\config.zam and c:\\fs\\config.fs3, and c:\\zam\\vtr.pth and c:\\fs\\vtr.pth "
       "were written; they stay, and install --uninstall takes them out"},
  };
  for (const Case& c : cases) {
    // A fresh machine for each case, so that no note is left over from the one before.
    InstallMachine dos;
    RunState state = into_vtr();
    // In the "one copy" case the directory is counted too, yet the words name only the file: a
    // copy implies the directory.
    if (c.made_dir) state.count_made_dir();
    for (int i = 0; i < c.copies; ++i) state.count_copy();
    for (const std::string& config : c.configs) state.count_config_change(config);
    for (const std::string& pointer : c.pointers) state.count_path_pointer(pointer);
    EXPECT_EQ(state.what_stays(), c.words) << c.name;
    // The exit clean-up always holds the line as it stands.
    std::string last = dos.host.notes.empty() ? "" : dos.host.notes.back();
    // The nothing case makes no count, so no note is expected, not one with an empty sentence.
    EXPECT_EQ(last, c.words.empty() ? "" : "install: " + c.words + "\n") << c.name;
  }
}

TEST(RunStateTest, ADryRunCountsNothingAndLeavesNoNote) {
  InstallMachine dos;
  RunState state = into_vtr();
  state.dry_run = true;
  state.count_made_dir();
  state.count_copy();
  state.count_config_change("c:\\zam\\config.zam");
  state.count_path_pointer("c:\\zam\\vtr.pth");
  EXPECT_EQ(state.what_stays(), "");
  EXPECT_EQ(dos.host.notes, std::vector<std::string>{});
}

TEST(RunStateTest, ControlCharactersOfATypedDirectoryAreShownEscaped) {
  InstallMachine dos;
  RunState state;
  // The hex escape ends at the bracket, so this is an ESC byte followed by [2J, which would clear
  // a terminal if printed raw.
  state.install_dir = "c:\\v\x1b[2J";
  state.count_copy();
  EXPECT_EQ(state.what_stays().find('\x1b'), std::string::npos) << state.what_stays();
  // Dropping the byte would satisfy the check above; this one requires it to be spelled out as
  // \x1B.
  EXPECT_NE(state.what_stays().find("c:\\v\\x1B[2J"), std::string::npos) << state.what_stays();
}

}  // namespace
}  // namespace installer
