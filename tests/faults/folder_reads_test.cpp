// What a full installation costs in folder listings when the folders it
// works in are large: each folder is read once, however many lookups and
// changes the run makes, on a host whose clock ticks as a real disk's does
// (a change leaves the folder's stamp within the tick of the look before
// it, so that the stamp alone cannot tell that nothing else changed).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"
#include "installer/install.h"
#include "tests/support/install_disk.h"

namespace {

// Both hookups: the answers of a run that installs into C:\VTR and changes
// the Flight Simulator's configuration in C:\FS.
const std::string kAnswers = "\nn\ny\nc:\\fs\n";
const int kEntries = 100000;

void lay_out(dos::MemoryHost& host) {
  for (const auto& [name, bytes] : test_support::whole_disk_files())
    host.add_file("/disk/" + name, bytes);
  host.add_file("/c/fs/fs3.exe", "FS3");
  host.add_file("/c/fs/config.fs3", "[config]\r\nLOCATOR.DRV\r\n");
  // Long names, so that DOS sees each under a made-up name.
  for (const char* folder : {"/c", "/c/vtr", "/disk"}) {
    for (int i = 0; i < kEntries; ++i) {
      host.add_file(std::string(folder) + "/entry number " + std::to_string(i), "");
    }
  }
  host.set_env("DOSDRIVES", "c=/c");
  host.set_current_dir("/disk");
}

TEST(FolderReadsTest, AFullInstallationReadsEachLargeFolderOnce) {
  dos::MemoryHost memory;
  memory.set_clock_tick(1000);
  lay_out(memory);
  memory.pass_time(2000);
  memory.set_input(kAnswers);
  dos::FailingHost counting(memory, 0, 0);
  counting.keep_log();
  {
    dos::Machine machine(counting);
    ASSERT_EQ(installer::run_install(), 0) << memory.output();
  }
  ASSERT_EQ(memory.file("/c/fs/config.fs3"), "[config]\r\nc:\\vtr\\fsvtr.drv\r\n");
  std::map<std::string, int> listings;
  for (const std::string& call : counting.call_log()) ++listings[call];
  for (const char* folder : {"/c", "/c/vtr", "/disk"})
    EXPECT_EQ(listings[std::string("list_dir(") + folder + ")"], 1) << folder;
}

}  // namespace
