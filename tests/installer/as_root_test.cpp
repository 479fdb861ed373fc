// End-to-end tests of an installation run as root into a player's folders
// (sudo vantrel-install): every folder and file it makes there is the
// player's, as the folder it was made in is; every file that was there
// keeps its own owner, rewritten or not. Beside them, a run that is not
// root's makes what is its user's, as any program does. CI runs as root;
// elsewhere the tests skip.
#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/installer/install_fixture.h"
#include "tests/support/legacy_files.h"

namespace install_test {
namespace {

constexpr unsigned kPlayer = 65534;  // the user nobody, whom every host has
constexpr unsigned kOther = 4242;    // another user, who owns a configuration

// A user and group id.
using Owner = std::pair<unsigned, unsigned>;

// The owner of every entry below host folder `dir` (links not followed),
// by path relative to it, folders with a trailing "/".
void read_owners(const std::string& dir, const std::string& relative,
                 std::map<std::string, Owner>* owners) {
  DIR* folder = opendir(dir.c_str());
  ASSERT_NE(folder, nullptr) << dir;
  std::vector<std::string> names;
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(folder);
  for (const std::string& name : names) {
    std::string path = dir + "/" + name;
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    std::string key = relative + name + (S_ISDIR(st.st_mode) ? "/" : "");
    (*owners)[key] = Owner(st.st_uid, st.st_gid);
    if (S_ISDIR(st.st_mode)) read_owners(path, key, owners);
  }
}

// Gives sandbox entry `relative` to `owner`.
void give(const test_support::Sandbox& sandbox, const std::string& relative, Owner owner) {
  ASSERT_EQ(chown(sandbox.path(relative).c_str(), owner.first, owner.second), 0) << relative;
}

// One installation: which simulator, who runs it, and whose folders it
// runs in.
struct OwnerCase {
  const char* name;
  bool version_3;   // the simulator is version 3, with the older locator
  bool as_nobody;   // the run is nobody's rather than root's
  Owner folders;    // the owner of c/, c/zam and c/fs
  Owner new_owner;  // the owner every entry the run makes must have
  // What the run must have made in c/ (beside the install directory's
  // copies).
  std::vector<std::string> made;
};

std::ostream& operator<<(std::ostream& out, const OwnerCase& c) { return out << c.name; }

const OwnerCase kOwnerCases[] = {
    {"RootMakesAVersion4ConfigurationForThePlayer",
     false,
     false,
     {kPlayer, kPlayer},
     {kPlayer, kPlayer},
     {"VTR/", "zam/VTR.PTH", "fs/VTR.PTH", "fs/CONFIG.FS4"}},
    {"RootRewritesAVersion3ConfigurationThatKeepsItsOwner",
     true,
     false,
     {kPlayer, kPlayer},
     {kPlayer, kPlayer},
     {"VTR/", "zam/VTR.PTH", "fs/VTR.PTH"}},
    // Anyone but root makes what is theirs, in whosever folder.
    {"NobodyMakesItsOwnInAnotherUsersFolders",
     false,
     true,
     {kOther, kOther},
     {kPlayer, kPlayer},
     {"VTR/", "zam/VTR.PTH", "fs/VTR.PTH", "fs/CONFIG.FS4"}},
};

class AsRootTest : public InstallTest, public ::testing::WithParamInterface<OwnerCase> {
 protected:
  void SetUp() override {
    if (!test_support::running_as_root())
      GTEST_SKIP() << "giving folders to another user needs root";
    InstallTest::SetUp();
    write_disk();
    write_hookup_files();
    const OwnerCase& c = GetParam();
    sandbox_.write_file("c/zam/config.zam", kZamConfig);
    if (c.version_3) {
      sandbox_.write_file("c/fs/fs3.exe", "FS3");
      sandbox_.write_file("c/fs/config.fs3", kFsConfig);
      for (const char* name : test_support::kLegacyFiles)
        sandbox_.write_file(std::string("c/fs/") + name, name);
      give(sandbox_, "c/fs/config.fs3", {kOther, kOther + 1});
    } else {
      sandbox_.make_dir("c/fs");
    }
    give(sandbox_, "c/zam/config.zam", {kOther, kOther + 1});
    if (c.as_nobody) sandbox_.open_to_everyone();
    for (const char* folder : {"c", "c/zam", "c/fs"}) give(sandbox_, folder, c.folders);
  }

  // The owner of every entry below c/.
  std::map<std::string, Owner> owners() const {
    std::map<std::string, Owner> found;
    read_owners(sandbox_.path("c"), "", &found);
    return found;
  }
};

TEST_P(AsRootTest, WhatTheRunMakesIsTheFoldersOwnersAndWhatWasThereKeepsItsOwn) {
  const OwnerCase& c = GetParam();
  unsigned flags = c.as_nobody ? unsigned{kAsNobody} : 0u;
  std::map<std::string, Owner> before = owners();
  std::map<std::string, std::string> tree = sandbox_.tree("c");

  auto dry = run("\ny\nc:\\zam\ny\nc:\\fs\n", {flags | kDryRun});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(owners(), before) << "a dry run changes no owner";
  EXPECT_EQ(sandbox_.tree("c"), tree);

  auto result = run("\ny\nc:\\zam\ny\nc:\\fs\n", {flags});
  ASSERT_EQ(result.status, 0) << result.err;
  std::map<std::string, Owner> after = owners();
  std::vector<std::string> made;
  for (const auto& [path, owner] : after) {
    auto was = before.find(path);
    if (was != before.end()) {
      EXPECT_EQ(owner, was->second) << path << " was there and keeps its owner";
      continue;
    }
    EXPECT_EQ(owner, c.new_owner) << path << " is new";
    if (path.rfind("VTR/", 0) != 0 || path == "VTR/") made.push_back(path);
  }
  std::vector<std::string> expected = c.made;
  std::sort(expected.begin(), expected.end());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, expected);
  // The install directory holds every copy.
  std::map<std::string, std::string> copies = installed_files();
  for (const auto& file : under_dos_names(hookup_files())) copies.insert(file);
  for (const auto& file : copies) {
    EXPECT_EQ(after.count("VTR/" + file.first), 1u) << file.first;
  }
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), kZamConfig + "driver=c:\\vtr\\vtr.drv\r\n");
  if (c.version_3) {
    EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"),
              "[config]\r\nscenery=on\r\nc:\\vtr\\fsvtr.drv\r\n");
    EXPECT_EQ(after.at("fs/config.fs3"), Owner(kOther, kOther + 1))
        << "the rewrite keeps its owner";
  }
}

INSTANTIATE_TEST_SUITE_P(Owners, AsRootTest, ::testing::ValuesIn(kOwnerCases),
                         case_name<OwnerCase>);

}  // namespace
}  // namespace install_test
#endif
