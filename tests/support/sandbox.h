// Test support: a fresh temporary folder per test, with helpers to lay out
// files byte for byte and read the whole tree back, and a runner that starts
// a real program in it with answers on its standard input.
#ifndef VANTREL_TESTS_SUPPORT_SANDBOX_H_
#define VANTREL_TESTS_SUPPORT_SANDBOX_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A temporary folder that is removed with everything in it at the end.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The host path of the folder.
  const std::string& root() const { return root_; }

  // The host path of `relative` inside the folder.
  std::string path(const std::string& relative) const;

  // `text` with each {host:relative} the host path of that place in the
  // folder, for expected messages that name host paths.
  std::string with_host_paths(std::string text) const;

  // Writes `bytes` to `relative`, making the folders above it.
  void write_file(const std::string& relative, const std::string& bytes) const;

  // The bytes of `relative`; fails the test if it cannot be read.
  std::string read_file(const std::string& relative) const;

  // Whether `relative` exists (file or folder).
  bool exists(const std::string& relative) const;

  // Makes folder `relative` and the folders above it.
  void make_dir(const std::string& relative) const;

  // Every file and folder below `relative` ("" for all): relative path to
  // bytes, folders with a trailing "/" and empty content.
  std::map<std::string, std::string> tree(const std::string& relative = "") const;

  // Makes the whole folder readable and writable for every user, so that a
  // program run as an unprivileged user can work in it.
  void open_to_everyone() const;

 private:
  std::string root_;
};

// The names in host folder `folder` that a finished run must never leave:
// its temporary files (NAME.new-XXXXXX) and lock files (NAME.lock). No file
// is read, so a FIFO among them does no harm.
std::vector<std::string> leftovers_in(const std::string& folder);

// How to start a program.
struct RunOptions {
  std::string cwd;
  // Environment changes: a value sets the variable, nullopt removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  // What the program reads on its standard input (then the input ends).
  std::string input;
  // Start the program with this file or folder as its standard input, in
  // place of `input` (a folder, say, whose every read fails).
  std::string stdin_path;
  // Run as the unprivileged user nobody (uid and gid 65534); tests need it
  // where permission bits must stop the program, since CI runs as root.
  bool as_nobody = false;
  // Start the program with its standard output closed, or sent to this file
  // (for example /dev/full).
  bool close_stdout = false;
  std::string stdout_path;
  // Start the program with its standard output a pipe whose reader has
  // already gone, as in `program | head` once head has ended: every write
  // fails, and raises SIGPIPE; POSIX hosts only.
  bool stdout_reader_gone = false;
  // Start the program with a terminal as its standard error stream (a
  // pseudo-terminal that passes bytes as they are), as when a person
  // watches; POSIX hosts only.
  bool stderr_terminal = false;
  // Start the program with at most this many bytes of address space
  // (RLIMIT_AS), so that a run that needs more really runs out of memory;
  // 0 for the host's own limit. POSIX hosts only.
  std::size_t memory_limit = 0;
  // Keep the two output streams' bytes as the program wrote them. By default
  // a Windows program's CR LF line ends come back as newlines, and a line
  // end without its CR fails the test, so that one expected text holds on
  // every host.
  bool console_bytes = false;
};

// What a finished program left.
struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output (see RunOptions::console_bytes)
  std::string err;  // standard error
};

// Runs `program` with `args` and waits for it (at most 60 seconds).
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options);

// Makes host path `link` a symbolic link to host path `target`; false where
// the host does not let this process make one (Windows without the right to).
bool make_symlink(const std::string& target, const std::string& link);

// The host path of a device whose every write fails for want of space, the
// way a full disk fails, or "" if the host has none. It is /dev/full, which
// Wine shows through its drive Z:.
std::string full_device();

// A way a program's standard output fails it, as RunOptions sets it up:
// closed, an always-full device, or a pipe whose reader went away (as
// `program | head` once head has ended). broken_outputs() gives those this
// host can give.
struct BrokenOutput {
  const char* name;
  bool closed = false;
  std::string path;  // the always-full device, or ""
  bool reader_gone = false;

  void apply_to(RunOptions* options) const {
    options->close_stdout = closed;
    options->stdout_path = path;
    options->stdout_reader_gone = reader_gone;
  }
};
std::vector<BrokenOutput> broken_outputs();

// The reason the programs give when a read of a folder fails, as when a
// folder is their standard input: "Is a directory", or on Windows, which
// refuses the read as a call a folder does not take, "Invalid argument".
std::string folder_read_reason();

// Whether this process runs as root (never on Windows).
bool running_as_root();

// The data folder (XDG_DATA_HOME) the programs that run_program() starts
// get unless the test sets one: a folder of this test process's own, one
// for runs as nobody and one for the rest, so that what the programs keep
// between runs (the installer's records) stays out of the user's home and
// out of every sandbox's tree, and a run as nobody can write there.
std::string programs_data_home(bool as_nobody);

// The folder of the installer's records in that data folder, as the
// installer names it.
std::string programs_record_folder();

#ifdef _WIN32
// The path Windows knows `path` by, a program's path as the build machine
// names it: a test built on a Linux machine and run under Wine reaches the
// build machine's folders through Wine's drive Z:.
std::string windows_path(std::string path);
#endif

}  // namespace test_support

#endif  // VANTREL_TESTS_SUPPORT_SANDBOX_H_
