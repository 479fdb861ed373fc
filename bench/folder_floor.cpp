// The least that an installation into large folders must do, to hold the
// installer's time against: read the drive's folder, the install folder and
// the disk's folder once each, find the disk's files in them by their names
// in capitals (only a name of at most 8.3's twelve characters can be one),
// and copy each file with the kernel's copy. Arguments: the disk's folder,
// the install folder, the drive's folder, then the names of the files to
// copy, in capitals.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// Reads folder `dir` whole, and puts the host name of each of `wanted`
// that it holds in `found`, by its name in capitals.
bool read_folder(const std::string& dir, const std::unordered_set<std::string>& wanted,
                 std::unordered_map<std::string, std::string>* found) {
  DIR* folder = opendir(dir.c_str());
  if (folder == nullptr) return false;
  while (const struct dirent* entry = readdir(folder)) {
    std::string upper = entry->d_name;
    if (upper.size() > 12) continue;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (wanted.count(upper) != 0) found->emplace(upper, entry->d_name);
  }
  closedir(folder);
  return true;
}

bool copy_file(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info;
  int out =
      fstat(in, &info) == 0 ? open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
  bool done = out >= 0;
  for (off_t left = info.st_size; done && left > 0;) {
    ssize_t copied = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
    done = copied > 0;
    left -= copied;
  }
  if (out >= 0 && close(out) != 0) done = false;
  close(in);
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: folder_floor DISK DEST DRIVE FILE...\n");
    return 2;
  }
  std::unordered_set<std::string> wanted(argv + 4, argv + argc);
  std::unordered_map<std::string, std::string> disk, dest, drive;
  if (!read_folder(argv[1], wanted, &disk) || !read_folder(argv[2], wanted, &dest) ||
      !read_folder(argv[3], wanted, &drive)) {
    std::perror("folder_floor");
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    std::string name = argv[i];
    auto found = disk.find(name);
    auto there = dest.find(name);
    std::string target = there != dest.end() ? there->second : name;
    if (found == disk.end() || !copy_file(std::string(argv[1]) + "/" + found->second,
                                          std::string(argv[2]) + "/" + target)) {
      std::fprintf(stderr, "folder_floor: cannot copy %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
