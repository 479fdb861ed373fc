/*
 * Checks the installation record: its text form read back, malformed texts refused, a repeated
 * configuration keeping its first state, and a saved record found again by install directory. One
 * sample record feeds the round trip, the refusals and the save. The first three tests work on
 * plain values, while the last goes through an in-memory host, where it saves, loads, removes and
 * looks again in that order.
 */
#include "installer/install_record.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/machine.h"
#include "dos/testing/memory_host.h"

namespace installer {
namespace {

InstallRecord a_record() {
  InstallRecord record;
  record.install_dir = "c:\\vtr";
  record.zam_dir = "c:\\zam";
  record.fs_dir = "c:\\fs";
  record.copied = {"c:\\vtr\\area01.vtr", "c:\\vtr\\fixbuild.exe"};
  // Every byte a configuration may hold: line ends, tabs, backslashes, a
  // Ctrl-Z, a NUL.
  record.configs.push_back(RecordedConfig{
      "c:\\fs\\config.fs3", true, std::string("[config]\r\nLOCATOR.DRV\r\n\x1a\tx\\n\0", 27),
      "[config]\r\nc:\\vtr\\fsvtr.drv\r\n", 2});
  // The opposite of the entry above: existed is false, before is empty and the locator line is 0,
  // so the round trip also covers a false flag, an empty field and a zero.
  record.configs.push_back(
      RecordedConfig{"c:\\fs\\config.fs4", false, "", "c:\\vtr\\fsvtr.drv\r\n", 0});
  // The bytes hold a line feed and a tab, which also end lines and part fields in the record's
  // text, so they survive only if they are escaped there.
  record.removed.push_back(RecordedFile{"c:\\fs\\locator.drv", "locator.drv", "driver\n\tbytes"});
  return record;
}

TEST(InstallRecordTest, ItsTextGivesBackEveryByte) {
  InstallRecord record = a_record();
  InstallRecord read;
  ASSERT_TRUE(parse_record(record_text(record), &read));
  EXPECT_EQ(read.install_dir, record.install_dir);
  EXPECT_EQ(read.zam_dir, record.zam_dir);
  EXPECT_EQ(read.fs_dir, record.fs_dir);
  EXPECT_EQ(read.copied, record.copied);
  // Fatal on a wrong count, since the loop below indexes both entries.
  ASSERT_EQ(read.configs.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read.configs[i].path, record.configs[i].path);
    EXPECT_EQ(read.configs[i].existed, record.configs[i].existed);
    EXPECT_EQ(read.configs[i].before, record.configs[i].before);
    EXPECT_EQ(read.configs[i].after, record.configs[i].after);
    EXPECT_EQ(read.configs[i].locator_line, record.configs[i].locator_line);
  }
  ASSERT_EQ(read.removed.size(), 1u);
  EXPECT_EQ(read.removed[0].host_name, "locator.drv");
  EXPECT_EQ(read.removed[0].bytes, "driver\n\tbytes");
}

TEST(InstallRecordTest, ATextThatIsNoRecordIsRefused) {
  // The appended cases each add one bad line to this valid text, so a refusal can only come from
  // that line.
  std::string good = record_text(a_record());
  const std::string cases[] = {
      "",
      "vantrel installation record 2\n",
      good.substr(0, good.size() - 1),      // the last line unended
      good + "copied\n",                    // a line without its value
      good + "config\tx\t1\tnine\ta\tb\n",  // a line number that is none
      good + "what\tis this\n",             // a key no record has
      good + "copied\ta \\q escape\n",      // an escape no record writes
  };
  for (const std::string& text : cases) {
    InstallRecord read;
    EXPECT_FALSE(parse_record(text, &read)) << testing::PrintToString(text);
  }
}

// A second installation into the directory keeps what the first found.
TEST(InstallRecordTest, AConfigurationKeepsWhatTheFirstInstallationFound) {
  InstallRecord record;
  record.config("c:\\zam\\config.zam", "first").after = "after the first";
  // The same path gives back the entry made above, and its second argument does not replace
  // "first"; only after moves on to the newer text.
  RecordedConfig& again = record.config("c:\\zam\\config.zam", "after the first");
  again.after = "after the second";
  ASSERT_EQ(record.configs.size(), 1u);
  EXPECT_EQ(record.configs[0].before, "first");
  EXPECT_EQ(record.configs[0].after, "after the second");
}

TEST(InstallRecordTest, IsKeptAndFoundByTheInstallDirectorysFolder) {
  dos::MemoryHost host;
  // The folder is upper case while the record says c:\vtr, so finding it cannot depend on case.
  host.add_dir("/c/VTR");
  host.set_env("DOSDRIVES", "c=/c");
  host.set_home_dir("/home/ann");
  dos::Machine machine(host);
  InstallRecord record = a_record();
  ASSERT_TRUE(save_record(record));
  InstallRecord found;
  // However the directory is typed.
  ASSERT_TRUE(load_record("C:\\Vtr\\", &found));
  EXPECT_EQ(found.copied, record.copied);
  EXPECT_EQ(record_place(found), "/home/ann/.local/share/vantrel/installations");
  remove_record(found);
  EXPECT_FALSE(load_record("c:\\vtr", &found));
  EXPECT_FALSE(host.exists("/home/ann/.local/share/vantrel")) << "emptied folders go";
}

}  // namespace
}  // namespace installer
