#include "installer/answers.h"

#include "dos/console.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "installer/installed_files.h"
#include "installer/run_stop.h"

// Implementation details: the DOS program kept every answer and path in an
// 80-character buffer and let longer text run over the next one. Here a text
// that would not fit is refused before anything is done with it, so a long
// answer is never cut into a different path.

namespace installer {

void read_answer(std::string* buffer) {
  // One character more than fits is enough to refuse the answer; the rest
  // of it is never read, however long it is.
  std::string line;
  if (dos::console_read_line(&line, kMaxTextLength + 1) == dos::LineRead::kFailed) {
    // Taken for the end of the input, a broken one would answer every
    // question no and end as if all were installed. The DOS dialogue has no
    // message for it, so the reason goes on the standard error stream.
    dos::report_reason(std::string("cannot read the answer from the standard input: ") +
                       dos::error_text(dos::last_error()));
    throw RunStopped{1};
  }
  if (line.size() > kMaxTextLength) {
    stop_run("That answer is longer than " + std::to_string(kMaxTextLength) + " characters\n");
  }
  *buffer = line;
}

void ask_install_dir(RunState& state, std::string_view title, std::string_view question) {
  dos::console_write("\n\n" + std::string(title) + "\n\n");
  dos::console_write(std::string(question) + "\n");
  dos::console_write("(The default is c:\\vtr)? ");
  read_answer(&state.install_dir);
  if (state.install_dir.empty()) state.install_dir = "c:\\vtr";
  refuse_if_too_long(state.install_dir, kGeneratorFile);
}

bool answer_is_yes(const std::string& answer) {
  return !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y');
}

void warn_if_relative(RunState& state) {
  const std::string& install_dir = state.install_dir;
  if (state.relative_dir_told) return;
  if (dos::is_from_drive_root(install_dir)) return;
  state.relative_dir_told = true;
  dos::report_reason("the install directory " + install_dir +
                     " has no drive letter and backslash in front: it goes into the simulators' "
                     "files as typed, and a simulator finds it from its own current folder, not "
                     "from where the installer ran");
}

std::string compose_path(std::string_view dir, std::string_view name) {
  refuse_if_too_long(dir, name);
  std::string path;
  path.reserve(dir.size() + name.size());
  path.append(dir).append(name);
  return path;
}

void refuse_if_too_long(std::string_view dir, std::string_view longest_name) {
  if (dir.size() + longest_name.size() <= kMaxTextLength) return;
  stop_run("The path " + std::string(dir) + std::string(longest_name) + " is longer than " +
           std::to_string(kMaxTextLength) + " characters\n");
}

}  // namespace installer
