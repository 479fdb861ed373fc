// The installer against what an attacker or bad luck can do to it beside a
// normal run: a second installer on the same folders, an interrupt in the
// middle of a rewrite, files of other users or with more than one name,
// FIFOs and devices in place of files, an answer that never ends.
//
// Each case is a real fault on real files: a second installer is held at a
// chosen system call by strace, signals are real signals, owners are real
// users. Most need root (to own files as another user, to run as nobody) or
// strace; they skip, visibly, without.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "dos/host/host.h"
#include "tests/installer/install_fixture.h"
#include "tests/support/lock_holder.h"

namespace install_test {
namespace {

namespace fs = std::filesystem;
using test_support::leftovers_in;
using Tree = std::map<std::string, std::string>;

const std::string kFsConfigAfter = "[config]\r\nscenery=on\r\nc:\\vtr\\fsvtr.drv\r\n";
const char kFullRun[] = "\ny\nc:\\zam\ny\nc:\\fs\n";

bool have_strace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// Whether host folder `folder` holds a name that starts with `prefix`
// (false while there is no folder), found without opening any file (a FIFO
// among them would not answer).
bool holds_name_starting(const std::string& folder, const std::string& prefix) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// The pid of a child of process `parent`, or -1.
pid_t child_of(pid_t parent) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    pid_t ppid = 0;
    if (stat >> pid >> name >> state >> ppid && ppid == parent) return std::atoi(pid.c_str());
  }
  return -1;
}

// Whether the installer that `tracer` runs is stopped in system call
// `number` (strace holds it at the call's entry). Only that one: the rest of the suite runs
// installers of its own at the same time, and one of theirs in the same call is no sign of ours.
bool installer_stopped_in_call(pid_t tracer, long number) {
  pid_t installer = child_of(tracer);
  if (installer == -1) return false;
  const fs::path proc = "/proc/" + std::to_string(installer);
  std::error_code error;
  if (fs::read_symlink(proc / "exe", error) != fs::canonical(INSTALL_PROGRAM, error)) return false;
  std::ifstream call(proc / "syscall");
  long at = -1;
  return call >> at && at == number;
}

class ProbeTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    write_disk();
    write_hookup_files();
    write_simulators();
  }

  // Starts the installer in the background under strace with `strace_options`,
  // with `input` as its answers and its standard error in "held-err";
  // returns strace's pid.
  pid_t start_traced(const std::vector<std::string>& strace_options, const std::string& input) {
    sandbox_.write_file("answers", input);
    std::string data_home = test_support::programs_data_home(false);
    pid_t tracer = fork();
    if (tracer == 0) {
      int in = open(sandbox_.path("answers").c_str(), O_RDONLY);
      int out = open(sandbox_.path("held-err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int null_fd = open("/dev/null", O_WRONLY);
      if (in < 0 || out < 0 || null_fd < 0 || chdir(sandbox_.path(disk_).c_str()) != 0) _exit(126);
      dup2(in, 0);
      dup2(null_fd, 1);
      dup2(out, 2);
      setenv("DOSDRIVES", ("c=" + sandbox_.path("c")).c_str(), 1);
      setenv("XDG_DATA_HOME", data_home.c_str(), 1);
      // The leak checker of a sanitizer build refuses to run under a tracer.
      const char* asan = std::getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
      std::vector<const char*> argv = {"strace", "-qq"};
      for (const std::string& option : strace_options) argv.push_back(option.c_str());
      argv.push_back(INSTALL_PROGRAM);
      argv.push_back(nullptr);
      execvp("strace", const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    return tracer;
  }

  // Starts the installer in the background under strace, held for
  // `milliseconds` at the `when`th call of `syscall` (at its entry, or with
  // `delay` "delay_exit" on its way out), with `input` as its answers;
  // returns strace's pid once `reached` says the installer is held there.
  pid_t start_held_at(const std::string& syscall, int when, const std::string& input,
                      int milliseconds, const std::function<bool(pid_t tracer)>& reached,
                      const std::string& delay = "delay_enter") {
    pid_t tracer =
        start_traced({"-o", "/dev/null", "-e", "trace=" + syscall, "-e",
                      "inject=" + syscall + ":" + delay + "=" +
                          std::to_string(milliseconds * 1000) + ":when=" + std::to_string(when)},
                     input);
    // A loaded machine (the whole suite at once) can take long to get there.
    for (int i = 0; i < 3000; ++i) {
      if (reached(tracer)) return tracer;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the held installer never reached the " << syscall;
    return tracer;
  }

  // Which call of `syscall` is the first whose traced line holds `marker`,
  // in a whole run with `input` as its answers; 0 when none does. A run
  // with the same answers on the same files makes the same calls.
  int number_of_call(const std::string& syscall, const std::string& input,
                     const std::string& marker) {
    const std::string log = sandbox_.path("calls");
    wait_for(start_traced({"-o", log, "-e", "trace=" + syscall}, input));
    std::ifstream lines(log);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(syscall + "(", 0) != 0) continue;
      ++number;
      if (line.find(marker) != std::string::npos) return number;
    }
    return 0;
  }

  // The same, held at its first fsync (the rewrite of config.fs3), whose
  // new content is whole in its temporary file then.
  pid_t start_held_at_fsync(const std::string& input, int milliseconds) {
    return start_held_at("fsync", 1, input, milliseconds,
                         [](pid_t tracer) { return installer_stopped_in_call(tracer, SYS_fsync); });
  }

  // Waits for strace (and so the installer) to end; its exit status or
  // 128 + signal.
  static int wait_for(pid_t tracer) {
    int status = 0;
    waitpid(tracer, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

// Two installers at once on one simulator: the second waits for the first
// to finish its rewrite, then adds its own line to what the first left.
// The second's wait for the lock (two seconds at most) outlasts the first's
// hold (half a second at the fsync) by enough for a loaded machine.
TEST_F(ProbeTest, ASecondInstallerWaitsForTheFirstAndKeepsItsLine) {
  if (!have_strace()) GTEST_SKIP() << "holding an installer at a system call needs strace";
  pid_t first = start_held_at_fsync("\nn\ny\nc:\\fs\n", 500);
  auto second = run("c:\\nav\nn\ny\nc:\\fs\n");
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(wait_for(first), 0) << sandbox_.read_file("held-err");
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), kFsConfigAfter + "c:\\nav\\fsvtr.drv\r\n");
  // The two runs write their pointers in either order; it names one of
  // their folders, whole.
  std::string pointer = sandbox_.read_file("c/fs/VTR.PTH");
  EXPECT_TRUE(pointer == "c:\\vtr" || pointer == "c:\\nav") << pointer;
  EXPECT_EQ(leftovers_in(sandbox_.path("c/fs")), std::vector<std::string>{});
}

// A run that finds the lock held waits a short while, then stops with the
// original's message; the reason, with the lock file, is on the standard
// error stream. The test holds the lock itself, as a second run would.
TEST_F(ProbeTest, ALockHeldByAnotherRunStopsTheRunWithTheFileNamed) {
  const std::string lock_path = sandbox_.path("c/zam/config.zam.lock");
  int lock = open(lock_path.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  auto result = run(kFullRun);
  close(lock);
  EXPECT_EQ(result.out, base_transcript() + kZamCopies + "Unable to open c:\\zam\\config.zam\n");
  EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME ": another run is changing " +
                            sandbox_.path("c/zam/config.zam") + ": it holds the lock " + lock_path +
                            "\n" + sandbox_.with_host_paths(copies_stay(17)));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), kZamConfig);
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam.lock"), "") << "another run's lock file stays";
}

// A lock file that a killed run left is held by no one: the next run takes
// it and removes it at the end, with its mark or empty (killed before it
// wrote the mark). A file of the user's that has a lock file's name serves
// as the lock too, and is kept byte for byte.
TEST_F(ProbeTest, ALockFileLeftByAKilledRunDoesNotStopTheNextAndAUsersOwnIsKept) {
  sandbox_.write_file("c/zam/config.zam.lock", dos::kLockFileMark);
  sandbox_.write_file("c/fs/config.fs3.lock", "12345\n");
  sandbox_.write_file("c/VTR.lock", "");
  auto result = run(kFullRun);
  EXPECT_EQ(result.out, base_transcript() + kZamCopies + kFsCopies);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), kZamConfig + "driver=c:\\vtr\\vtr.drv\r\n");
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), kFsConfigAfter);
  EXPECT_EQ(leftovers_in(sandbox_.path("c/zam")), std::vector<std::string>{});
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3.lock"), "12345\n");
  EXPECT_FALSE(sandbox_.exists("c/VTR.lock"));
  EXPECT_EQ(leftovers_in(sandbox_.path("c/fs")), std::vector<std::string>{"config.fs3.lock"});
}

// A run killed in the middle of the rewrite (SIGKILL: no clean-up runs)
// leaves its lock file, and its temporary file where the file system has no
// files without a name (the one here has them, so the test puts one there,
// as such a run would leave it); the next run, once it holds the
// configuration's lock, knows that no run is writing it and clears both.
TEST_F(ProbeTest, WhatAKilledRewriteLeavesTheNextRunClears) {
  if (!have_strace()) GTEST_SKIP() << "holding an installer at a system call needs strace";
  pid_t tracer = start_held_at_fsync(kFullRun, 2000);
  pid_t installer = child_of(tracer);
  ASSERT_GT(installer, 0);
  ASSERT_EQ(kill(installer, SIGKILL), 0);
  EXPECT_EQ(wait_for(tracer), 128 + SIGKILL);
  ASSERT_TRUE(sandbox_.exists("c/fs/config.fs3.lock"));
  if (!holds_name_starting(sandbox_.path("c/fs"), "config.fs3.new-"))
    sandbox_.write_file("c/fs/config.fs3.new-Xy34Zw", "part");
  // Another file's temporary file may be a live run's, and stays.
  sandbox_.write_file("c/fs/other.cfg.new-Ab12Cd", "part");

  auto result = run(kFullRun);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), kFsConfigAfter);
  EXPECT_EQ(leftovers_in(sandbox_.path("c/fs")), std::vector<std::string>{"other.cfg.new-Ab12Cd"});
}

// A run killed in the middle of a copy into the install directory leaves
// the directory's lock file, and the copy's temporary file where it has a
// name; the next run finds the lock file, knows that the killed run may
// have left more, and clears it.
TEST_F(ProbeTest, WhatAKilledCopyLeavesTheNextRunClears) {
  if (!have_strace()) GTEST_SKIP() << "holding an installer at a system call needs strace";
  pid_t tracer = start_held_at("copy_file_range", 1, "\nn\nn\n", 3000, [](pid_t held) {
    return installer_stopped_in_call(held, SYS_copy_file_range);
  });
  pid_t installer = child_of(tracer);
  ASSERT_GT(installer, 0);
  ASSERT_EQ(kill(installer, SIGKILL), 0);
  EXPECT_EQ(wait_for(tracer), 128 + SIGKILL);
  ASSERT_EQ(sandbox_.read_file("c/VTR.lock"), dos::kLockFileMark);

  auto result = run("\nn\nn\n");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(sandbox_.read_file("c/VTR/AREA01.VTR"), installed_files()["AREA01.VTR"]);
  EXPECT_EQ(leftovers_in(sandbox_.path("c/VTR")), std::vector<std::string>{});
  EXPECT_FALSE(sandbox_.exists("c/VTR.lock"));
}

// What the clearing takes: the temporary files of the installed files, in
// any case, which only a run holding the directory's lock writes. The
// generator, run in the install directory meanwhile, writes MINE.VTR under
// its own lock, and another program's files are its own: theirs stay.
TEST_F(ProbeTest, AKilledRunsLockFileClearsTheInstalledFilesTemporariesAlone) {
  sandbox_.write_file("c/VTR.lock", dos::kLockFileMark);
  sandbox_.write_file("c/VTR/AREA02.VTR.new-Ab12Cd", "part of a copy");
  sandbox_.write_file("c/VTR/fixbuild.exe.new-0a1B2c", "part of another");
  sandbox_.write_file("c/VTR/MINE.VTR.new-Cd34Ef", "a generator's");
  sandbox_.write_file("c/VTR/NOTES.TXT.new-Gh56Ij", "an editor's");
  auto result = run("\nn\nn\n");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(leftovers_in(sandbox_.path("c/VTR")),
            (std::vector<std::string>{"MINE.VTR.new-Cd34Ef", "NOTES.TXT.new-Gh56Ij"}));
  EXPECT_FALSE(sandbox_.exists("c/VTR.lock"));
}

// Any signal that ends the run in the middle of the rewrite (an interrupt,
// a termination request, a hangup, a timer, a CPU limit, ...): the old
// configuration stays, and neither the temporary file nor the lock file is
// left.
TEST_F(ProbeTest, ASignalDuringTheRewriteLeavesNoFileBehind) {
  if (!have_strace()) GTEST_SKIP() << "holding an installer at a system call needs strace";
  for (int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF}) {
    SCOPED_TRACE(signal_number);
    // Held long enough that the signal lands in the hold, however loaded
    // the machine is; a run that a very loaded machine let finish before
    // the signal came proves nothing, and is tried once more.
    int status = 0;
    for (int attempt = 0; attempt < 2 && status == 0; ++attempt) {
      sandbox_.write_file("c/fs/config.fs3", kFsConfig);
      pid_t tracer = start_held_at_fsync(kFullRun, 2000);
      pid_t installer = child_of(tracer);
      ASSERT_GT(installer, 0);
      ASSERT_EQ(kill(installer, signal_number), 0);
      status = wait_for(tracer);
    }
    EXPECT_EQ(status, 128 + signal_number);
    EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), kFsConfig);
    EXPECT_EQ(leftovers_in(sandbox_.path("c/fs")), std::vector<std::string>{});
  }
}

// An installer started with `answers` on a pipe that stays open, held at
// the question that follows them: it waits there for an answer that does
// not come, every change before the question made. Its standard error
// goes to the sandbox's "held-err".
struct HeldAtQuestion {
  pid_t pid = -1;
  int answers = -1;  // the installer's standard input, still open
};

HeldAtQuestion start_at_question(const test_support::Sandbox& sandbox, const std::string& disk,
                                 const std::string& answers, const std::string& question) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    int err = open(sandbox.path("held-err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || chdir(sandbox.path(disk).c_str()) != 0) _exit(126);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err, 2);
    close(in[1]);
    close(out[0]);
    setenv("DOSDRIVES", ("c=" + sandbox.path("c")).c_str(), 1);
    execl(INSTALL_PROGRAM, INSTALL_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  HeldAtQuestion held{child, in[1]};
  if (write(in[1], answers.data(), answers.size()) != static_cast<ssize_t>(answers.size()))
    ADD_FAILURE() << "the answers could not be given";
  // The question is written before the installer waits for its answer.
  std::string seen;
  char buffer[4096];
  while (seen.size() < question.size() ||
         seen.compare(seen.size() - question.size(), question.size(), question) != 0) {
    ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) {
      ADD_FAILURE() << "the installer ended before the question: " << seen;
      break;
    }
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  return held;
}

// A run ended by a signal after it made, copied and changed files says, as
// it ends, what stays and how to take it out; the shell sees the run ended
// by that signal (130 for Ctrl-C). The installer is held at a question, so
// that the signal comes at a known point of the run; one held at the
// rewrite of config.fs3 has changed config.zam and not config.fs3 yet.
TEST_F(ProbeTest, ASignalAfterChangesSaysWhatStays) {
  const std::string hooked_up_zam =
      INSTALL_PROGRAM_NAME ": 17 files were copied to c:\\vtr (the host folder " +
      sandbox_.path("c/VTR") +
      "), a driver line was added to c:\\zam\\config.zam, and c:\\zam\\vtr.pth was written; "
      "they stay, and " INSTALL_PROGRAM_NAME " --uninstall takes them out\n";
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    // Each run hooks up a ZAM that had no driver line.
    sandbox_.write_file("c/zam/config.zam", kZamConfig);
    HeldAtQuestion held = start_at_question(sandbox_, disk_, "\ny\nc:\\zam\n", kFsQuestion);
    ASSERT_GT(held.pid, 0);
    ASSERT_EQ(kill(held.pid, signal_number), 0);
    int status = 0;
    ASSERT_EQ(waitpid(held.pid, &status, 0), held.pid);
    close(held.answers);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(sandbox_.read_file("held-err"), hooked_up_zam);
  }
  if (!have_strace()) GTEST_SKIP() << "holding an installer at a system call needs strace";
  sandbox_.write_file("c/fs/config.fs3", kFsConfig);
  sandbox_.write_file("c/zam/config.zam", kZamConfig);
  pid_t tracer = start_held_at_fsync(kFullRun, 2000);
  pid_t installer = child_of(tracer);
  ASSERT_GT(installer, 0);
  ASSERT_EQ(kill(installer, SIGINT), 0);
  EXPECT_EQ(wait_for(tracer), 128 + SIGINT);
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), kFsConfig);
  EXPECT_EQ(sandbox_.read_file("held-err"),
            INSTALL_PROGRAM_NAME ": 19 files were copied to c:\\vtr (the host folder " +
                sandbox_.path("c/VTR") +
                "), a driver line was added to c:\\zam\\config.zam, and c:\\zam\\vtr.pth was "
                "written; they stay, and " INSTALL_PROGRAM_NAME " --uninstall takes them out\n");
}

// A run ended by a signal before it changed anything says nothing: held at
// its first question, it has made nothing yet.
TEST_F(ProbeTest, ASignalBeforeAnyChangeSaysNothing) {
  HeldAtQuestion held = start_at_question(sandbox_, disk_, "", "(The default is c:\\vtr)? ");
  ASSERT_GT(held.pid, 0);
  ASSERT_EQ(kill(held.pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(waitpid(held.pid, &status, 0), held.pid);
  close(held.answers);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(sandbox_.read_file("held-err"), "");
  EXPECT_FALSE(sandbox_.exists("c/VTR"));
}

// A signal in the moment after a temporary name is made, before the run
// could have noted it for the clean-up: the name goes all the same. A copy
// made again over an earlier one has a name of its own beside it for a
// moment, between the link that gives it that name and the rename that puts
// it in place. The installer is held by strace on its way out of the link
// of its first copy, found by its number in a first, traced run with the
// same answers. How many folders a run reads again depends on how close its
// own changes fall to the clock's tick, so the number can be another in the
// held run: the calls around it are held too, the signal is sent only while
// the installer is held in a call with the name there, and a run held
// elsewhere, which proves nothing, is tried again with a new count.
TEST_F(ProbeTest, ASignalJustAsATemporaryNameIsMadeLeavesNoFileBehind) {
  if (!have_strace()) GTEST_SKIP() << "holding an installer at a system call needs strace";
  const char kAnswers[] = "\nn\nn\n";
  auto lay_out_earlier_copy = [this] {
    fs::remove_all(sandbox_.path("c/VTR"));
    sandbox_.write_file("c/VTR/AREA01.VTR", "an earlier copy");
  };
  for (int attempt = 0; attempt < 5; ++attempt) {
    lay_out_earlier_copy();
    int made = number_of_call("linkat", kAnswers, "AREA01.VTR.new-");
    ASSERT_GT(made, 0) << "the traced run gave its copy no temporary name";
    lay_out_earlier_copy();
    // The calls around that number are held too, each for a second: the
    // run is held at the one that makes the name wherever timing moved it.
    std::string around = std::to_string(std::max(1, made - 4)) + ".." + std::to_string(made + 4);
    pid_t tracer = start_traced({"-o", "/dev/null", "-e", "trace=linkat", "-e",
                                 "inject=linkat:delay_exit=1000000:when=" + around},
                                kAnswers);
    int status = -1;
    bool held = false;
    while (!held && waitpid(tracer, &status, WNOHANG) == 0) {
      held = holds_name_starting(sandbox_.path("c/VTR"), "AREA01.VTR.new-") &&
             installer_stopped_in_call(tracer, SYS_linkat);
      if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!held) continue;
    ASSERT_EQ(kill(child_of(tracer), SIGTERM), 0);
    EXPECT_EQ(wait_for(tracer), 128 + SIGTERM);
    EXPECT_EQ(leftovers_in(sandbox_.path("c/VTR")), std::vector<std::string>{});
    return;
  }
  FAIL() << "no run was held in the call that names its first copy";
}

// The rewrite keeps the configuration's owner, group and mode, and a copy
// made again over an earlier one keeps that one's: a file of another user,
// rewritten by root, stays readable to its user.
TEST_F(ProbeTest, ARewriteKeepsOwnerGroupAndMode) {
  if (!test_support::running_as_root()) GTEST_SKIP() << "giving files to another user needs root";
  sandbox_.write_file("c/vtr/area01.vtr", "an earlier copy");
  for (const char* file : {"c/fs/config.fs3", "c/vtr/area01.vtr"}) {
    ASSERT_EQ(chown(sandbox_.path(file).c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(sandbox_.path(file).c_str(), 0640), 0);
  }
  auto result = run(kFullRun);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), kFsConfigAfter);
  for (const char* file : {"c/fs/config.fs3", "c/vtr/area01.vtr"}) {
    struct stat st;
    ASSERT_EQ(stat(sandbox_.path(file).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << file;
    EXPECT_EQ(st.st_gid, 65534u) << file;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << file;
  }
}

// A configuration with a second name: both names show the new text.
TEST_F(ProbeTest, ARewriteOfAHardLinkedConfigurationReachesEveryName) {
  sandbox_.write_file("c/shared/fs.cfg", kFsConfig);
  ASSERT_EQ(unlink(sandbox_.path("c/fs/config.fs3").c_str()), 0);
  ASSERT_EQ(
      link(sandbox_.path("c/shared/fs.cfg").c_str(), sandbox_.path("c/fs/config.fs3").c_str()), 0);
  auto result = run(kFullRun);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), kFsConfigAfter);
  EXPECT_EQ(sandbox_.read_file("c/shared/fs.cfg"), kFsConfigAfter);
  struct stat a, b;
  ASSERT_EQ(stat(sandbox_.path("c/fs/config.fs3").c_str(), &a), 0);
  ASSERT_EQ(stat(sandbox_.path("c/shared/fs.cfg").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(leftovers_in(sandbox_.path("c/fs")), std::vector<std::string>{});
}

// A config.zam one byte over the bound the installer reads stops the
// installation, its dry run, the removal and the removal's dry run alike,
// each with the reason that says so, and keeps every byte.
TEST_F(ProbeTest, AConfigurationOverTheBoundSaysItIsLargerThanTheInstallerReads) {
  const std::string large = std::string(1 << 20, '\n') + "\x1a";
  const std::string reason = INSTALL_PROGRAM_NAME
      ": c:\\zam\\config.zam is larger than the installer reads: it takes files of 1 MiB "
      "at most\n";
  ASSERT_EQ(run(kFullRun).status, 0);
  sandbox_.write_file("c/zam/config.zam", large);
  for (unsigned flags : {0u, unsigned{kDryRun}, unsigned{kUninstall}, kUninstall | kDryRun}) {
    SCOPED_TRACE(::testing::Message() << "flags " << flags);
    auto result = run(kFullRun, {flags});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("Unable to open c:\\zam\\config.zam\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.err.substr(0, reason.size()), reason) << result.err;
    EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), large);
    EXPECT_EQ(leftovers_in(sandbox_.path("c/zam")), std::vector<std::string>{});
  }
}

// Files that are not plain files where the installer expects one: none may
// hold the run, and none is read without bound.
struct NotAFile {
  const char* name;
  const char* path;  // what the case puts in place
  const char* kind;  // "fifo", "zero" (a link to /dev/zero) or "large"
  std::string transcript;
  int status;
};

std::ostream& operator<<(std::ostream& out, const NotAFile& c) { return out << c.name; }

class NotAFileTest : public ProbeTest, public ::testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileTest, IsRefusedOrPassedWithoutWaiting) {
  const NotAFile& c = GetParam();
  std::string path = sandbox_.path(c.path);
  ASSERT_EQ(unlink(path.c_str()), 0);
  if (std::string(c.kind) == "fifo") {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  } else if (std::string(c.kind) == "zero") {
    if (!test_support::make_symlink("/dev/zero", path)) GTEST_SKIP() << "no symbolic links here";
  } else {
    // One byte over the bound, the last a Ctrl-Z that opening for update
    // would drop.
    sandbox_.write_file(c.path, std::string(1 << 20, '\n') + "\x1a");
  }
  auto result = run(kFullRun);
  EXPECT_EQ(result.out, base_transcript() + c.transcript);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(leftovers_in(sandbox_.path("c/fs")), std::vector<std::string>{});
  EXPECT_EQ(leftovers_in(sandbox_.path("c/zam")), std::vector<std::string>{});
  if (std::string(c.kind) == "large") {
    EXPECT_EQ(sandbox_.read_file(c.path), std::string(1 << 20, '\n') + "\x1a");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFileTest,
    ::testing::Values(NotAFile{"ZamConfigIsAFifo", "c/zam/config.zam", "fifo",
                               kZamCopies + "Unable to open c:\\zam\\config.zam\n", 1},
                      NotAFile{"FsConfigIsAFifo", "c/fs/config.fs3", "fifo",
                               kZamCopies + kFsCopies + "Unable to open c:\\fs\\config.fs3\n", 1},
                      NotAFile{"FsConfigIsDevZero", "c/fs/config.fs3", "zero",
                               kZamCopies + kFsCopies + "Unable to open c:\\fs\\config.fs3\n", 1},
                      NotAFile{"ZamConfigIsTooLarge", "c/zam/config.zam", "large",
                               kZamCopies + "Unable to open c:\\zam\\config.zam\n", 1},
                      NotAFile{"FsConfigIsTooLarge", "c/fs/config.fs3", "large",
                               kZamCopies + kFsCopies + "Unable to open c:\\fs\\config.fs3\n", 1},
                      // A FIFO is no simulator program: the probe finds no fs3.exe, so
                      // config.fs4 is made.
                      NotAFile{"ProbedProgramIsAFifo", "c/fs/fs3.exe", "fifo",
                               kZamCopies + kFsCopies, 0}),
    case_name<NotAFile>);

#ifdef __linux__
// Another run changes config.zam while the removal has planned and waits
// for the file's lock: the removal reads the file again under that lock and
// rewrites what it finds then. A line the other run added stays; driver
// lines the other run took out are not told as removed, and the file is
// left as that run left it. The removal is held on an event, its open of
// the lock file that the other run holds, seen by inotify.
TEST_F(ProbeTest, AnotherRunsChangeWhileTheRemovalWaitsForTheLockIsKept) {
  if (!test_support::running_as_root())
    GTEST_SKIP() << "the other run's lock is held by a process of root's own";
  const std::string zam_answers = "\ny\nc:\\zam\nn\n";
  const std::string driver = "driver=c:\\vtr\\vtr.drv\r\n";
  struct Case {
    const char* what;
    std::string edited;  // config.zam as the other run leaves it
    std::string after;   // as the removal leaves it
    std::string told;    // what the removal says of config.zam
  };
  const Case cases[] = {
      {"a line added", kZamConfig + driver + "joystick=on\r\n", kZamConfig + "joystick=on\r\n",
       "Removed the driver line from c:\\zam\\config.zam\n"},
      {"the driver line taken out", kZamConfig + "joystick=on\r\n", kZamConfig + "joystick=on\r\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_simulators();
    ASSERT_EQ(run(zam_answers).status, 0);
    ASSERT_EQ(sandbox_.read_file("c/zam/config.zam"), kZamConfig + driver);
    const std::string lock = sandbox_.path("c/zam/config.zam.lock");
    sandbox_.write_file("c/zam/config.zam.lock", dos::kLockFileMark);
    auto holder = std::make_unique<test_support::LockHolder>();
    std::string why;
    ASSERT_TRUE(holder->hold(lock, 0, &why)) << why;
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, lock.c_str(), IN_OPEN), 0);

    test_support::RunResult removal;
    std::thread removing([&] { removal = run(zam_answers, {kUninstall}); });
    pollfd opened = {watch, POLLIN, 0};
    // A bound for a removal that never reaches the lock, not a wait that
    // makes the case pass.
    bool reached = poll(&opened, 1, 60000) == 1;
    close(watch);
    if (reached) sandbox_.write_file("c/zam/config.zam", c.edited);
    holder.reset();
    removing.join();
    ASSERT_TRUE(reached) << "the removal never opened the lock file";
    EXPECT_EQ(removal.status, 0) << removal.err;
    EXPECT_EQ(removal.out.find("Removed 0 "), std::string::npos) << removal.out;
    if (c.told.empty()) {
      EXPECT_EQ(removal.out.find("c:\\zam\\config.zam\n"), std::string::npos) << removal.out;
    } else {
      EXPECT_NE(removal.out.find(c.told), std::string::npos) << removal.out;
    }
    EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), c.after);
    EXPECT_FALSE(sandbox_.exists("c/zam/config.zam.lock"));
    EXPECT_FALSE(sandbox_.exists("c/VTR"));
  }
}
#endif

// An answer that never ends: refused at its 80th character, and the rest of
// the input is left unread (the shell counts what is left of it).
TEST_F(ProbeTest, AnEndlessAnswerIsRefusedWithoutReadingItAll) {
  const std::size_t size = 16u << 20;
  sandbox_.write_file("answers", std::string(size, 'x'));
  test_support::RunOptions options;
  options.cwd = sandbox_.path(disk_);
  options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")}};
  auto result =
      test_support::run_program("/bin/sh",
                                {"-c", "{ \"$0\"; status=$?; wc -c; exit $status; } < \"$1\"",
                                 INSTALL_PROGRAM, sandbox_.path("answers")},
                                options);
  EXPECT_EQ(result.status, 1);
  const std::string message = kOpening + "That answer is longer than 79 characters\n";
  ASSERT_EQ(result.out.compare(0, message.size(), message), 0) << result.out;
  std::size_t left = std::strtoul(result.out.c_str() + message.size(), nullptr, 10);
  EXPECT_GT(left, size - 65536) << "the installer read on to the end";
}

namespace install_test {
namespace {

// The install disk's files are read as carefully as the user's are written:
// a disk file that is no plain file is refused before anything is written,
// and an earlier copy stays as it was.
TEST_F(ProbeTest, ADiskFileThatIsNoPlainFileIsRefused) {
  for (const char* kind : {"fifo", "zero"}) {
    SCOPED_TRACE(kind);
    sandbox_.write_file("c/VTR/AREA01.VTR", "an earlier copy");
    std::string path = sandbox_.path(disk_ + "/area01.vtr");
    ASSERT_EQ(unlink(path.c_str()), 0);
    int writer = -1;
    if (std::string(kind) == "fifo") {
      // A writer that stays and sends nothing: a read would wait for ever.
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      writer = open(path.c_str(), O_RDWR);
      ASSERT_GE(writer, 0);
    } else if (!test_support::make_symlink("/dev/zero", path)) {
      GTEST_SKIP() << "no symbolic links here";
    }
    auto result = run(kFullRun);
    if (writer != -1) close(writer);
    EXPECT_EQ(result.out, kOpening + "Installing: area01.vtr\nUnable to open area01.vtr\n");
    EXPECT_EQ(result.err,
              INSTALL_PROGRAM_NAME ": area01.vtr on the install disk is not a plain file\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sandbox_.read_file("c/VTR/AREA01.VTR"), "an earlier copy");
    EXPECT_EQ(leftovers_in(sandbox_.path("c/VTR")), std::vector<std::string>{});
    ASSERT_EQ(unlink(path.c_str()), 0);
    sandbox_.write_file(disk_ + "/area01.vtr", "region 1");
  }
}

// A disk file that is mostly holes (a huge size, a few blocks on the disk)
// keeps its holes in the copy, as cp keeps them: it cannot fill the user's
// disk.
TEST_F(ProbeTest, ASparseDiskFileIsCopiedWithItsHoles) {
  const std::string path = sandbox_.path(disk_ + "/area01.vtr");
  const off_t size = off_t{256} << 20;
  {
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "start", 5, 0), 5);
    ASSERT_EQ(pwrite(fd, "middle", 6, size / 2), 6);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
  }
  struct stat source;
  ASSERT_EQ(stat(path.c_str(), &source), 0);
  if (source.st_blocks * 512 >= size) GTEST_SKIP() << "this file system keeps no holes";
  auto result = run("\nn\nn\n");
  ASSERT_EQ(result.status, 0) << result.out;
  struct stat copy;
  ASSERT_EQ(stat(sandbox_.path("c/VTR/AREA01.VTR").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_size, size);
  EXPECT_LE(copy.st_blocks, source.st_blocks + 64) << "the holes were filled";
  std::ifstream in(sandbox_.path("c/VTR/AREA01.VTR"), std::ios::binary);
  char head[5] = {};
  char middle[6] = {};
  in.read(head, 5);
  in.seekg(size / 2);
  in.read(middle, 6);
  EXPECT_EQ(std::string(head, 5), "start");
  EXPECT_EQ(std::string(middle, 6), "middle");
}

// A disk file that grows while it is copied gives no torn copy: the run
// stops at its copy, and the earlier copy stays. The installer is held by
// strace at the copy while the test appends to the disk's file.
TEST_F(ProbeTest, ADiskFileThatChangesWhileItIsCopiedStopsTheRun) {
  if (!have_strace()) GTEST_SKIP() << "holding an installer at a system call needs strace";
  sandbox_.write_file("c/VTR/AREA01.VTR", "an earlier copy");
  const std::string path = sandbox_.path(disk_ + "/area01.vtr");
  // Held means stopped at the call itself: the sizes the copy is held to
  // were taken before it.
  pid_t tracer = start_held_at("copy_file_range", 1, "\nn\nn\n", 3000, [](pid_t held) {
    return installer_stopped_in_call(held, SYS_copy_file_range);
  });
  {
    std::ofstream grow(path, std::ios::binary | std::ios::app);
    grow << "more of region 1";
  }
  EXPECT_EQ(wait_for(tracer), 1);
  EXPECT_EQ(sandbox_.read_file("held-err"),
            INSTALL_PROGRAM_NAME ": area01.vtr on the install disk changed while it was copied\n");
  EXPECT_EQ(sandbox_.read_file("c/VTR/AREA01.VTR"), "an earlier copy");
  EXPECT_EQ(leftovers_in(sandbox_.path("c/VTR")), std::vector<std::string>{});
}

// An interrupt while a file with a second name is written in place: the
// file may be part new, part old, and the complete temporary file beside it
// is the way back, so it is kept and named. The run is held at its second
// ftruncate: the first sets the size of the copy in the temporary file, the
// second that of the file written in place.
TEST_F(ProbeTest, AnInterruptDuringAnInPlaceCopyKeepsAndNamesTheWholeNewContent) {
  if (!have_strace()) GTEST_SKIP() << "holding an installer at a system call needs strace";
  sandbox_.write_file("c/VTR/AREA01.VTR", std::string(100, 'o'));
  ASSERT_EQ(link(sandbox_.path("c/VTR/AREA01.VTR").c_str(), sandbox_.path("c/other.vtr").c_str()),
            0);
  pid_t tracer = start_held_at("ftruncate", 2, "\nn\nn\n", 2000, [this](pid_t) {
    return sandbox_.read_file("c/other.vtr").compare(0, 8, "region 1") == 0;
  });
  pid_t installer = child_of(tracer);
  ASSERT_GT(installer, 0);
  ASSERT_EQ(kill(installer, SIGTERM), 0);
  EXPECT_EQ(wait_for(tracer), 128 + SIGTERM);
  std::vector<std::string> left = leftovers_in(sandbox_.path("c/VTR"));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind("AREA01.VTR.new-", 0), 0u);
  const std::string temp = sandbox_.path("c/VTR/" + left[0]);
  const std::string region = installed_files()["AREA01.VTR"];
  EXPECT_EQ(sandbox_.read_file("c/VTR/" + left[0]), region);
  // The signal is handled when the held call returns: the cut to the new
  // length may have been made by then.
  std::string in_place = sandbox_.read_file("c/other.vtr");
  EXPECT_TRUE(in_place == region || in_place == region + std::string(100 - region.size(), 'o'))
      << in_place;
  EXPECT_EQ(sandbox_.read_file("held-err"),
            INSTALL_PROGRAM_NAME
                ": c:\\vtr\\area01.vtr was only partly written in place; its whole new "
                "content is in " +
                temp + "\n");
}

// A file size limit does not kill the run halfway: the write that passes it
// fails and is reported as any failed write, with nothing left behind.
TEST_F(ProbeTest, AFileSizeLimitIsAFailedWrite) {
  sandbox_.write_file(disk_ + "/area01.vtr", std::string(300 * 1000, 'x'));
  sandbox_.write_file("answers", "\nn\nn\n");
  test_support::RunOptions options;
  options.cwd = sandbox_.path(disk_);
  options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")}};
  auto result = test_support::run_program(
      "/bin/sh",
      {"-c", "ulimit -f 100 && exec \"$0\" < \"$1\"", INSTALL_PROGRAM, sandbox_.path("answers")},
      options);
  EXPECT_EQ(result.out, kOpening + "Installing: area01.vtr\nUnable to write c:\\vtr\\area01.vtr\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox_.tree("c/VTR"), Tree{});
}

volatile int g_leased_fd = -1;

void give_back_lease(int) { fcntl(g_leased_fd, F_SETLEASE, F_UNLCK); }

// A configuration under a lease (a file server's hold that its holder gives
// back when asked) is waited for, as any program's open waits; the test
// holds a read lease and gives it back when the kernel asks.
TEST_F(ProbeTest, AConfigurationUnderALeaseIsWaitedFor) {
  int fd = open(sandbox_.path("c/zam/config.zam").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  g_leased_fd = fd;
  struct sigaction action = {};
  struct sigaction before = {};
  action.sa_handler = give_back_lease;
  action.sa_flags = SA_RESTART;
  sigaction(SIGIO, &action, &before);
  if (fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
    close(fd);
    sigaction(SIGIO, &before, nullptr);
    GTEST_SKIP() << "no leases here: " << std::strerror(errno);
  }
  auto result = run("\ny\nc:\\zam\nn\n");
  sigaction(SIGIO, &before, nullptr);
  close(fd);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(sandbox_.read_file("c/zam/config.zam"), kZamConfig + "driver=c:\\vtr\\vtr.drv\r\n");
}

// A file system that offers no locks at all (some network file systems
// answer flock with ENOLCK): nothing could be installed there if a lock
// were needed, so the run goes on without one and says so, once. The
// error is injected by strace into every flock.
TEST_F(ProbeTest, AFileSystemWithoutLocksIsUsedUnlockedAndSaidOnce) {
  if (!have_strace()) GTEST_SKIP() << "injecting an error into flock needs strace";
  sandbox_.write_file("answers", kFullRun);
  test_support::RunOptions options;
  options.cwd = sandbox_.path(disk_);
  options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  auto result = test_support::run_program(
      "/bin/sh",
      {"-c",
       "exec strace -qq -o /dev/null -e trace=flock -e inject=flock:error=ENOLCK \"$0\" < \"$1\"",
       INSTALL_PROGRAM, sandbox_.path("answers")},
      options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, base_transcript() + kZamCopies + kFsCopies);
  EXPECT_EQ(result.err, INSTALL_PROGRAM_NAME ": the file system of " + sandbox_.path("c/VTR") +
                            " offers no locks; going on without one, so no other run may change "
                            "these files meanwhile\n" +
                            locator_kept_note(false));
  EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), kFsConfigAfter);
  for (const char* folder : {"c/zam", "c/fs", "c/VTR"}) {
    EXPECT_EQ(leftovers_in(sandbox_.path(folder)), std::vector<std::string>{}) << folder;
  }
}

// A disk file linked to a file that only its owner may read (the installing
// user's private key, say): the copy is never readable by more users than
// the file itself. One that everybody may read gets the usual mode.
TEST_F(ProbeTest, ACopyIsNeverReadableByMoreUsersThanItsSource) {
  for (unsigned source_mode : {0600u, 0640u, 0444u}) {
    SCOPED_TRACE(source_mode);
    sandbox_.write_file("outside/key", "secret");
    ASSERT_EQ(chmod(sandbox_.path("outside/key").c_str(), source_mode), 0);
    const std::string link = sandbox_.path(disk_ + "/area01.vtr");
    ASSERT_EQ(unlink(link.c_str()), 0);
    if (!test_support::make_symlink(sandbox_.path("outside/key"), link))
      GTEST_SKIP() << "no symbolic links here";
    unlink(sandbox_.path("c/VTR/AREA01.VTR").c_str());
    auto result = run("\nn\nn\n");
    ASSERT_EQ(result.status, 0) << result.out;
    struct stat copy;
    ASSERT_EQ(stat(sandbox_.path("c/VTR/AREA01.VTR").c_str(), &copy), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(copy.st_mode & 07777, (0666u & ~mask) & (source_mode | 0700u));
  }
}

}  // namespace
}  // namespace install_test

// The lock files and temporary files anywhere below `root`.
std::vector<std::string> leftovers_below(const std::string& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().filename().string();
    if (name.find(".new-") != std::string::npos || name.find(".lock") != std::string::npos)
      found.push_back(entry.path().string());
  }
  return found;
}

// A new lock file has its mark and is held from the moment it has its name,
// so another run that finds it waits and never takes an empty file for a
// user's. The installer is held on its way out of the call that names its
// first lock file; a SIGTERM then, with the lock file made and not yet
// given back, leaves no lock file and no temporary file.
TEST_F(ProbeTest, ALockFileIsMarkedAndHeldOnceNamedAndASignalThenTakesItAway) {
  if (!have_strace()) GTEST_SKIP() << "holding an installer at a system call needs strace";
  std::vector<std::string> named;
  pid_t tracer = start_held_at(
      "link", 1, kFullRun, 2000,
      [&](pid_t held) {
        if (!installer_stopped_in_call(held, SYS_link)) return false;
        named.clear();
        for (const std::string& path : leftovers_below(sandbox_.path("c"))) {
          if (path.size() > 5 && path.compare(path.size() - 5, 5, ".lock") == 0)
            named.push_back(path);
        }
        return !named.empty();
      },
      "delay_exit");
  ASSERT_EQ(named.size(), 1u) << testing::PrintToString(named);
  std::ifstream lock_file(named[0], std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(lock_file)),
                      std::istreambuf_iterator<char>());
  EXPECT_EQ(content, dos::kLockFileMark);
  // Another run's try, as the host makes it: the lock is busy.
  int other = open(named[0].c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_NE(other, -1);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  close(other);
  ASSERT_EQ(kill(child_of(tracer), SIGTERM), 0);
  EXPECT_EQ(wait_for(tracer), 128 + SIGTERM);
  EXPECT_EQ(leftovers_below(sandbox_.path("c")), std::vector<std::string>{});
}

// A lock file that exists when the run names its own, and is gone when the
// run opens it (its holder just ended), is taken anew: the run ends as any
// other, never with "File exists". strace makes each naming say the name
// exists, once for every lock file of the run in turn.
TEST_F(ProbeTest, ALockFileGoneBetweenTheCreateAndTheOpenIsTakenAnew) {
  if (!have_strace()) GTEST_SKIP() << "injecting an error into link needs strace";
  for (const char* when : {"1", "1+2"}) {
    SCOPED_TRACE(when);
    fs::remove_all(sandbox_.path("c"));
    write_hookup_files();
    write_simulators();
    sandbox_.write_file("answers", kFullRun);
    test_support::RunOptions options;
    options.cwd = sandbox_.path(disk_);
    options.env = {{"DOSDRIVES", "c=" + sandbox_.path("c")},
                   {"XDG_DATA_HOME", test_support::programs_data_home(false)},
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
    auto result = test_support::run_program(
        "/bin/sh",
        {"-c",
         std::string(
             "exec strace -qq -o /dev/null -e trace=link -e inject=link:error=EEXIST:when=") +
             when + " \"$0\" < \"$1\"",
         INSTALL_PROGRAM, sandbox_.path("answers")},
        options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, base_transcript() + kZamCopies + kFsCopies);
    EXPECT_EQ(result.err.find("File exists"), std::string::npos) << result.err;
    EXPECT_EQ(sandbox_.read_file("c/fs/config.fs3"), kFsConfigAfter);
    EXPECT_EQ(leftovers_below(sandbox_.path("c")), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace install_test
