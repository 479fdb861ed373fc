#include "tests/dosbox/dosbox_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/find_program.h"

// Implementation details: Debian's DOSBox 0.74 does not act on -exit when it
// runs headless (it stays up after the last command until killed), so the
// last command is EXIT, with -exit kept for builds that honour it. It also
// hangs when given some dozen -c commands, so the commands go into a batch
// file on the output drive and one -c calls it. DOSBox always
// ends with status 0, so the outputs are what tells. Output goes to its own
// drive, so that the trees under test hold only what the programs wrote.

namespace dosbox_test {

namespace {

constexpr char kOutputDrive = 'Y';

// Everything DOSBox does not need off: sound, MIDI, joystick, the keyboard
// layout that would read a file from the host.
const char kConfiguration[] =
    "[sdl]\n"
    "fullscreen=false\n"
    "output=surface\n"
    "[mixer]\n"
    "nosound=true\n"
    "[speaker]\n"
    "pcspeaker=false\n"
    "[midi]\n"
    "mpu401=none\n"
    "mididevice=none\n"
    "[sblaster]\n"
    "sbtype=none\n"
    "[gus]\n"
    "gus=false\n"
    "[joystick]\n"
    "joysticktype=none\n"
    "[dos]\n"
    "keyboardlayout=none\n"
    "[autoexec]\n";

std::string trim(const std::string& text) {
  std::string::size_type first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string output_name(std::size_t index) { return "OUT" + std::to_string(index) + ".TXT"; }

}  // namespace

std::string find_dosbox() { return test_support::find_program("dosbox"); }

std::string dosbox_configuration(const std::string& autoexec) { return kConfiguration + autoexec; }

std::vector<std::string> run_dosbox(const std::string& dosbox,
                                    const std::map<char, std::string>& drives,
                                    const std::vector<std::string>& commands,
                                    const test_support::Sandbox& scratch) {
  std::string mounts;
  for (const auto& drive : drives)
    mounts += std::string("mount ") + drive.first + " " + drive.second + "\n";
  return run_dosbox_configured(dosbox, dosbox_configuration(mounts), commands, scratch);
}

std::vector<std::string> run_dosbox_configured(const std::string& dosbox,
                                               const std::string& configuration,
                                               const std::vector<std::string>& commands,
                                               const test_support::Sandbox& scratch) {
  scratch.make_dir("home");
  scratch.make_dir("out");
  scratch.write_file("dosbox.conf", configuration);

  std::vector<std::string> args = {"-conf", scratch.path("dosbox.conf")};
  auto command = [&args](const std::string& text) {
    args.push_back("-c");
    args.push_back(text);
  };
  command(std::string("mount ") + kOutputDrive + " " + scratch.path("out"));
  std::string batch;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    batch += commands[i] + " > " + kOutputDrive + ":\\" + output_name(i) + "\r\n";
  }
  scratch.write_file("out/RUN.BAT", batch);
  command(std::string("call ") + kOutputDrive + ":\\RUN.BAT");
  command("exit");
  args.push_back("-exit");

  test_support::RunOptions options;
  // DOSBox starts in the home folder, as it does from a desktop menu.
  options.cwd = scratch.path("home");
  options.env = {
      {"HOME", scratch.path("home")}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
  test_support::RunResult run = test_support::run_program(dosbox, args, options);
  EXPECT_EQ(run.status, 0) << run.out << run.err;

  std::vector<std::string> outputs;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::string name = "out/" + output_name(i);
    outputs.push_back(scratch.exists(name) ? scratch.read_file(name) : "");
  }
  return outputs;
}

std::map<std::string, std::uint64_t> dir_files(const std::string& listing) {
  // A file's line: the name in columns 1 to 8, the extension in 10 to 12,
  // then the size (with thousands separators), date and time.
  std::map<std::string, std::uint64_t> files;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 14 || line[0] == ' ' || line[8] != ' ') continue;
    std::istringstream rest(line.substr(12));
    std::string size;
    rest >> size;
    if (size.empty() || size == "<DIR>") continue;
    std::string digits;
    for (char c : size) {
      if (c != ',' && c != '.') digits += c;
    }
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string name = trim(line.substr(0, 8));
    std::string ext = trim(line.substr(9, 3));
    files[ext.empty() ? name : name + "." + ext] = std::stoull(digits);
  }
  return files;
}

std::vector<std::string> bare_names(const std::string& listing) {
  std::vector<std::string> names;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

}  // namespace dosbox_test
