// How a change of a file behaves against other users and read-only drives:
// the faults that a run meets on a machine it shares. (Full disks, ext4
// images among them, have a table of their own in full_disk_test.cpp.)
//
// Every case is a real fault on real files. CI runs as root, where
// permission bits stop no one, so a case that needs a file this run may not
// open runs the program as nobody, and the other user is a real process of
// a real user id; a CD-ROM drive is a DOSBox mount line. The cases skip,
// visibly, where they cannot be set up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "dos/host/host.h"
#include "tests/installer/install_fixture.h"
#include "tests/support/lock_holder.h"

namespace install_test {
namespace {

using test_support::leftovers_in;
using Tree = std::map<std::string, std::string>;

// The unprivileged user of RunOptions::as_nobody, and a second one, a user
// id without an account: the kernel needs none to run a process or own a
// file.
constexpr unsigned kNobody = 65534;
constexpr unsigned kOtherUser = 65533;

mode_t mode_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool is_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

uid_t owner_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

class ChangeProbeTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    write_disk();
    write_hookup_files();
    write_simulators();
  }
};

// A link that another user put in a folder of theirs (the simulator's
// folder is nobody's here, as on a machine that users share): the run as
// root must not write through it, for that user could point it at any file
// of the system, a root-only file or a set-user-ID program of root's, which
// would then run the disk's content as root. Root's own link is followed as
// any link in a drive is.
struct Link {
  const char* name;
  const char* link;      // sandbox path of the link
  const char* dos_path;  // the file the installer writes there
  unsigned owner;        // of the link
  mode_t target_mode;    // of the root's file outside the drive it leads to
  std::string transcript;
  int status;
  bool refused;  // whether the run as root refuses the link
  // What the refused run says stays of it, {host:...} for a host path.
  const char* stays = "";
};

std::ostream& operator<<(std::ostream& out, const Link& c) { return out << c.name; }

class LinkTest : public ChangeProbeTest, public ::testing::WithParamInterface<Link> {};

TEST_P(LinkTest, AsRootOnlyRootsOwnLinkIsFollowed) {
  if (!test_support::running_as_root())
    GTEST_SKIP() << "links of another user need root to make, and the check is root's";
  const Link& c = GetParam();
  const std::string before = "the root's own file\n";
  const std::string target = sandbox_.path("outside/target");
  sandbox_.write_file("outside/target", before);
  ASSERT_EQ(chmod(target.c_str(), c.target_mode), 0);
  sandbox_.make_dir("c/vtr");
  ASSERT_EQ(chown(sandbox_.path("c/fs").c_str(), kNobody, kNobody), 0);
  const std::string link = sandbox_.path(c.link);
  ASSERT_TRUE(test_support::make_symlink(target, link));
  ASSERT_EQ(lchown(link.c_str(), c.owner, c.owner), 0);

  // No ZAM, the simulator in c:\fs, whose configuration has the older
  // locator's line: the run says so once it is out, before vtr.pth.
  auto result = run("\nn\ny\nc:\\fs\n");
  EXPECT_EQ(result.out, c.transcript);
  EXPECT_EQ(result.status, c.status);
  std::string locator =
      std::string(c.dos_path) == "c:\\fs\\vtr.pth" ? locator_kept_note(false) : "";
  if (c.refused) {
    EXPECT_EQ(result.err, locator + INSTALL_PROGRAM_NAME ": " + std::string(c.dos_path) +
                              " leads through " + link + ", a link that user " +
                              std::to_string(c.owner) +
                              " owns, which a run as root does not follow to write: run the "
                              "program as that user\n" +
                              sandbox_.with_host_paths(c.stays));
    EXPECT_EQ(sandbox_.read_file("outside/target"), before);
  } else {
    EXPECT_EQ(result.err, locator);
    EXPECT_EQ(sandbox_.read_file("outside/target"), "c:\\vtr");
  }
  EXPECT_EQ(mode_of(target), c.target_mode);
  EXPECT_EQ(owner_of(target), 0u);
  EXPECT_TRUE(is_link(link)) << "the link is still a link";
  EXPECT_EQ(leftovers_in(sandbox_.path("outside")), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Owners, LinkTest,
    ::testing::Values(Link{"AnotherUsersPathPointerToARootOnlyFile", "c/fs/VTR.PTH",
                           "c:\\fs\\vtr.pth", kNobody, 0600,
                           base_transcript() + kFsCopies + "Unable to open c:\\fs\\vtr.pth\n", 1,
                           true,
                           INSTALL_PROGRAM_NAME
                           ": 17 files were copied to c:\\vtr (the host folder {host:c/vtr}), "
                           "and a driver line was added to c:\\fs\\config.fs3; they stay, and "
                           "install --uninstall takes them out\n"},
                      Link{"AnotherUsersGeneratorToASetUserIdProgram", "c/vtr/FIXBUILD.EXE",
                           "c:\\vtr\\fixbuild.exe", kNobody, 04755,
                           kOpening + installing_regional() +
                               "Installing: fixbuild.exe\nUnable to open c:\\vtr\\fixbuild.exe\n",
                           1, true,
                           INSTALL_PROGRAM_NAME
                           ": 14 files were copied to c:\\vtr (the host folder {host:c/vtr}); "
                           "they stay, and " INSTALL_PROGRAM_NAME " --uninstall takes them out\n"},
                      Link{"RootsOwnPathPointer", "c/fs/VTR.PTH", "c:\\fs\\vtr.pth", 0, 0600,
                           base_transcript() + kFsCopies, 0, false}),
    case_name<Link>);

// A removal is a write: root's removal of an installation whose folder
// another user has since made a link to a folder of root's elsewhere takes
// nothing there, and stops on the first file as the installation does.
TEST_F(ChangeProbeTest, AsRootTheRemovalFollowsNoLinkOfAnotherUser) {
  if (!test_support::running_as_root())
    GTEST_SKIP() << "links of another user need root to make, and the check is root's";
  ASSERT_EQ(run("\nn\nn\n").status, 0);
  const std::string roots_folder = sandbox_.path("outside/vtr");
  sandbox_.make_dir("outside");
  ASSERT_EQ(rename(sandbox_.path("c/VTR").c_str(), roots_folder.c_str()), 0);
  Tree before = sandbox_.tree("outside");
  ASSERT_FALSE(before.empty());
  const std::string link = sandbox_.path("c/VTR");
  ASSERT_TRUE(test_support::make_symlink(roots_folder, link));
  ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);

  auto result = run("\nn\nn\n", {kUninstall});
  EXPECT_EQ(result.out, std::string("\n\nVantrel removal\n\n"
                                    "Enter the drive\\path where VTR is installed\n"
                                    "(The default is c:\\vtr)? ") +
                            kZamQuestion + kFsQuestion +
                            "Removing: c:\\vtr\\area01.vtr\n"
                            "Unable to remove c:\\vtr\\area01.vtr\n");
  EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME ": c:\\vtr\\area01.vtr leads through " + link +
                            ", a link that user 65534 owns, which a run as root does not follow "
                            "to write: run the program as that user\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree("outside"), before);
  EXPECT_TRUE(is_link(link)) << "the link is still a link";
}

// A copy made over an earlier file with a set-user-ID or set-group-ID bit
// keeps its other permission bits, never those: the new content is not the
// program that was trusted with them. That holds for the file put in its
// place and for the one with a second name, which is written in place. The
// disk's generator is executable by everyone, since a copy is never
// readable by more users than its source.
TEST_F(ChangeProbeTest, ACopyOverASetIdProgramLosesTheSetIdBits) {
  ASSERT_EQ(chmod(sandbox_.path(disk_ + "/fixbuild.exe").c_str(), 0755), 0);
  const std::string generator = sandbox_.path("c/vtr/FIXBUILD.EXE");
  const std::string second_name = sandbox_.path("c/vtr/FIXBUILD.LNK");
  for (bool linked : {false, true}) {
    for (mode_t mode : {04755, 06755, 02755}) {
      SCOPED_TRACE(::testing::Message()
                   << "mode 0" << std::oct << mode << (linked ? " with a second name" : ""));
      unlink(second_name.c_str());
      sandbox_.write_file("c/vtr/FIXBUILD.EXE", "an earlier generator");
      ASSERT_EQ(chmod(generator.c_str(), mode), 0);
      if (linked) {
        ASSERT_EQ(link(generator.c_str(), second_name.c_str()), 0);
      }
      auto result = run("\nn\nn\n");
      EXPECT_EQ(result.out, base_transcript() + kFsQuestion);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(sandbox_.read_file("c/vtr/FIXBUILD.EXE"), installed_files()["FIXBUILD.EXE"]);
      EXPECT_EQ(mode_of(generator), 0755u);
      if (linked) {
        EXPECT_EQ(sandbox_.read_file("c/vtr/FIXBUILD.LNK"), installed_files()["FIXBUILD.EXE"]);
      }
    }
  }
}

// A rewritten configuration has no source whose mode would take the bits
// off: its set-user-ID and set-group-ID bits go all the same, whether it is
// put in its place by a rename or, with a second name, written in place.
TEST_F(ChangeProbeTest, ARewrittenConfigurationLosesItsSetIdBits) {
  const std::string config = sandbox_.path("c/fs/config.fs3");
  const std::string second_name = sandbox_.path("c/fs/config.lnk");
  for (bool linked : {false, true}) {
    for (mode_t mode : {04755, 06755, 02755}) {
      SCOPED_TRACE(::testing::Message()
                   << "mode 0" << std::oct << mode << (linked ? " with a second name" : ""));
      unlink(second_name.c_str());
      sandbox_.write_file("c/fs/config.fs3", kFsConfig);
      ASSERT_EQ(chmod(config.c_str(), mode), 0);
      if (linked) {
        ASSERT_EQ(link(config.c_str(), second_name.c_str()), 0);
      }
      auto result = run("\nn\ny\nc:\\fs\n");
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"),
                "[config]\r\nscenery=on\r\nc:\\vtr\\fsvtr.drv\r\n");
      EXPECT_EQ(mode_of(config), 0755u);
    }
  }
}

// Every file the run makes gets the mode of any file the user makes now,
// the umask taken off (the disk's file is readable and writable by all, so
// that its mode takes nothing more off), never a fixed one.
TEST_F(ChangeProbeTest, NewFilesTakeTheUsersUmask) {
  ASSERT_EQ(chmod(sandbox_.path(disk_ + "/area01.vtr").c_str(), 0666), 0);
  const std::string copy = sandbox_.path("c/VTR/AREA01.VTR");
  for (mode_t mask : {mode_t{002}, mode_t{027}, mode_t{077}}) {
    SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << mask);
    unlink(copy.c_str());
    // The installer inherits the umask of the process that starts it.
    mode_t old_mask = umask(mask);
    auto result = run("\nn\nn\n");
    umask(old_mask);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(mode_of(copy), 0666u & ~mask);
  }
}

// A user who is not root cannot give a new file a group that they are not
// in: the configuration of theirs whose group is another is written in
// place, so that it keeps its group and those who read it through the
// group still can.
TEST_F(ChangeProbeTest, ANonRootUsersConfigurationKeepsItsGroup) {
  if (!test_support::running_as_root())
    GTEST_SKIP() << "a file of nobody's in another group needs root to make";
  const std::string config = sandbox_.path("c/fs/config.fs3");
  sandbox_.open_to_everyone();
  ASSERT_EQ(chown(config.c_str(), kNobody, kOtherUser), 0);
  ASSERT_EQ(chmod(config.c_str(), 0664), 0);
  auto result = run("\nn\ny\nc:\\fs\n", {kAsNobody});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"),
            "[config]\r\nscenery=on\r\nc:\\vtr\\fsvtr.drv\r\n");
  struct stat st;
  ASSERT_EQ(stat(config.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kOtherUser);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(leftovers_in(sandbox_.path("c/fs")), std::vector<std::string>{});
}

// The lock file of config.zam belongs to another user, in a folder every
// user may write: that user's run holds it, or it cannot be opened at all.
// Either way this run waits, then stops without touching config.zam, and
// the lock file stays. A run as root can open any file, so the lock file
// that cannot be opened needs a run as nobody; so does the held lock file
// that nobody may only read.
struct OthersLock {
  const char* name;
  unsigned owner;  // of the lock file
  mode_t mode;     // of the lock file
  bool held;       // by a process of its owner
  bool as_nobody;  // whether the installer runs as nobody, else as root
};

std::ostream& operator<<(std::ostream& out, const OthersLock& c) { return out << c.name; }

class OthersLockTest : public ChangeProbeTest, public ::testing::WithParamInterface<OthersLock> {};

TEST_P(OthersLockTest, StopsTheRunAfterItsWaitAndKeepsTheLockFile) {
  if (!test_support::running_as_root())
    GTEST_SKIP() << "files and processes of other users need root";
  const OthersLock& c = GetParam();
  const std::string config = sandbox_.path("c/zam/config.zam");
  const std::string lock = config + ".lock";
  sandbox_.write_file("c/zam/config.zam.lock", dos::kLockFileMark);
  sandbox_.open_to_everyone();
  ASSERT_EQ(chown(lock.c_str(), c.owner, c.owner), 0);
  ASSERT_EQ(chmod(lock.c_str(), c.mode), 0);
  test_support::LockHolder holder;
  std::string why;
  if (c.held) {
    ASSERT_TRUE(holder.hold(lock, c.owner, &why)) << why;
  }

  InstallOptions options;
  if (c.as_nobody) options.flags = kAsNobody;
  auto result = run("\ny\nc:\\zam\nn\n", options);
  EXPECT_EQ(result.out, base_transcript() + kZamCopies + "Unable to open c:\\zam\\config.zam\n");
  EXPECT_EQ(result.status, 1);
  if (c.held) {
    EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME ": another run is changing " + config +
                              ": it holds the lock " + lock + "\n" +
                              sandbox_.with_host_paths(copies_stay(17)));
  } else {
    EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME ": the lock file " + lock +
                              " cannot be opened (Permission denied), so another run may be "
                              "changing " +
                              config + "; if no other run is going on, remove the lock file\n" +
                              sandbox_.with_host_paths(copies_stay(17)));
  }
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), kZamConfig);
  EXPECT_EQ(owner_of(lock), c.owner);
  ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam.lock"), dos::kLockFileMark);
  EXPECT_EQ(leftovers_in(sandbox_.path("c/zam")), std::vector<std::string>{"config.zam.lock"});
}

INSTANTIATE_TEST_SUITE_P(
    Holders, OthersLockTest,
    ::testing::Values(OthersLock{"HeldByNobodyAgainstRoot", kNobody, 0644, true, false},
                      // Nobody may only read the lock file, which locks all the same.
                      OthersLock{"HeldByAnotherUserAgainstNobody", kOtherUser, 0644, true, true},
                      OthersLock{"UnopenableAgainstNobody", kOtherUser, 0000, false, true}),
    case_name<OthersLock>);

// A ZAM folder or configuration that a user who is not root may not use:
// no run holds anything, so the run neither waits nor names another run;
// it stops at config.zam with the host's reason, and leaves no lock file.
struct Unusable {
  const char* name;
  bool config_there;  // else the folder holds no config.zam
  const char* path;   // sandbox path whose mode the case sets
  mode_t mode;
  std::string err;  // a host path in it is written {host:sandbox path}
};

std::ostream& operator<<(std::ostream& out, const Unusable& c) { return out << c.name; }

class UnusableConfigTest : public ChangeProbeTest,
                           public ::testing::WithParamInterface<Unusable> {};

TEST_P(UnusableConfigTest, StopsAtOnceWithTheHostsReason) {
  if (!test_support::running_as_root())
    GTEST_SKIP() << "running the installer as nobody needs root";
  const Unusable& c = GetParam();
  if (!c.config_there) {
    ASSERT_EQ(unlink(sandbox_.path("c/zam/config.zam").c_str()), 0);
  }
  sandbox_.open_to_everyone();
  ASSERT_EQ(chmod(sandbox_.path(c.path).c_str(), c.mode), 0);
  auto result = run("\ny\nc:\\zam\nn\n", {kAsNobody});
  EXPECT_EQ(result.out, base_transcript() + kZamCopies + "Unable to open c:\\zam\\config.zam\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, sandbox_.with_host_paths(c.err + copies_stay(17)));
  ASSERT_EQ(chmod(sandbox_.path(c.path).c_str(), 0755), 0);
  EXPECT_EQ(leftovers_in(sandbox_.path("c/zam")), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Modes, UnusableConfigTest,
    ::testing::Values(
        // Neither a lock file nor the file itself to lock.
        Unusable{"AFolderThatTakesNoNewFileWithoutConfig", false, "c/zam", 0555,
                 INSTALL_PROGRAM_NAME
                 ": c:\\zam\\config.zam: nothing new can be made in the host folder "
                 "{host:c/zam}: Permission denied\n"},
        // The lock file is made; the file itself cannot be opened to lock.
        Unusable{"AnUnreadableConfig", true, "c/zam/config.zam", 0000,
                 INSTALL_PROGRAM_NAME
                 ": c:\\zam\\config.zam: the host file {host:c/zam/config.zam}: "
                 "Permission denied\n"},
        // The file may be read, and so locked, but not changed.
        Unusable{"AReadOnlyConfig", true, "c/zam/config.zam", 0444,
                 INSTALL_PROGRAM_NAME
                 ": c:\\zam\\config.zam: the host file {host:c/zam/config.zam} is "
                 "marked read-only; to clear the mark: chmod u+w {host:c/zam/config.zam}\n"}),
    case_name<Unusable>);

#ifdef __linux__
// The names made in a host folder while it is watched, by inotify: a file
// made and removed again within the run leaves no other trace.
class CreationWatch {
 public:
  CreationWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~CreationWatch() {
    if (fd_ != -1) close(fd_);
  }
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  bool watch(const std::string& folder) {
    return fd_ != -1 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) != -1;
  }

  std::vector<std::string> names_made() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        auto* event = reinterpret_cast<inotify_event*>(at);
        if (event->len > 0) names.emplace_back(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int fd_;
};
#endif

// A CD-ROM drive in DOSBox is read-only to DOS programs even where its host
// folder may be written: the run fails as DOS fails there, and makes no lock
// file or temporary file in it, not even for a moment.
struct CdRom {
  const char* name;
  const char* input;
  std::string transcript;
  const char* refused;  // the DOS path the reason names
  // What the stopped run says stays of it, {host:...} for a host path.
  std::string stays = "";
};

std::ostream& operator<<(std::ostream& out, const CdRom& c) { return out << c.name; }

class CdRomTest : public ChangeProbeTest, public ::testing::WithParamInterface<CdRom> {};

TEST_P(CdRomTest, MakesNoFileOnTheDrive) {
#ifndef __linux__
  GTEST_SKIP() << "watching a folder for new files needs Linux's inotify";
#else
  const CdRom& c = GetParam();
  sandbox_.make_dir("d/vtr");
  sandbox_.write_file("d/zam/config.zam", kZamConfig);
  sandbox_.write_file("dosbox.conf", "[autoexec]\nmount c " + sandbox_.path("c") + "\nmount d " +
                                         sandbox_.path("d") + " -t cdrom\n");
  Tree before = sandbox_.tree("d");
  CreationWatch watch;
  for (const char* folder : {"d/vtr", "d/zam"}) ASSERT_TRUE(watch.watch(sandbox_.path(folder)));
  InstallOptions options;
  options.drives = sandbox_.path("dosbox.conf");
  auto result = run(c.input, options);
  EXPECT_EQ(result.out, c.transcript);
  EXPECT_EQ(result.err, std::string(INSTALL_PROGRAM_NAME ": ") + c.refused +
                            ": drive D: is a CD-ROM drive, which DOS programs may only read (" +
                            sandbox_.path("dosbox.conf") + ")\n" +
                            sandbox_.with_host_paths(c.stays));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(watch.names_made(), std::vector<std::string>{});
  EXPECT_EQ(sandbox_.tree("d"), before);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Writes, CdRomTest,
    ::testing::Values(CdRom{"InstallDirectory", "d:\\vtr\n",
                            kOpening +
                                "Installing: area01.vtr\nUnable to open d:\\vtr\\area01.vtr\n",
                            "d:\\vtr\\area01.vtr"},
                      CdRom{"ZamFolder", "\ny\nd:\\zam\n",
                            base_transcript() + kZamCopies + "Unable to open d:\\zam\\config.zam\n",
                            "d:\\zam\\config.zam", copies_stay(17)}),
    case_name<CdRom>);

}  // namespace
}  // namespace install_test
