// DOS names: the 8.3 name DOS makes of what the user typed, and the names
// under which DOS sees the entries of a host folder. A DOS program can only
// make and find names DOS can hold, so every path component goes through
// these rules before it is looked up or made, as the user's DOSBox applies
// them to the same host folders.
#ifndef VANTREL_DOS_DOS_NAME_H_
#define VANTREL_DOS_DOS_NAME_H_

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Sets *name to the DOS name of one typed path component ("VantrelLocator"
// gives "VANTRELL", "area01.vtr" gives "AREA01.VTR"); false when DOS refuses
// the name (a second dot, a character such as '[' or ';', nothing left).
bool dos_name(std::string_view typed, std::string* name);

// The names DOS shows for the entries of one host folder, given in the order
// the host lists them: a host name DOS could hold is seen in capitals, any
// other under the short name DOSBox makes up for it ("LONGFO~1").
std::vector<std::string> dos_view_of_folder(const std::vector<std::string>& host_names);

// Whether two names are the same to DOS: equal but for the case of A to Z.
bool dos_names_equal(std::string_view a, std::string_view b);

}  // namespace dos

#endif  // VANTREL_DOS_DOS_NAME_H_
