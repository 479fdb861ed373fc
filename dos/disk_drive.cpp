#include "dos/disk_drive.h"

#include <cerrno>
#include <utility>

#include "dos/dos_error.h"
#include "dos/dos_path.h"
#include "dos/drive_messages.h"
#include "dos/fat_image.h"
#include "dos/host/disk_image_host.h"
#include "dos/machine.h"
#include "dos/shown_text.h"

// Implementation details: a disk is mapped by replacing the current
// machine's environment, so that every path resolved from then on finds
// the new disk, and a dry run's machine, which copies the environment,
// finds the one in the drive when it starts. An image's folder is the
// image file's own real path, which no folder of the host can have. A DOS
// drive letter is read before a host path, so that "a:" on Windows is the
// DOSBox drive and not the host's own floppy drive.

namespace dos {
namespace {

// The drive `source` names as a letter and a colon ("a:", "A:\"), or -1.
int drive_named(const std::string& source) {
  bool letter = source.size() >= 2 && source[1] == ':' && drive_index(source[0]) >= 0;
  if (!letter) return -1;
  if (source.size() == 2) return drive_index(source[0]);
  if (source.size() == 3 && (source[2] == '\\' || source[2] == '/')) return drive_index(source[0]);
  return -1;
}

std::string letter_of(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ":"; }

}  // namespace

bool DiskDrive::take(const std::vector<std::string>& sources, std::string* problem) {
  for (const std::string& source : sources) {
    int drive = drive_named(source);
    if (drive < 0) {
      if (!add_host_path(source, problem)) return false;
      continue;
    }
    if (!drive_named_) {
      drive_ = drive;
      drive_named_ = true;
    }
    const DriveMap& map = environment().drives;
    if (!map.folders[drive].empty()) {
      Disk disk;
      disk.folder = map.folders[drive];
      disk.name = disk.folder;
      disk.read_only = map.read_only[drive];
      disks_.push_back(disk);
    } else if (!map.images[drive].empty()) {
      for (const std::string& image : map.images[drive]) add_image(image);
    } else if (!map.unfollowed[drive].empty()) {
      *problem = "drive " + letter_of(drive) + " is mapped by the line '" +
                 shown_text(map.unfollowed[drive]) +
                 "', whose disk cannot be read from here (an image named relative to where "
                 "DOSBox was started, or a CD-ROM image): give --disk the disk's folder or image";
      return false;
    } else {
      *problem = "drive " + letter_of(drive) + " is not mapped by " + describe_drive_map(map) +
                 ": give --disk the disk's folder or image";
      return false;
    }
  }
  return true;
}

bool DiskDrive::add_host_path(const std::string& path, std::string* problem) {
  Host& host = images_.target();
  FileInfo info;
  if (!host.stat_path(path, &info)) {
    *problem = "cannot find the disk " + shown_text(path) + ": " + error_text(errno);
    return false;
  }
  if (info.is_regular) {
    add_image(path);
    return true;
  }
  if (!info.is_dir) {
    *problem = "the disk " + shown_text(path) + " is neither a folder nor a disk image";
    return false;
  }
  Disk disk;
  std::string real = host.real_path(path);
  disk.folder = real.empty() ? path : real;
  disk.name = path;
  disks_.push_back(disk);
  return true;
}

void DiskDrive::add_image(const std::string& path) {
  Host& host = images_.target();
  Disk disk;
  disk.name = path;
  disk.image = true;
  disk.read_only = true;
  std::string real = host.real_path(path);
  disk.folder = real.empty() ? path : real;
  std::string bytes;
  int fd = host.open_file(path, OpenFlags::kRead);
  bool read = fd >= 0;
  int error = errno;
  char block[65536];
  while (read) {
    long got = host.read_file(fd, block, sizeof block);
    if (got < 0) error = errno;
    if (got <= 0) {
      read = got == 0;
      break;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
  if (fd >= 0) host.close_file(fd);
  FatImage image;
  std::string reason;
  if (!read) {
    disk.refusal = "cannot read the image " + shown_text(path) + ": " + error_text(error);
  } else if (!FatImage::open(std::move(bytes), &image, &reason)) {
    disk.refusal = shown_text(path) + ": " + reason;
  } else {
    images_.show(disk.folder, shown_text(path), std::move(image));
  }
  disks_.push_back(disk);
}

void DiskDrive::insert(std::size_t index) {
  in_drive_ = index;
  const Disk& disk = disks_[index];
  DosEnvironment env = environment();
  env.drives.folders[drive_] = disk.folder;
  env.drives.read_only[drive_] = disk.read_only;
  env.drives.unfollowed[drive_].clear();
  // The reasons for a refused write name the image in the drive.
  env.drives.images[drive_].clear();
  if (disk.image) env.drives.images[drive_].push_back(disk.name);
  env.drives.from_home[drive_].clear();
  env.current_drive = drive_;
  env.current_dir.clear();
  env.start_folder = disk.folder;
  set_environment(std::move(env));
}

void DiskDrive::insert_first() {
  if (!disks_.empty()) insert(0);
}

void DiskDrive::insert_next() {
  if (in_drive_ + 1 < disks_.size()) insert(in_drive_ + 1);
}

std::string DiskDrive::refusal() const { return disks_.empty() ? "" : disks_[in_drive_].refusal; }

std::string DiskDrive::image_file(const std::string& dos_path) const {
  if (disks_.empty() || !disks_[in_drive_].image) return "";
  HostPath found;
  if (!resolve_path(dos_path, PathUse::kExisting, &found)) return "";
  std::string file;
  std::string image = images_.image_holding(found.path, &file);
  return image.empty() || file.empty() ? "" : image + ": " + file;
}

std::string DiskDrive::disk_name() const {
  return disks_.empty() ? "" : shown_text(disks_[in_drive_].name);
}

std::vector<std::string> DiskDrive::files() const {
  std::vector<std::string> names;
  NameList listed;
  if (disks_.empty() || !current_machine().host().list_dir(disks_[in_drive_].folder, &listed))
    return names;
  for (std::string_view name : listed) {
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

}  // namespace dos
