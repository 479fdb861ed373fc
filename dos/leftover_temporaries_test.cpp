#include "dos/leftover_temporaries.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dos/testing/memory_host.h"

namespace dos {
namespace {

// The holder of a folder's lock for some of its files clears their
// temporary files, whatever the case of their names, in one listing; those
// of every other file, and names that only look alike, stay.
TEST(LeftoverTemporariesTest, AFoldersHolderClearsTheTemporaryFilesOfItsFilesAlone) {
  struct Case {
    const char* name;
    bool cleared;
  };
  const Case cases[] = {
      {"AREA01.VTR.new-Ab12Cd", true},    {"area01.vtr.new-zzzzzz", true},
      {"Fixbuild.Exe.new-000000", true},  {"AREA01.VTR.new-Ab12C", false},
      {"AREA01.VTR.new-Ab_2Cd", false},   {"AREA01.VTR.old-Ab12Cd", false},
      {"XAREA01.VTR.new-Ab12Cd", false},  {"MINE.VTR.new-Ab12Cd", false},
      {"AREA01.VTR.new-Ab12Cd.x", false}, {".new-Ab12Cd", false},
  };
  MemoryHost host;
  host.add_file("/c/vtr/AREA01.VTR", "region 1");
  for (const Case& c : cases) host.add_file(std::string("/c/vtr/") + c.name, "part");
  LeftoverTemporaries leftovers;
  leftovers.clear_folder(host, "/c/vtr", {"area01.vtr", "fixbuild.exe"});
  std::map<std::string, std::string> expected = {{"AREA01.VTR", "region 1"}};
  for (const Case& c : cases) {
    if (!c.cleared) expected[c.name] = "part";
  }
  EXPECT_EQ(host.tree("/c/vtr"), expected);
}

}  // namespace
}  // namespace dos
