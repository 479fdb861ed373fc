/*
 * Runs find_write_target against real files in the sandbox and checks the host path, the existence
 * flag or the last error it hands back. Each test lays out host files first, then asks with a
 * lower-case DOS path, so matching names without regard to case is exercised along the way. The
 * link tests call symlink and lchown directly, which keeps them off Windows.
 */
#include "dos/write_target.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <string>

#include "dos/dos_error.h"
#include "dos/testing/test_drives.h"

namespace dos {
namespace {

using WriteTargetTest = DrivesTest;

TEST_F(WriteTargetTest, ANewOrExistingFileIsFoundWhereItsChangeLands) {
  sandbox_.write_file("c/ZAM/CONFIG.ZAM", "x");
  WriteTarget target;
  ASSERT_TRUE(find_write_target("c:\\zam\\config.zam", PathUse::kExistingOrNew, &target));
  EXPECT_TRUE(target.exists);
  // An existing file comes back through real_path, so a link in the sandbox's own location would
  // be resolved too; the new file below keeps its unresolved path, with its name in capitals.
  EXPECT_EQ(target.path, host_.real_path(sandbox_.path("c/ZAM/CONFIG.ZAM")));
  EXPECT_TRUE(target.info.is_regular);
  ASSERT_TRUE(find_write_target("c:\\zam\\vtr.pth", PathUse::kExistingOrNew, &target));
  EXPECT_FALSE(target.exists);
  EXPECT_EQ(target.path, host_.paths().join(sandbox_.path("c/ZAM"), "VTR.PTH"));
}

TEST_F(WriteTargetTest, AFolderOrACdRomDriveIsRefused) {
  sandbox_.make_dir("c/VTR/AREA01.VTR");
  WriteTarget target;
  EXPECT_FALSE(find_write_target("c:\\vtr\\area01.vtr", PathUse::kExistingOrNew, &target));
  EXPECT_EQ(last_error(), EISDIR);
  std::string map = "c=" + sandbox_.path("c") + ";d=" + sandbox_.path("d");
  DriveMap drives = parse_drive_map(map.c_str(), "", "");
  // Index 3 is drive D:, counting from A: as 0. The read-only check comes before the existence
  // check, so no d:\vtr.pth is needed.
  drives.read_only[3] = true;
  set_environment(make_environment(drives, sandbox_.path("c/DISK")));
  EXPECT_FALSE(find_write_target("d:\\vtr.pth", PathUse::kExistingOrNew, &target));
  EXPECT_EQ(last_error(), EACCES);
}

#ifndef _WIN32
// A link is followed as DOSBox follows it: the change lands in the file it
// leads to, and one that leads nowhere is taken over by the new file.
TEST_F(WriteTargetTest, ALinkLeadsTheChangeToItsFile) {
  sandbox_.write_file("elsewhere/CFG.ZAM", "x");
  sandbox_.make_dir("c/ZAM");
  ASSERT_EQ(symlink(sandbox_.path("elsewhere/CFG.ZAM").c_str(),
                    sandbox_.path("c/ZAM/CONFIG.ZAM").c_str()),
            0);
  // The stat of this link's target fails with ENOENT, which reports a new file at the link's own
  // path instead of an error.
  ASSERT_EQ(symlink(sandbox_.path("nowhere").c_str(), sandbox_.path("c/ZAM/VTR.PTH").c_str()), 0);
  WriteTarget target;
  ASSERT_TRUE(find_write_target("c:\\zam\\config.zam", PathUse::kExistingOrNew, &target));
  EXPECT_TRUE(target.exists);
  EXPECT_EQ(target.path, host_.real_path(sandbox_.path("elsewhere/CFG.ZAM")));
  ASSERT_TRUE(find_write_target("c:\\zam\\vtr.pth", PathUse::kExistingOrNew, &target));
  EXPECT_FALSE(target.exists);
  EXPECT_EQ(target.path, sandbox_.path("c/ZAM/VTR.PTH"));
}

// Root, whom every permission lets through, follows no link of another
// user's: that user could point it at any file of the system.
TEST_F(WriteTargetTest, ARunAsRootFollowsNoLinkOfAnotherUser) {
  if (!host_.is_superuser()) GTEST_SKIP() << "only a run as root refuses the link";
  sandbox_.make_dir("elsewhere");
  ASSERT_EQ(symlink(sandbox_.path("elsewhere").c_str(), sandbox_.path("c/VTR").c_str()), 0);
  // lchown changes the link itself, not the folder it leads to, and the link's owner is what the
  // check compares with 0.
  ASSERT_EQ(lchown(sandbox_.path("c/VTR").c_str(), 65534, 65534), 0);
  WriteTarget target;
  EXPECT_FALSE(find_write_target("c:\\vtr\\area01.vtr", PathUse::kExistingOrNew, &target));
  EXPECT_EQ(last_error(), EPERM);
  EXPECT_EQ(last_reason(), "c:\\vtr\\area01.vtr leads through " + sandbox_.path("c/VTR") +
                               ", a link that user 65534 owns, which a run as root does not "
                               "follow to write: run the program as that user");
  // Only the owner changes here, so the differing result comes from ownership alone.
  ASSERT_EQ(lchown(sandbox_.path("c/VTR").c_str(), 0, 0), 0);
  EXPECT_TRUE(find_write_target("c:\\vtr\\area01.vtr", PathUse::kExistingOrNew, &target))
      << "root's own link is followed";
}
#endif

}  // namespace
}  // namespace dos
