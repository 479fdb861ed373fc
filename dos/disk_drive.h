// DiskDrive, the drive the install disks go in when the user names them
// (the installer's --disk): each disk is a host folder, or a FAT image that
// the machine's DiskImageHost shows as a read-only folder, and the drive
// is the DOS drive the player's DOSBox has the disks on (A: unless a drive
// letter named them). Putting a disk in maps the drive to it and makes it
// the current drive, as if the program had been started there; a player's
// swap puts in the next. An image is read and checked when it is named,
// and one that is refused says why when the run first needs its files.
#ifndef VANTREL_DOS_DISK_DRIVE_H_
#define VANTREL_DOS_DISK_DRIVE_H_

#include <cstddef>
#include <string>
#include <vector>

namespace dos {

class DiskImageHost;

class DiskDrive {
 public:
  // A drive whose images `images` shows; the machine's host must be it, or
  // wrap it.
  explicit DiskDrive(DiskImageHost& images) : images_(images) {}

  // Takes the disks `sources` name, in order: a DOS drive letter as the
  // user's DOSBox configuration mounts it ("a:": a folder, or the images of
  // an IMGMOUNT line), a host folder or a host image file. False with
  // `*problem` (one line) for a source that names none of these.
  bool take(const std::vector<std::string>& sources, std::string* problem);

  // Whether any disk was named.
  bool has_disks() const { return !disks_.empty(); }

  // Puts the first disk in the drive.
  void insert_first();

  // Puts the next disk in, as a player swaps disks; with no next disk the
  // same one stays in.
  void insert_next();

  // Why the disk in the drive cannot be read (its image was refused), ""
  // when it can.
  std::string refusal() const;

  // How the messages name the file that DOS path `dos_path` finds on the
  // disk in the drive: "disk1.img: AREA01.VTR"; "" when the disk is a
  // folder or holds no such file.
  std::string image_file(const std::string& dos_path) const;

  // The disk in the drive as the messages name it: its image's name, or
  // its host folder.
  std::string disk_name() const;

  // The names of the files on the disk in the drive, in the order DOS
  // lists them.
  std::vector<std::string> files() const;

 private:
  struct Disk {
    std::string folder;   // the host folder that plays it
    std::string name;     // how the messages name it
    std::string refusal;  // why its image was refused, "" when it was not
    bool image = false;
    bool read_only = false;  // DOS programs may only read it (an image, a CD-ROM folder)
  };

  // Adds the disk that host path `path` is, a folder or an image.
  bool add_host_path(const std::string& path, std::string* problem);
  // Reads image `path` and shows it; a refusal stays with the disk.
  void add_image(const std::string& path);
  // Maps the drive to disk `index`.
  void insert(std::size_t index);

  DiskImageHost& images_;
  std::vector<Disk> disks_;
  std::size_t in_drive_ = 0;
  int drive_ = 0;
  bool drive_named_ = false;
};

}  // namespace dos

#endif  // VANTREL_DOS_DISK_DRIVE_H_
