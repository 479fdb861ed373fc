// DOS names: the 8.3 name DOS makes of what the user typed, and the names
// under which DOS sees the entries of a host folder. A DOS program can only
// make and find names DOS can hold, so every path component goes through
// these rules before it is looked up or made, as the user's DOSBox applies
// them to the same host folders.
#ifndef VANTREL_DOS_DOS_NAME_H_
#define VANTREL_DOS_DOS_NAME_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/host/name_list.h"

namespace dos {

// Sets *name to the DOS name of one typed path component ("VantrelLocator"
// gives "VANTRELL", "area01.vtr" gives "AREA01.VTR"); false when DOS refuses
// the name (a second dot, a character such as '[' or ';', nothing left).
bool dos_name(std::string_view typed, std::string* name);

// Whose rules make up the names of a host folder: DOSBox 0.74 and DOSBox
// Staging keep a name such as "x[1]" or ".k" as it is, DOSBox-X makes up a
// name for every name DOS could not hold.
enum class NameStyle { kDosBox, kDosBoxX };

// One host folder as DOS sees it, built as DOSBox builds it when it first
// reads the folder: each name it makes up depends on the names read before.
// The names DOS keeps as they are are known once the folder is read; the
// names DOSBox makes up are worked out at the first question that needs
// them, since a made-up name always holds a '~' and a lookup of a name
// without one never meets it.
class FolderView {
 public:
  // The host's names in the order the host lists them, "." and ".." among
  // them where the host lists them. After a change to them, only a new
  // view_of_folder of them gives a view to ask.
  NameList host_names;

  // The name DOS shows for each of host_names.
  const std::vector<std::string>& dos_names() const;

 private:
  friend FolderView view_of_folder(NameList host_names, NameStyle style);
  friend void append_kept_name(FolderView* view, const std::string& name);
  friend void remove_entry(FolderView* view, std::size_t entry);
  friend int find_in_folder(const FolderView& view, std::string_view name);

  // Every DOS name of the view, made-up ones among them.
  struct AllNames {
    std::vector<std::string> dos_names;
    // Indices into host_names in the order DOSBox keeps them: by DOS name,
    // two equal names in the order they were read.
    std::vector<std::size_t> sorted;
  };

  const AllNames& all_names() const;

  NameStyle style_ = NameStyle::kDosBox;
  // How many of host_names the folder's reading gave; those behind them
  // were put there by append_kept_name.
  std::size_t read_ = 0;
  // The entry of each DOS name without '~' that an entry shows, by name.
  std::unordered_map<std::string, std::size_t> kept_;
  // Two entries read take the same name without '~': the later one shows
  // as it is only once the earlier one is gone.
  bool shadowed_ = false;
  // Worked out at the first question that needs them.
  mutable std::optional<AllNames> all_;
};

// The DOS view of a folder whose entries the host lists as `host_names`.
FolderView view_of_folder(NameList host_names, NameStyle style);

// Puts host name `name` at the end of `view`, as a listing that read it
// last would: for a name DOS shows as it is (dos_name() gives it back
// unchanged, with no '~') and that no entry of the view shows yet, whose
// place in the host's order changes no other name.
void append_kept_name(FolderView* view, const std::string& name);

// Takes entry `entry` (an index into view->host_names) out of `view`, which
// is then the view a new reading of the folder without it gives.
void remove_entry(FolderView* view, std::size_t entry);

// The index into view.host_names of the entry DOS finds under `name` (a DOS
// name, in capitals), or -1 when there is none. Two entries may share a
// made-up name; DOS finds only one of them, the one DOSBox's search meets.
int find_in_folder(const FolderView& view, std::string_view name);

// The names DOS shows for the entries of one host folder, given in the order
// the host lists them: a host name DOS could hold is seen in capitals, any
// other under the short name DOSBox makes up for it ("LONGFO~1").
std::vector<std::string> dos_view_of_folder(const NameList& host_names,
                                            NameStyle style = NameStyle::kDosBox);

// Whether two names are the same to DOS: equal but for the case of A to Z.
bool dos_names_equal(std::string_view a, std::string_view b);

}  // namespace dos

#endif  // VANTREL_DOS_DOS_NAME_H_
