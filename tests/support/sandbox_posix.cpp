/*
 * Starts a program as a child process and collects its output and exit status. run_program()
 * prepares the pipes, environment, arguments and any copy of the program before fork(); the child
 * sets up its streams, limits and user and calls execve(). The parent then feeds the input and
 * drains both outputs in one poll() loop, and calls waitpid() only after that loop. Program copies
 * and data folders are shared by the whole test process, made when first needed and removed by
 * exit handlers.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include "tests/support/sandbox.h"

extern char** environ;

namespace test_support {

namespace fs = std::filesystem;

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantrel-test-XXXXXX";
  // mkdtemp() writes the chosen name over the six X's, so it needs a writable, null-terminated
  // buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Links in the temporary folder's path are resolved, so root_ agrees with what a program started
  // there gets from getcwd().
  root_ = fs::canonical(buffer.data()).string();
}

std::string Sandbox::path(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

bool running_as_root() { return geteuid() == 0; }

bool make_symlink(const std::string& target, const std::string& link) {
  return symlink(target.c_str(), link.c_str()) == 0;
}

std::string full_device() { return access("/dev/full", W_OK) == 0 ? "/dev/full" : ""; }

std::string folder_read_reason() { return "Is a directory"; }

namespace {

// Later layers win: the test process's own variables, then the data folder, then the test's
// changes, which can therefore replace or remove XDG_DATA_HOME too.
std::vector<std::string> build_environment(const RunOptions& options) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string::size_type eq = entry.find('=');
    if (eq == std::string::npos) continue;
    // Only the first "=" splits, so "A=b=c" gives the name "A" and the value "b=c".
    vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  vars["XDG_DATA_HOME"] = programs_data_home(options.as_nobody);
  for (const auto& change : options.env) {
    if (change.second) {
      vars[change.first] = *change.second;
    } else {
      vars.erase(change.first);
    }
  }
  std::vector<std::string> result;
  for (const auto& var : vars) result.push_back(var.first + "=" + var.second);
  return result;
}

// The build folder may lie below a folder that only root may enter (a
// checkout in a private temporary folder, say), so a program run as nobody
// is started from a copy in a folder everyone can reach. The copies live
// for the test process.
std::string g_copies_folder;
// From the program's original path to its copy, so each program is copied once.
std::map<std::string, std::string> g_program_copies;

void remove_program_copies() {
  std::error_code ec;
  if (!g_copies_folder.empty()) fs::remove_all(g_copies_folder, ec);
}

std::string program_for_nobody(const std::string& program) {
  auto known = g_program_copies.find(program);
  if (known != g_program_copies.end()) return known->second;
  if (g_copies_folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantrel-programs-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    g_copies_folder = buffer.data();
    // mkdtemp() makes a folder that only its owner may enter; nobody needs to get through it.
    chmod(g_copies_folder.c_str(), 0755);
    // Registered after g_copies_folder was constructed, so the handler runs before that string is
    // destroyed.
    std::atexit(remove_program_copies);
  }
  // The running number keeps programs of the same file name apart: the first copy is "0-fixbuild",
  // one from another folder "1-fixbuild".
  std::string copy = g_copies_folder + "/" + std::to_string(g_program_copies.size()) + "-" +
                     fs::path(program).filename().string();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  chmod(copy.c_str(), 0755);
  g_program_copies[program] = copy;
  return copy;
}

// The data folders of programs_data_home(), made together at the first
// call (tests start programs from several threads at once) and removed when
// the test process ends.
struct DataHomes {
  // For every run that keeps the test process's own user, which need not be root.
  std::string for_root;
  std::string for_nobody;
};

// The object stays allocated until the process ends, so the exit handler can still read the two
// paths.
const DataHomes* g_data_homes = nullptr;

void remove_data_homes() {
  for (const std::string& folder : {g_data_homes->for_root, g_data_homes->for_nobody}) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
}

std::string make_data_home(bool as_nobody) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vantrel-data-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  std::string folder = buffer.data();
  // The folder admits only its owner, so it must belong to nobody. Only root can give it away;
  // otherwise it stays with the current user.
  if (as_nobody && running_as_root() && chown(folder.c_str(), 65534, 65534) != 0)
    throw std::runtime_error("chown failed");
  return folder;
}

}  // namespace

std::string programs_data_home(bool as_nobody) {
  // A static's first use is made once, whichever thread comes first.
  static const DataHomes* const homes = [] {
    g_data_homes = new DataHomes{make_data_home(false), make_data_home(true)};
    std::atexit(remove_data_homes);
    return g_data_homes;
  }();
  return as_nobody ? homes->for_nobody : homes->for_root;
}

namespace {

// Makes a pseudo-terminal that passes every byte as it is, its end to read
// in ends[0] and the terminal itself in ends[1], as pipe() fills them;
// false when the host gives none.
bool make_terminal(int ends[2]) {
  // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal. O_CLOEXEC
  // does not reach the program's standard error, because dup2() clears it on the copy.
  int reader = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (reader == -1) return false;
  // The terminal's end can be opened only after grantpt() and unlockpt() have succeeded.
  const char* name = grantpt(reader) == 0 && unlockpt(reader) == 0 ? ptsname(reader) : nullptr;
  int terminal = name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings{};
  if (terminal == -1 || tcgetattr(terminal, &settings) != 0) {
    if (terminal != -1) close(terminal);
    close(reader);
    return false;
  }
  // No "\r\n" for "\n", nothing kept back for a line: the bytes the
  // program wrote, as a pipe gives them.
  cfmakeraw(&settings);
  tcsetattr(terminal, TCSANOW, &settings);
  ends[0] = reader;
  ends[1] = terminal;
  return true;
}

}  // namespace

std::string programs_record_folder() {
  // The records of runs as nobody lie in the other data folder, not here.
  return programs_data_home(false) + "/vantrel/installations";
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  if (options.stderr_terminal ? !make_terminal(err_pipe) : pipe(err_pipe) != 0)
    throw std::runtime_error(options.stderr_terminal ? "no pseudo-terminal" : "pipe failed");

  std::vector<std::string> env_strings = build_environment(options);
  // These pointers lead into env_strings, which must stay unchanged until execve(). The arrays are
  // built before fork() because allocating in the child could hang on a lock that another thread
  // held.
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // Only the file executed changes: argv[0] still names the original program.
  std::string executable = options.as_nobody ? program_for_nobody(program) : program;
  pid_t pid = fork();
  if (pid == 0) {
    if (!options.stdin_path.empty()) {
      int fd = open(options.stdin_path.c_str(), O_RDONLY);
      if (fd < 0) _exit(126);
      dup2(fd, 0);
      close(fd);
    } else {
      dup2(in_pipe[0], 0);
    }
    dup2(err_pipe[1], 2);
    if (options.close_stdout) {
      close(1);
    } else if (options.stdout_reader_gone) {
      int gone[2];
      if (pipe(gone) != 0) _exit(126);
      // With the only reading end closed before the program starts, its first write already fails.
      close(gone[0]);
      dup2(gone[1], 1);
      close(gone[1]);
    } else if (!options.stdout_path.empty()) {
      int fd = open(options.stdout_path.c_str(), O_WRONLY);
      if (fd < 0) _exit(126);
      dup2(fd, 1);
      close(fd);
    } else {
      dup2(out_pipe[1], 1);
    }
    // If the child kept in_pipe[1], the program would hold its own input open and never see it
    // end.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    // A program starts with SIGPIPE's default action, as a shell starts it,
    // not with the harness's own choice to ignore it.
    signal(SIGPIPE, SIG_DFL);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.memory_limit != 0) {
      rlimit limit{options.memory_limit, options.memory_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (options.as_nobody) {
      // The groups go first, since setuid() gives up the right to change them. The folder and any
      // stream files were opened before this, with the test process's rights.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    }
    execve(executable.c_str(), argv.data(), envp.data());
    // A test sees 127 when the program could not be executed and 126 when a step before that
    // failed.
    _exit(127);
  }
  close(in_pipe[0]);
  // While the parent held a writing end, reading the output would never reach its end.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) throw std::runtime_error("fork failed");

  RunResult result;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (options.input.empty() || !options.stdin_path.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // A blocking write of a long input could wait for a program that is itself waiting for its
    // full output pipe to be drained.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  // A program may end without reading all its input; the write must then fail with EPIPE, not kill
  // the test process. The setting stays in force after the return.
  signal(SIGPIPE, SIG_IGN);
  bool out_open = true, err_open = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    int out_slot = -1, err_slot = -1, in_slot = -1;
    // Slots are given out afresh in each round: with standard output closed, standard error takes
    // slot 0 and the input slot 1.
    if (out_open) fds[out_slot = n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[err_slot = n++] = {err_pipe[0], POLLIN, 0};
    if (in_fd >= 0) fds[in_slot = n++] = {in_fd, POLLOUT, 0};
    // The timeout of one second lets the deadline be checked even when the program stays silent.
    if (poll(fds, static_cast<nfds_t>(n), 1000) < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      ADD_FAILURE() << program << " did not finish within 60 seconds";
      break;
    }
    char buffer[65536];
    auto drain = [&](int slot, int fd, std::string* into, bool* open_flag) {
      // A hang-up is read as well, because bytes may still be waiting; only read() tells when they
      // are used up.
      if (slot < 0 || !(fds[slot].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) {
        into->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // A terminal's reading end fails with EIO once the program's ends
        // are closed: its end of file.
        *open_flag = false;
      }
    };
    drain(out_slot, out_pipe[0], &result.out, &out_open);
    drain(err_slot, err_pipe[0], &result.err, &err_open);
    if (in_slot >= 0 && (fds[in_slot].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // A pipe may take only part: if 65536 of 100000 bytes go in, the next round sends the other
      // 34464.
      ssize_t put = write(in_fd, options.input.data() + written, options.input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      // An error such as EPIPE means nobody reads the input any more; counting it as written
      // closes the pipe below without failing the test.
      if (put < 0 && errno != EAGAIN && errno != EINTR) written = options.input.size();
      if (written == options.input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  // Still open when the program closed its outputs early or the loop broke off. Closing it before
  // waitpid() ends the input for a program that still reads it.
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  if (WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    // A program killed by SIGKILL, signal 9, gives 137.
    result.status = 128 + WTERMSIG(wait_status);
  }
  return result;
}

}  // namespace test_support
