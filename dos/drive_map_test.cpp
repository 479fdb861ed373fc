#include "dos/drive_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"
#include "dos/testing/test_drives.h"
#include "tests/support/sandbox.h"
#include "tests/support/silent_fifo.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dos {
namespace {

// The host's separator, which joins a folder and a name.
#ifdef _WIN32
#define HOST_SEP "\\"
#else
// Adjacent string literals are joined by the compiler, so "/home/ann" HOST_SEP "dos" is one
// constant that can stand in the table below.
#define HOST_SEP "/"
#endif

struct MapCase {
  const char* value;  // nullptr: DOSDRIVES not set
  const char* home;
  const char* c_folder;
  const char* d_folder;
  std::size_t bad_entries;
  const char* a_folder = "";
};

// GoogleTest finds this by argument-dependent lookup and prints the setting instead of the bytes
// of the struct. The null check is needed because streaming a null char pointer is undefined.
void PrintTo(const MapCase& c, std::ostream* os) { *os << (c.value ? c.value : "(unset)"); }

// The fixture base supplies the machine, so the parameter comes in through WithParamInterface
// rather than TestWithParam, which would bring a second Test base.
class DriveMapTest : public RealMachineTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(DriveMapTest, ReadsLettersAndFolders) {
  const MapCase& c = GetParam();
  DriveMap map = parse_drive_map(c.value, c.home, "/start");
  EXPECT_EQ(map.folders[2], c.c_folder) << (c.value ? c.value : "(unset)");
  EXPECT_EQ(map.folders[3], c.d_folder) << (c.value ? c.value : "(unset)");
  EXPECT_EQ(map.bad_entries.size(), c.bad_entries) << (c.value ? c.value : "(unset)");
  EXPECT_EQ(map.folders[0], c.a_folder) << (c.value ? c.value : "(unset)");
}

INSTANTIATE_TEST_SUITE_P(
    Values, DriveMapTest,
    ::testing::Values(MapCase{nullptr, "/home/ann", "/home/ann" HOST_SEP "dos", "", 0},
                      MapCase{nullptr, "", "", "", 0}, MapCase{"", "/home/ann", "", "", 0},
                      MapCase{"c=/x/c;D=/mnt/cd", "/home/ann", "/x/c", "/mnt/cd", 0},
                      MapCase{"C:=/x/c;", "", "/x/c", "", 0},
                      // A: is the first letter, a drive as any other.
                      MapCase{"a=/fd;c=/x/c", "", "/x/c", "", 0, "/fd"},
                      MapCase{"A:=/fd", "", "", "", 0, "/fd"},
                      MapCase{" c = /x/c ;; d=/y ", "", "/x/c", "/y", 0},
                      MapCase{"c=drives/c", "", "/start" HOST_SEP "drives/c", "", 0},
                      MapCase{"c=/a;c=/b", "", "/a", "", 0},
                      // A folder in double quotes is that folder, as cmd.exe keeps them.
                      MapCase{"c=\"/x/DOS Games\";d= \"/y\" ", "", "/x/DOS Games", "/y", 0},
                      MapCase{"c/x;1=/a;cd=/x;d=;=/z;d=/ok", "", "", "/ok", 5},
                      // "~" is the home folder, as in a DOSBox mount line.
                      MapCase{"c=~/dos;d=~", "/home/ann", "/home/ann/dos", "/home/ann", 0},
                      MapCase{"c=~\\dos", "/home/ann", "/home/ann\\dos", "", 0},
                      MapCase{"c=\"~/DOS Games\"", "/home/ann", "/home/ann/DOS Games", "", 0},
                      MapCase{"c=~ann/dos;d=dos/~", "/home/ann", "/start" HOST_SEP "~ann/dos",
                              "/start" HOST_SEP "dos/~", 0},
                      MapCase{"c=~/dos;d=/ok", "", "", "/ok", 1}));

// '@' is the character just before 'A', so it catches a range check that is off by one at the
// lower end. Anything that is not a letter gives -1, which no valid index can be.
TEST(DriveIndexTest, TakesLettersInEitherCase) {
  EXPECT_EQ(drive_index('a'), 0);
  EXPECT_EQ(drive_index('C'), 2);
  EXPECT_EQ(drive_index('z'), 25);
  EXPECT_EQ(drive_index('1'), -1);
  EXPECT_EQ(drive_index('@'), -1);
}

}  // namespace
}  // namespace dos

namespace dos {
namespace {

// The user's DOSBox configuration, and where it wins over the default.
class DriveMapSourceTest : public RealMachineTest {
 protected:
  // Only folders are made here. Each test writes the configurations it needs, so at its start
  // neither candidate exists.
  void SetUp() override {
    sandbox_.make_dir("home");
    sandbox_.make_dir("games/c");
  }

  // The configurations the layer would look for: two installations.
  std::vector<std::vector<std::string>> candidates() const {
    // Each inner list is one installation and holds its files in order of preference. With one
    // file in each, a choice between first.conf and second.conf is a choice between installations.
    return {{sandbox_.path("home/first.conf")}, {sandbox_.path("home/second.conf")}};
  }

  // Sets the time sandbox file `relative` was last changed, `age` hours ago.
  void changed_hours_ago(const std::string& relative, int age) const {
    namespace fs = std::filesystem;
    // Ages are set explicitly because two files written one after the other can get the same time
    // on a coarse file system clock. u8path takes the sandbox path as UTF-8 on every host.
    fs::last_write_time(fs::u8path(sandbox_.path(relative)),
                        fs::file_time_type::clock::now() - std::chrono::hours(age));
  }

  // The start folder is games and not home, so a relative name in DOSDRIVES can be told apart from
  // one looked up in the home folder.
  DriveMap read(const char* dosdrives) const {
    return read_drive_map(dosdrives, sandbox_.path("home"), sandbox_.path("games"), candidates());
  }

  // The smallest configuration that maps a drive: the section header and one mount line with a
  // full path.
  std::string mounting_c() const {
    return "[autoexec]\nmount c " + sandbox_.path("games/c") + "\n";
  }

#ifndef _WIN32
  // What read(dosdrives) made of the configuration, as "file: problem",
  // read in a child process: a read that waits for ever ends the child by
  // its alarm, and the test fails instead of waiting with it.
  std::string read_in_child(const char* dosdrives) const {
    int out[2];
    // The pipe is the only way back for the result, since what the child stores in its memory
    // after the fork is not seen by the parent.
    if (pipe(out) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      // SIGALRM ends a process that does not handle it, so a read still blocked after ten seconds
      // kills the child and not the test program.
      alarm(10);
      DriveMap map = read(dosdrives);
      std::string said = map.config_file + ": " + map.config_problem;
      // The suffix makes the comparison fail if the problem is reported but the drives were not
      // taken from the default map.
      if (map.source != MapSource::kDefault) said += " (not the default map)";
      ssize_t put = ::write(out[1], said.data(), said.size());
      // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
      // which would otherwise run or be printed a second time.
      _exit(put == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    // The parent must drop its own writing end. While any writing end is open, the loop below
    // would not see the end of the data.
    close(out[1]);
    std::string said;
    char buffer[512];
    // Reads until the child closes its end, and only then waits for it. The global qualifier is
    // required because the member read hides the system call.
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // WIFEXITED is false when a signal ended the child, which is what the alarm does.
    if (!WIFEXITED(status)) return "the child was stopped: it waited on the configuration";
    return said;
  }
#endif

  test_support::Sandbox sandbox_;
};

TEST_F(DriveMapSourceTest, TheConfigurationChangedLastDecides) {
  sandbox_.write_file("home/second.conf", mounting_c());
  DriveMap map = read(nullptr);
  EXPECT_EQ(map.source, MapSource::kDosBoxConfig);
  EXPECT_EQ(map.config_file, sandbox_.path("home/second.conf"));
  EXPECT_EQ(map.folders[2], sandbox_.path("games/c"));
  EXPECT_EQ(map.passed_over, std::vector<std::string>{}) << "the only one passes over none";

  // Whichever installation comes first, the other one is passed over.
  sandbox_.write_file("home/first.conf", "[autoexec]\nmount d " + sandbox_.path("games") + "\n");
  changed_hours_ago("home/first.conf", 2);
  changed_hours_ago("home/second.conf", 1);
  map = read(nullptr);
  EXPECT_EQ(map.config_file, sandbox_.path("home/second.conf"));
  EXPECT_EQ(map.passed_over, std::vector<std::string>{sandbox_.path("home/first.conf")});
  changed_hours_ago("home/first.conf", 1);
  changed_hours_ago("home/second.conf", 2);
  map = read(nullptr);
  EXPECT_EQ(map.config_file, sandbox_.path("home/first.conf"));
  EXPECT_EQ(map.passed_over, std::vector<std::string>{sandbox_.path("home/second.conf")});
  EXPECT_EQ(map.folders[2], "") << "C: is not mounted there";
  EXPECT_EQ(map.folders[3], sandbox_.path("games"));

  // A chosen file that mounts nothing gives the default, and still passed
  // the other over.
  sandbox_.write_file("home/first.conf", "[autoexec]\n");
  changed_hours_ago("home/first.conf", 1);
  map = read(nullptr);
  EXPECT_EQ(map.source, MapSource::kDefault);
  EXPECT_EQ(map.passed_over, std::vector<std::string>{sandbox_.path("home/second.conf")});
}

// One installation's files in the order it reads them; of the versioned
// ones the newest version present.
TEST_F(DriveMapSourceTest, AnInstallationsFirstFileCountsAndOfVersionsTheNewest) {
  // The newest version stands neither first nor last in this list, and text order would put
  // "2024.9.30" on top, so neither creation order nor plain string comparison passes.
  for (const char* version :
       {"0.83.25", "2024.03.01", "2024.12.04", "2023.10.06", "2024.12.9", "2024.9.30"}) {
    sandbox_.write_file(std::string("home/x/dosbox-x-") + version + ".conf", mounting_c());
  }
  // Two decoys: a name that fits the pattern but has no version, and one that does not fit it.
  sandbox_.write_file("home/x/dosbox-x-.conf", mounting_c());
  sandbox_.write_file("home/x/other.conf", mounting_c());
  std::vector<std::vector<std::string>> files = {
      {sandbox_.path("home/x/dosbox-x.conf"), sandbox_.path("home/x/dosbox-x-*.conf")}};
  DriveMap map = read_drive_map(nullptr, sandbox_.path("home"), "", files);
  // Runs of digits compare as numbers: 12.9 comes after 12.04 and 9.30.
  EXPECT_EQ(map.config_file, sandbox_.path("home/x/dosbox-x-2024.12.9.conf"));
  EXPECT_EQ(map.name_style, NameStyle::kDosBoxX);
  sandbox_.write_file("home/x/dosbox-x.conf", mounting_c());
  // Made five hours older than the versioned files, yet it must be chosen. Within one installation
  // the order of the list counts; age only decides between installations.
  changed_hours_ago("home/x/dosbox-x.conf", 5);
  EXPECT_EQ(read_drive_map(nullptr, sandbox_.path("home"), "", files).config_file,
            sandbox_.path("home/x/dosbox-x.conf"));

  sandbox_.write_file("home/d/dosbox-0.74-2.conf", mounting_c());
  sandbox_.write_file("home/d/dosbox-0.74.conf", mounting_c());
  // The first name, 0.74-3, does not exist, so the search must go on to 0.74-2 and stop there,
  // before 0.74.
  DriveMap dosbox = read_drive_map(
      nullptr, sandbox_.path("home"), "",
      {{sandbox_.path("home/d/dosbox-0.74-3.conf"), sandbox_.path("home/d/dosbox-0.74-2.conf"),
        sandbox_.path("home/d/dosbox-0.74.conf")}});
  EXPECT_EQ(dosbox.config_file, sandbox_.path("home/d/dosbox-0.74-2.conf"));
  EXPECT_EQ(dosbox.name_style, NameStyle::kDosBox);
}

TEST_F(DriveMapSourceTest, DosDrivesEntriesDecideAloneAndAFileNameReadsThatConfiguration) {
  sandbox_.write_file("home/first.conf", mounting_c());
  std::string entries = "d=" + sandbox_.path("games");
  DriveMap map = read(entries.c_str());
  EXPECT_EQ(map.source, MapSource::kDosDrives);
  EXPECT_EQ(map.folders[2], "");
  EXPECT_EQ(map.folders[3], sandbox_.path("games"));

  sandbox_.write_file("games/dosbox.conf", "[autoexec]\nmount e " + sandbox_.path("games") + "\n");
  sandbox_.write_file("home/dosbox.conf", "[autoexec]\nmount e " + sandbox_.path("games") + "\n");
  for (const std::string& named : {sandbox_.path("games/dosbox.conf"), std::string("dosbox.conf"),
                                   "\"" + sandbox_.path("games/dosbox.conf") + "\""}) {
    map = read(named.c_str());
    EXPECT_EQ(map.source, MapSource::kDosBoxConfig) << named;
    EXPECT_EQ(map.config_file, sandbox_.path("games/dosbox.conf")) << named;
    EXPECT_EQ(map.folders[4], sandbox_.path("games")) << named;
    EXPECT_EQ(map.folders[2], "") << named;
  }
  // "~" is the home folder in the name of the file too.
  map = read("~/dosbox.conf");
  EXPECT_EQ(map.source, MapSource::kDosBoxConfig);
  EXPECT_EQ(map.config_file, sandbox_.path("home") + "/dosbox.conf");
  EXPECT_EQ(map.folders[4], sandbox_.path("games"));
}

// `head` followed by comment lines, `size` bytes in all.
std::string padded(std::string head, std::size_t size) {
  while (head.size() < size) {
    std::size_t line = std::min<std::size_t>(size - head.size(), 80);
    head += '#' + std::string(line - 1, '-');
    head.back() = '\n';
  }
  return head;
}

constexpr std::size_t kOneMiB = 1 << 20;

TEST_F(DriveMapSourceTest, AConfigurationThatCannotBeUsedGivesTheDefaultAndSaysWhy) {
  struct Case {
    std::string content;
    bool is_folder;
    const char* problem;
  };
  const Case cases[] = {
      {"mount c /\n", false, "it is not a DOSBox configuration"},
      {std::string("[autoexec]\nmount c /\n\0", 22), false, "it is not a DOSBox configuration"},
      {"", true, "it is not a plain file"},
      {padded("[autoexec]\nmount c /\n", kOneMiB + 1), false,
       "it is too large to be a DOSBox configuration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    test_support::Sandbox sandbox;
    if (c.is_folder) {
      sandbox.make_dir("first.conf");
    } else {
      sandbox.write_file("first.conf", c.content);
    }
    DriveMap map = read_drive_map(nullptr, "/home/ann", "", {{sandbox.path("first.conf")}});
    EXPECT_EQ(map.source, MapSource::kDefault);
    EXPECT_EQ(map.folders[2], "/home/ann" HOST_SEP "dos");
    EXPECT_EQ(map.config_file, sandbox.path("first.conf"));
    EXPECT_FALSE(map.config_problem.empty());
    EXPECT_EQ(map.config_problem.find(c.problem), 0u) << map.config_problem;
  }
  // DOSBox's own first file mounts nothing: the default, without a problem.
  test_support::Sandbox fresh;
  fresh.write_file("first.conf", "[autoexec]\n# Lines in this section run at startup.\n");
  DriveMap unmounted = read_drive_map(nullptr, "/home/ann", "", {{fresh.path("first.conf")}});
  EXPECT_EQ(unmounted.source, MapSource::kDefault);
  EXPECT_EQ(unmounted.folders[2], "/home/ann" HOST_SEP "dos");
  EXPECT_EQ(unmounted.config_problem, "");
  DriveMap none = read(nullptr);
  EXPECT_EQ(none.source, MapSource::kDefault);
  EXPECT_EQ(none.config_problem, "");
  // One of the largest size read is read whole: its last line counts.
  std::string last_line = "mount c " + sandbox_.path("games/c") + "\n";
  sandbox_.write_file("home/second.conf",
                      padded("[autoexec]\n", kOneMiB - last_line.size()) + last_line);
  ASSERT_EQ(std::filesystem::file_size(std::filesystem::u8path(sandbox_.path("home/second.conf"))),
            kOneMiB);
  DriveMap largest = read(nullptr);
  EXPECT_EQ(largest.config_problem, "");
  EXPECT_EQ(largest.source, MapSource::kDosBoxConfig);
  EXPECT_EQ(largest.folders[2], sandbox_.path("games/c"));
}

// DOSBox mounts a folder only: a plain file, or a path through one (which
// the host answers with "Not a directory"), is refused and leaves the letter
// to a later line, for MOUNT and IMGMOUNT alike. A configuration looked for
// through a plain file is one that is not there.
TEST_F(DriveMapSourceTest, APlainFileWhereAFolderIsExpectedIsAMissingOne) {
  sandbox_.write_file("games/plain", "x");
  sandbox_.write_file("home/plain", "x");
  std::string plain = sandbox_.path("games/plain");
  sandbox_.write_file("home/second.conf", "[autoexec]\nmount c " + plain + "\nmount c " + plain +
                                              "/sub\nimgmount d " + plain + "/cd.iso -t iso\n" +
                                              mounting_c() + "mount d " + sandbox_.path("games") +
                                              "\n");
  DriveMap map = read_drive_map(
      nullptr, sandbox_.path("home"), "",
      {{sandbox_.path("home/plain/dosbox.conf"), sandbox_.path("home/plain/dosbox-*.conf")},
       {sandbox_.path("home/second.conf")}});
  EXPECT_EQ(map.config_file, sandbox_.path("home/second.conf"));
  EXPECT_EQ(map.passed_over, std::vector<std::string>{});
  EXPECT_EQ(map.config_problem, "");
  EXPECT_EQ(map.folders[2], sandbox_.path("games/c"));
  EXPECT_EQ(map.folders[3], sandbox_.path("games"));
  EXPECT_EQ(map.unfollowed[3], "");
}

// A configuration whose reading fails part-way is not taken for the part
// read: each failed look at it or read of it gives the default and the
// host's reason.
TEST(DriveMapReadErrorTest, AFailedReadOfTheConfigurationGivesTheDefaultAndTheReason) {
  // Larger than one read, with its mount in the first one.
  std::string text = padded("[autoexec]\nmount c /g/c\n", 40000);
  int reads = 0;
  for (long call = 1; call <= 200; ++call) {
    MemoryHost memory;
    memory.add_dir("/g/c");
    memory.add_dir("/h");
    memory.add_file("/h/dosbox.conf", text);
    FailingHost failing(memory, call, EIO);
    Machine machine(failing);
    DriveMap map = read_drive_map(nullptr, "/h", "", {{"/h/dosbox.conf"}});
    const std::string& failed = failing.failed_call();
    if (failed.empty()) {
      EXPECT_EQ(map.source, MapSource::kDosBoxConfig);
      EXPECT_EQ(map.folders[2], "/g/c");
      break;
    }
    if (failed.rfind("read_file", 0) != 0 && failed.find("dosbox.conf") == std::string::npos)
      continue;
    SCOPED_TRACE(failed);
    if (failed.rfind("read_file", 0) == 0) ++reads;
    EXPECT_EQ(map.source, MapSource::kDefault);
    EXPECT_EQ(map.folders[2], "/h/dos");
    // A failed look while the configurations are searched for leaves this
    // one unfound: no reading of it then.
    if (failed.rfind("stat_path", 0) == 0 && map.config_file.empty()) continue;
    EXPECT_EQ(map.config_file, "/h/dosbox.conf");
    EXPECT_EQ(map.config_problem, "Input/output error");
  }
  EXPECT_GT(reads, 1) << "a read after the first one failed too";
}

TEST_F(DriveMapSourceTest, AConfigurationThatIsAFifoIsNotReadAndSaysWhy) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs";
#else
  std::string fifo = sandbox_.path("home/first.conf");
  test_support::SilentFifo silent;
  std::string why;
  ASSERT_TRUE(silent.make(fifo, &why)) << why;
  // Both ways to reach the file are tried, by search and by name. The cast gives the two list
  // elements one type, without which the list could not be deduced.
  for (const char* dosdrives : {static_cast<const char*>(nullptr), fifo.c_str()}) {
    SCOPED_TRACE(dosdrives == nullptr ? "the first configuration found" : "named by DOSDRIVES");
    EXPECT_EQ(read_in_child(dosdrives), fifo + ": it is not a plain file");
  }
#endif
}

}  // namespace
}  // namespace dos
