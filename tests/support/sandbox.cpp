#include "tests/support/sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

extern char** environ;

namespace test_support {

namespace fs = std::filesystem;

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantrel-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = fs::canonical(buffer.data()).string();
}

Sandbox::~Sandbox() {
  std::error_code ec;
  // Tests may leave read-only folders behind; give them back first.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(root_, ec);
}

std::string Sandbox::path(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

void Sandbox::write_file(const std::string& relative, const std::string& bytes) const {
  fs::path target = path(relative);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << target;
}

std::string Sandbox::read_file(const std::string& relative) const {
  std::ifstream in(path(relative), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << relative;
    return "";
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool Sandbox::exists(const std::string& relative) const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path(relative), ec));
}

void Sandbox::make_dir(const std::string& relative) const { fs::create_directories(path(relative)); }

std::map<std::string, std::string> Sandbox::tree(const std::string& relative) const {
  std::map<std::string, std::string> files;
  fs::path base = path(relative);
  for (const auto& entry : fs::recursive_directory_iterator(base)) {
    // Lexically, so that a link is listed under its own name, not its target's.
    std::string name = entry.path().lexically_relative(base).generic_string();
    if (entry.is_directory() && !entry.is_symlink()) {
      files[name + "/"] = "";
    } else {
      files[name] = read_file(relative.empty() ? name : relative + "/" + name);
    }
  }
  return files;
}

void Sandbox::open_to_everyone() const {
  fs::permissions(root_, fs::perms::all, fs::perm_options::add);
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (entry.is_symlink()) continue;
    fs::permissions(entry.path(),
                    entry.is_directory() ? fs::perms::all
                                         : fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::group_write |
                                               fs::perms::others_read | fs::perms::others_write,
                    fs::perm_options::add);
  }
  // The folders above the sandbox must let nobody through as well.
  for (fs::path p = fs::path(root_).parent_path(); p != p.root_path(); p = p.parent_path()) {
    std::error_code ec;
    fs::permissions(p, fs::perms::others_exec, fs::perm_options::add, ec);
  }
}

bool running_as_root() { return geteuid() == 0; }

namespace {

std::vector<std::string> build_environment(const RunOptions& options) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string::size_type eq = entry.find('=');
    if (eq == std::string::npos) continue;
    vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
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

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
    throw std::runtime_error("pipe failed");

  std::vector<std::string> env_strings = build_environment(options);
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(err_pipe[1], 2);
    if (options.close_stdout) {
      close(1);
    } else if (!options.stdout_path.empty()) {
      int fd = open(options.stdout_path.c_str(), O_WRONLY);
      if (fd < 0) _exit(126);
      dup2(fd, 1);
      close(fd);
    } else {
      dup2(out_pipe[1], 1);
    }
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.as_nobody) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) throw std::runtime_error("fork failed");

  RunResult result;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (options.input.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  signal(SIGPIPE, SIG_IGN);
  bool out_open = true, err_open = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    int out_slot = -1, err_slot = -1, in_slot = -1;
    if (out_open) fds[out_slot = n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[err_slot = n++] = {err_pipe[0], POLLIN, 0};
    if (in_fd >= 0) fds[in_slot = n++] = {in_fd, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), 1000) < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      ADD_FAILURE() << program << " did not finish within 60 seconds";
      break;
    }
    char buffer[65536];
    auto drain = [&](int slot, int fd, std::string* into, bool* open_flag) {
      if (slot < 0 || !(fds[slot].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) {
        into->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        *open_flag = false;
      }
    };
    drain(out_slot, out_pipe[0], &result.out, &out_open);
    drain(err_slot, err_pipe[0], &result.err, &err_open);
    if (in_slot >= 0 && (fds[in_slot].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in_fd, options.input.data() + written, options.input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 && errno != EAGAIN && errno != EINTR) written = options.input.size();
      if (written == options.input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  if (WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    result.status = 128 + WTERMSIG(wait_status);
  }
  return result;
}

}  // namespace test_support
