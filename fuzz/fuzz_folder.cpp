#include "fuzz/fuzz_folder.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dos/copy_loop.h"
#include "dos/dos_path.h"
#include "dos/drive_map.h"
#include "dos/machine.h"

namespace fuzz {
namespace {

constexpr char kScratch[] = "/scratch";

// The host path of `name` in the scratch folder, made in one string that
// every call reuses: an input names some forty files.
const std::string& scratch_path(const std::string& name) {
  static std::string* path = new std::string();
  path->assign(kScratch).append("/").append(name);
  return *path;
}

// The machine of the current input; never destroyed at exit, as libFuzzer
// may stop the process from anywhere.
std::unique_ptr<dos::Machine>* g_machine = new std::unique_ptr<dos::Machine>();

// The copy block the last input's machine took, handed on to the next one:
// a mebibyte taken and given back for every input costs the sanitizers more
// than the rest of the run. A copy uses only what it has just read into it.
dos::CopyBlock* g_copy_block = new dos::CopyBlock();

// The drives and start folder every input's machine has: the scratch
// folder, drive C:. Worked out once, with the first input's machine.
const dos::DosEnvironment& scratch_environment() {
  static const dos::DosEnvironment* environment = [] {
    std::string map = std::string("c=") + kScratch;
    return new dos::DosEnvironment(
        dos::make_environment(dos::parse_drive_map(map.c_str(), "", kScratch), kScratch));
  }();
  return *environment;
}

}  // namespace

dos::MemoryHost& host() {
  static dos::MemoryHost* memory = new dos::MemoryHost();
  return *memory;
}

Run::Run() {
  host().add_dir(kScratch);
  host().set_current_dir(kScratch);
  *g_machine = std::make_unique<dos::Machine>(host());
  (*g_machine)->copy_block() = std::move(*g_copy_block);
  dos::set_environment(scratch_environment());
}

Run::~Run() {
  *g_copy_block = std::move((*g_machine)->copy_block());
  g_machine->reset();
  host().clear();
}

void put_file(const std::string& name, const std::string& bytes) {
  host().add_file(scratch_path(name), bytes);
}

int create_file(const std::string& name) {
  return dos::current_machine().host().open_file(scratch_path(name),
                                                 dos::OpenFlags::kWriteTruncate);
}

void make_dir(const std::string& name) { host().add_dir(scratch_path(name)); }

std::string get_file(const std::string& name) {
  if (!has_file(name)) fail("no file " + name);
  return host().file(scratch_path(name));
}

bool has_file(const std::string& name) { return host().exists(scratch_path(name)); }

void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
