/*
 * Fills, reads back and tears down a test's folder through std::filesystem. Members that take a
 * relative place turn it into a host path with path() and work on the disk directly, so the object
 * keeps no list of its files. A file that cannot be opened for reading or writing is reported as a
 * test failure and the test goes on, while folder calls without an error_code throw.
 */
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

// The parts of the sandbox that are the same on every host; making the
// folder, host paths and starting programs live in sandbox_<host>.cpp.

namespace test_support {

namespace fs = std::filesystem;

Sandbox::~Sandbox() {
  // Errors go into ec, since an exception leaving a destructor would end the test process.
  std::error_code ec;
  // Tests may leave read-only folders behind; give them back first.
  for (auto it = fs::recursive_directory_iterator(fs::u8path(root_), ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // The bits are added before increment() opens this folder to go down into it. Links are left
    // out because permissions() would change their target, perhaps outside the sandbox.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(fs::u8path(root_), ec);
}

std::string Sandbox::with_host_paths(std::string text) const {
  const std::string open = "{host:";
  for (auto at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    auto end = text.find('}', at);
    std::string host = path(text.substr(at + open.size(), end - at - open.size()));
    text.replace(at, end + 1 - at, host);
    // The search goes on behind the inserted path, so its own text is not expanded again. With the
    // root /tmp/x on a POSIX host, "{host:c/a.txt}" becomes "/tmp/x/c/a.txt" and `at` moves on by
    // 14.
    at += host.size();
  }
  return text;
}

void Sandbox::write_file(const std::string& relative, const std::string& bytes) const {
  fs::path target = fs::u8path(path(relative));
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << target;
}

std::string Sandbox::read_file(const std::string& relative) const {
  std::ifstream in(fs::u8path(path(relative)), std::ios::binary);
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
  // The link itself is looked at, so a link whose target is gone still counts as existing.
  return fs::exists(fs::symlink_status(fs::u8path(path(relative)), ec));
}

void Sandbox::make_dir(const std::string& relative) const {
  fs::create_directories(fs::u8path(path(relative)));
}

std::map<std::string, std::string> Sandbox::tree(const std::string& relative) const {
  std::map<std::string, std::string> files;
  fs::path base = fs::u8path(path(relative));
  for (const auto& entry : fs::recursive_directory_iterator(base)) {
    // Lexically, so that a link is listed under its own name, not its target's.
    std::string name = entry.path().lexically_relative(base).generic_u8string();
    if (entry.is_directory() && !entry.is_symlink()) {
      files[name + "/"] = "";
    } else {
      // For tree("c"), the file c/VTR/a.vtr gets the key "VTR/a.vtr", but read_file() counts from
      // the root and needs the "c/" back.
      files[name] = read_file(relative.empty() ? name : relative + "/" + name);
    }
  }
  return files;
}

std::vector<std::string> leftovers_in(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(fs::u8path(folder))) {
    std::string name = entry.path().filename().u8string();
    if (name.find(".new-") != std::string::npos || name.find(".lock") != std::string::npos)
      found.push_back(name);
  }
  // A directory iterator gives no fixed order; sorting lets tests compare the list.
  std::sort(found.begin(), found.end());
  return found;
}

void Sandbox::open_to_everyone() const {
  fs::permissions(fs::u8path(root_), fs::perms::all, fs::perm_options::add);
  for (const auto& entry : fs::recursive_directory_iterator(fs::u8path(root_))) {
    // permissions() follows links and would open up the target instead.
    if (entry.is_symlink()) continue;
    fs::permissions(entry.path(),
                    entry.is_directory() ? fs::perms::all
                                         : fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::group_write |
                                               fs::perms::others_read | fs::perms::others_write,
                    fs::perm_options::add);
  }
  // The folders above the sandbox must let nobody through as well.
  for (fs::path p = fs::u8path(root_).parent_path(); p != p.root_path(); p = p.parent_path()) {
    std::error_code ec;
    // The execute bit alone lets others pass through without listing the folder. Errors are
    // dropped, since a folder such as /tmp may belong to another user.
    fs::permissions(p, fs::perms::others_exec, fs::perm_options::add, ec);
  }
}

std::vector<BrokenOutput> broken_outputs() {
  std::vector<BrokenOutput> outputs;
  outputs.push_back(BrokenOutput{"closed", true, "", false});
  std::string full = full_device();
  if (!full.empty()) outputs.push_back(BrokenOutput{"an always-full device", false, full, false});
#ifndef _WIN32  // no SIGPIPE there
  outputs.push_back(BrokenOutput{"a pipe whose reader went away", false, "", true});
#endif
  return outputs;
}

}  // namespace test_support
