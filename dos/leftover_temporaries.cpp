#include "dos/leftover_temporaries.h"

#include <algorithm>

#include "dos/dos_name.h"

// Implementation details: each folder is listed once a run, when the first
// of its files is changed or when its lock's holder clears it, so that a
// run over a large folder does not read it again for every file. A folder's
// holder matches the names as DOS does, since a file it changes there may
// have its host name in any case. Nothing is missed that matters: a run's own
// temporary files never outlive its change, and one that another run makes
// after the listing is that run's while it holds the lock, and the next
// run's to clear if it is killed. A name listed whose run has since ended
// is gone already, and its removal changes nothing.

namespace dos {
namespace {

constexpr char kTemporaryInfix[] = ".new-";
constexpr std::size_t kTemporaryLetters = 6;
// ".new-" and the letters, after the file's name.
constexpr std::size_t kTemporaryEnding = sizeof kTemporaryInfix - 1 + kTemporaryLetters;

bool is_letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `name` is a temporary file name of a file DOS sees as one of
// `file_names`.
bool is_temporary_of_one_of(const std::string& name, const std::vector<std::string>& file_names) {
  if (name.size() < kTemporaryEnding) return false;
  std::string stem = name.substr(0, name.size() - kTemporaryEnding);
  return is_temporary_name_of(name, stem) &&
         std::any_of(file_names.begin(), file_names.end(),
                     [&](const std::string& file) { return dos_names_equal(stem, file); });
}

}  // namespace

bool is_temporary_name_of(const std::string& name, const std::string& file_name) {
  std::string stem = file_name + kTemporaryInfix;
  return name.size() == stem.size() + kTemporaryLetters &&
         name.compare(0, stem.size(), stem) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                     is_letter_or_digit);
}

std::vector<std::string>& LeftoverTemporaries::temporaries_in(Host& host, const std::string& dir) {
  auto found = by_folder_.find(dir);
  if (found != by_folder_.end()) return found->second;
  NameList names;
  std::vector<std::string> temporaries;
  // A folder that cannot be listed has no leftover that this run can see.
  if (host.list_dir(dir, &names)) {
    for (std::string_view name : names) {
      if (name.find(kTemporaryInfix) != std::string_view::npos) temporaries.emplace_back(name);
    }
  }
  return by_folder_.emplace(dir, std::move(temporaries)).first->second;
}

void LeftoverTemporaries::clear(Host& host, const std::string& path) {
  HostPaths paths = host.paths();
  std::string dir = paths.parent_of(path);
  std::string file_name = path.substr(dir.size());
  while (!file_name.empty() && paths.is_separator(file_name.front())) file_name.erase(0, 1);
  std::vector<std::string>& temporaries = temporaries_in(host, dir);
  auto mine = std::stable_partition(
      temporaries.begin(), temporaries.end(),
      [&](const std::string& name) { return !is_temporary_name_of(name, file_name); });
  for (auto name = mine; name != temporaries.end(); ++name) {
    host.remove_file(paths.join(dir, *name));
  }
  temporaries.erase(mine, temporaries.end());
}

void LeftoverTemporaries::clear_folder(Host& host, const std::string& dir,
                                       const std::vector<std::string>& file_names) {
  HostPaths paths = host.paths();
  std::vector<std::string>& temporaries = temporaries_in(host, dir);
  auto theirs = std::stable_partition(
      temporaries.begin(), temporaries.end(),
      [&](const std::string& name) { return !is_temporary_of_one_of(name, file_names); });
  for (auto name = theirs; name != temporaries.end(); ++name) {
    host.remove_file(paths.join(dir, *name));
  }
  temporaries.erase(theirs, temporaries.end());
}

}  // namespace dos
