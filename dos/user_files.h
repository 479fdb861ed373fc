// The add-on's own files, outside every DOS drive: what a run keeps for a
// later one (the record of an installation, the copies of what it took
// away), in the user's data folder (host_conventions.h). A user file is
// named by a relative name with '/' between its folders; only the layer
// knows where it is. Each is written beside and renamed into place, and is
// readable by its user alone.
#ifndef VANTREL_DOS_USER_FILES_H_
#define VANTREL_DOS_USER_FILES_H_

#include <string>
#include <string_view>

namespace dos {

// Reads the whole of user file `name` into *bytes; false, with the last
// error set (ENOENT when there is none), when it cannot be read.
bool read_user_file(std::string_view name, std::string* bytes);

// Gives user file `name` the content `bytes`, making the folders on its
// way; false, with the last error set, when it cannot be written.
bool write_user_file(std::string_view name, std::string_view bytes);

// Removes user file `name` and the folders above it that it leaves empty;
// false, with the last error set, when it is there and cannot be removed.
bool remove_user_file(std::string_view name);

// Where user file `name` is, as a host path for the user to read.
std::string user_file_path(std::string_view name);

}  // namespace dos

#endif  // VANTREL_DOS_USER_FILES_H_
