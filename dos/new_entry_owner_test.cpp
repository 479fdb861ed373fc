#include "dos/new_entry_owner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/file_change.h"
#include "dos/file_system.h"
#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"

namespace dos {
namespace {

constexpr unsigned kPlayer = 65534;
constexpr unsigned kPlayersGroup = 100;

// Who runs, and whose folder C:\ is.
struct OwnerCase {
  const char* name;
  bool superuser;
  unsigned user;          // the process's user and group id
  unsigned folder_owner;  // C:\'s owner
  unsigned folder_group;  // C:\'s group
  unsigned owner;         // what the new entry is to be owned by
  unsigned group;
};

const std::vector<OwnerCase>& owner_cases() {
  static const std::vector<OwnerCase> cases = {
      {"root in a player's folder", true, 0, kPlayer, kPlayersGroup, kPlayer, kPlayersGroup},
      // A folder that is root's own keeps its entries as the host makes
      // them, its group not taken over either.
      {"root in its own folder", true, 0, 0, kPlayersGroup, 0, 0},
      {"a player in another user's folder", false, 1000, kPlayer, kPlayersGroup, 1000, 1000},
      {"a player in their own folder", false, kPlayer, kPlayer, kPlayersGroup, kPlayer, kPlayer},
  };
  return cases;
}

// A memory host where `c` says who runs and whose /c is, with /c as C:.
void lay_out(MemoryHost& memory, const OwnerCase& c) {
  memory.add_dir("/c");
  memory.chown("/c", c.folder_owner, c.folder_group);
  memory.set_user(c.user, c.user);
  memory.set_superuser(c.superuser);
  memory.set_env("DOSDRIVES", "c=/c");
}

// Writes `text` to the file `dos_path` names through a change, written
// anew or rewritten.
bool write_through_change(const std::string& dos_path, bool rewrite, const std::string& text) {
  FileChange change;
  if (!change.lock(dos_path)) return false;
  DosFile* file =
      rewrite ? change.rewrite(DataMode::kBinary) : change.write_anew(DataMode::kBinary);
  return file != nullptr && file->write_text(text) && change.commit();
}

// Each way the layer makes an entry: the DOS call, and the host path of
// what it makes.
struct Making {
  const char* name;
  std::function<bool()> make;
  const char* made;
};

const std::vector<Making>& makings() {
  static const std::vector<Making> ways = {
      {"a folder", [] { return make_directory("c:\\vtr"); }, "/c/VTR"},
      {"a file written anew", [] { return write_through_change("c:\\vtr.pth", false, "c:\\vtr"); },
       "/c/VTR.PTH"},
      {"a file rewritten", [] { return write_through_change("c:\\config.fs4", true, "x\r\n"); },
       "/c/CONFIG.FS4"},
  };
  return ways;
}

TEST(NewEntryOwnerTest, RootGivesWhatItMakesInAnotherUsersFolderToThatUser) {
  for (const OwnerCase& c : owner_cases()) {
    MemoryHost memory;
    lay_out(memory, c);
    memory.add_dir("/c/made");
    memory.chown("/c/made", c.user, c.user);
    FileInfo owner;
    bool given = owner_for_new_entry(memory, "/c/made", &owner);
    EXPECT_EQ(given, c.owner != c.user) << c.name;
    if (given) {
      EXPECT_EQ(owner.owner, c.owner) << c.name;
      EXPECT_EQ(owner.group, c.group) << c.name;
    }
  }
}

TEST(NewEntryOwnerTest, NothingIsGivenForAnEntryThatIsNotThere) {
  MemoryHost memory;
  lay_out(memory, owner_cases()[0]);
  FileInfo owner;
  EXPECT_FALSE(owner_for_new_entry(memory, "/c/missing", &owner));
  EXPECT_FALSE(owner_for_new_entry(memory, "/x/missing", &owner));
}

TEST(NewEntryOwnerTest, EveryWayTheLayerMakesAnEntryFollowsTheRule) {
  for (const Making& way : makings()) {
    for (const OwnerCase& c : owner_cases()) {
      MemoryHost memory;
      lay_out(memory, c);
      Machine machine(memory);
      ASSERT_TRUE(way.make()) << way.name << ", " << c.name << ": " << last_reason();
      FileInfo info;
      ASSERT_TRUE(memory.stat_path(way.made, &info)) << way.name << ", " << c.name;
      EXPECT_EQ(info.owner, c.owner) << way.name << ", " << c.name;
      EXPECT_EQ(info.group, c.group) << way.name << ", " << c.name;
    }
  }
}

TEST(NewEntryOwnerTest, ARewrittenFileKeepsItsOwnOwner) {
  MemoryHost memory;
  lay_out(memory, owner_cases()[0]);
  memory.add_file("/c/CONFIG.FS3", "old\r\n");
  memory.chown("/c/CONFIG.FS3", 4242, 4343);
  Machine machine(memory);
  ASSERT_TRUE(write_through_change("c:\\config.fs3", true, "new\r\n"));
  FileInfo info;
  ASSERT_TRUE(memory.stat_path("/c/CONFIG.FS3", &info));
  EXPECT_EQ(memory.file("/c/CONFIG.FS3"), "new\r\n");
  EXPECT_EQ(info.owner, 4242u);
  EXPECT_EQ(info.group, 4343u);
}

// A host that refuses the owner (a share that maps root to another user)
// leaves the entry as it made it, and the operation done.
TEST(NewEntryOwnerTest, AnOwnerTheHostRefusesLeavesTheEntryMadeAndWhole) {
  for (const Making& way : makings()) {
    long giving = 0;  // the number of the call that gives the owner
    {
      MemoryHost memory;
      lay_out(memory, owner_cases()[0]);
      FailingHost counting(memory, 0, 0);
      counting.keep_log();
      Machine machine(counting);
      ASSERT_TRUE(way.make()) << way.name;
      const std::vector<std::string>& log = counting.call_log();
      for (std::size_t i = 0; i < log.size() && giving == 0; ++i) {
        if (log[i].rfind("set_owner(", 0) == 0 || log[i].rfind("set_folder_owner(", 0) == 0)
          giving = static_cast<long>(i) + 1;
      }
    }
    ASSERT_NE(giving, 0) << way.name << " gives no owner";
    MemoryHost memory;
    lay_out(memory, owner_cases()[0]);
    FailingHost refusing(memory, giving, EPERM);
    Machine machine(refusing);
    EXPECT_TRUE(way.make()) << way.name << ": " << last_reason();
    EXPECT_NE(refusing.failed_call(), "") << way.name;
    FileInfo info;
    ASSERT_TRUE(memory.stat_path(way.made, &info)) << way.name;
    EXPECT_EQ(info.owner, 0u) << way.name;
  }
}

}  // namespace
}  // namespace dos
