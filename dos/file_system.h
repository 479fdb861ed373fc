// Folders and files as whole things: making a folder, removing a file, and
// telling whether two DOS paths name the same file.
#ifndef VANTREL_DOS_FILE_SYSTEM_H_
#define VANTREL_DOS_FILE_SYSTEM_H_

#include <cstdint>
#include <string_view>

namespace dos {

// Makes the one folder `dos_path` names; its parent must exist. On failure
// the last error is ENOENT when a folder above it does not exist and EEXIST
// when the name exists already (in any case), as DOS's mkdir reports them.
bool make_directory(std::string_view dos_path);

// Deletes the file `dos_path` names, whatever the case of its existing name.
bool remove_file(std::string_view dos_path);

// Sets *size to the size in bytes of the file `dos_path` names.
bool file_size(std::string_view dos_path, std::uint64_t* size);

// Cuts the file `dos_path` names back to its first `size` bytes and puts
// `tail` behind them: an append that failed halfway (a full disk) is taken
// off again this way, and the bytes it wrote over (a final Ctrl-Z) are given
// back, so that the file holds exactly what it held.
bool restore_file_end(std::string_view dos_path, std::uint64_t size, std::string_view tail);

// Whether both paths name one existing file (the same host file identity,
// whatever the case or form of the paths).
bool same_file(std::string_view dos_path_a, std::string_view dos_path_b);

}  // namespace dos

#endif  // VANTREL_DOS_FILE_SYSTEM_H_
