// A second installer that runs at the worst moment of the first: between
// the first's read of the Flight Simulator's configuration and its rewrite.
// The first holds the file's lock from the read to the rewrite, so the
// second must stop at that file and leave it alone; without the lock, the
// second's line would go in and the first's rewrite would drop it. The
// second run is started by a hook of the failing host, in this process, on
// the same in-memory host, at the first run's first call of its rewrite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"
#include "installer/install.h"
#include "tests/support/install_disk.h"

namespace {

const std::string kAnswers = "\nn\ny\nc:\\fs\n";
const std::string kSecondAnswers = "c:\\nav\nn\ny\nc:\\fs\n";

void lay_out(dos::MemoryHost& host) {
  for (const auto& [name, bytes] : test_support::base_disk_files())
    host.add_file("/disk/" + name, bytes);
  for (const auto& [name, bytes] : test_support::hookup_disk_files())
    host.add_file("/disk/" + name, bytes);
  host.add_file("/c/fs/fs3.exe", "FS3");
  host.add_file("/c/fs/config.fs3", "[config]\r\nLOCATOR.DRV\r\n");
  host.set_env("DOSDRIVES", "c=/c");
  host.set_current_dir("/disk");
}

TEST(SecondRunTest, ASecondInstallerBetweenTheReadAndTheRewriteStopsAtTheFile) {
  // Where the rewrite starts: its first look at the file it replaces.
  long rewrite = 0;
  {
    dos::MemoryHost memory;
    lay_out(memory);
    memory.set_input(kAnswers);
    dos::FailingHost counting(memory, 0, 0);
    counting.keep_log();
    dos::Machine machine(counting);
    ASSERT_EQ(installer::run_install(), 0) << memory.output();
    const std::vector<std::string>& log = counting.call_log();
    for (std::size_t i = 0; i < log.size() && rewrite == 0; ++i) {
      if (log[i] == "can_write(/c/fs/config.fs3)") rewrite = static_cast<long>(i) + 1;
    }
    ASSERT_NE(rewrite, 0) << "the rewrite was not found";
  }

  dos::MemoryHost memory;
  lay_out(memory);
  memory.set_input(kAnswers);
  dos::FailingHost host(memory, 0, 0);
  int second_status = -1;
  std::string second_output;
  host.before_call(rewrite, [&] {
    memory.set_input(kSecondAnswers);
    std::size_t before = memory.output().size();
    {
      dos::Machine second(memory);
      second.program_name = "install";
      second_status = installer::run_install();
    }
    second_output = memory.output().substr(before);
  });
  int first_status = -1;
  {
    dos::Machine first(host);
    first_status = installer::run_install();
  }
  EXPECT_EQ(first_status, 0);
  EXPECT_EQ(second_status, 1) << second_output;
  EXPECT_NE(second_output.find("Unable to open c:\\fs\\config.fs3\n"), std::string::npos)
      << second_output;
  EXPECT_EQ(memory.file("/c/fs/config.fs3"), "[config]\r\nc:\\vtr\\fsvtr.drv\r\n");
  EXPECT_FALSE(memory.exists("/c/fs/config.fs3.lock"));
}

}  // namespace
