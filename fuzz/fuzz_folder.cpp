#include "fuzz/fuzz_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "dos/dos_path.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

void remove_scratch_folder();

std::string make_scratch_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantrel-fuzz-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) fail("cannot make the scratch folder");
  std::string root = fs::canonical(buffer.data()).string();
  std::string map = "c=" + root;
  dos::set_environment(dos::make_environment(dos::parse_drive_map(map.c_str(), "", root), root));
  std::atexit(remove_scratch_folder);
  return root;
}

void remove_scratch_folder() {
  std::error_code ec;
  fs::remove_all(scratch_folder(), ec);
}

}  // namespace

const std::string& scratch_folder() {
  // Never destroyed: the removal at exit still needs it.
  static const std::string* root = new std::string(make_scratch_folder());
  return *root;
}

void put_file(const std::string& name, const std::string& bytes) {
  fs::path target = fs::path(scratch_folder()) / name;
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write " + target.string());
}

std::string get_file(const std::string& name) {
  std::ifstream in(fs::path(scratch_folder()) / name, std::ios::binary);
  if (!in) fail("cannot read " + name);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool has_file(const std::string& name) {
  std::error_code ec;
  return fs::exists(fs::path(scratch_folder()) / name, ec);
}

void clear_scratch_folder() {
  for (const auto& entry : fs::directory_iterator(scratch_folder())) fs::remove_all(entry.path());
}

void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
