// The names DOSBox has made up so far while it reads a folder, kept as it
// keeps them: a list in name order that it searches by halving for the
// number of the next made-up name. A folder of 100,000 long names makes
// 100,000 of them, so the list lives in blocks (an insertion moves one
// block, not the list), and the run of names that agree with a new one is
// passed over a block at a time where all its names agree alike. What a
// comparison reads of each name is worked out once, when the name comes
// into the list, and a walk over a run of names that compare alike reads
// only the first of them.
#ifndef VANTREL_DOS_MADE_UP_NAMES_H_
#define VANTREL_DOS_MADE_UP_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace dos {

// DOSBox's search of one of its sorted lists of `count` names: halving, so
// that of equal names it meets the one halving reaches first.
// `compare(position)` gives the key's order against the name at that
// position. Returns the position met, or -1.
template <typename Compare>
long halving_search(std::size_t count, Compare compare) {
  long low = 0;
  long high = static_cast<long>(count) - 1;
  while (low <= high) {
    long mid = (low + high) / 2;
    int order = compare(static_cast<std::size_t>(mid));
    if (order > 0) {
      low = mid + 1;
    } else if (order < 0) {
      high = mid - 1;
    } else {
      return mid;
    }
  }
  return -1;
}

class MadeUpNames {
 public:
  // A list of entries of a folder whose DOS names `names` holds (by entry,
  // each as it stands once made) and whose numbers `numbers` holds.
  MadeUpNames(const std::vector<std::string>& names, const std::vector<unsigned>& numbers)
      : names_(names), numbers_(numbers) {}

  // The number DOSBox gives a new made-up name for `name` (the host name in
  // capitals without its spaces): one more than the number of the last name
  // in the run of agreeing names that its halving search meets, 1 when it
  // meets none.
  unsigned next_number(const std::string& name) const;

  // Puts entry `entry` into the list where DOSBox puts it: at the end unless
  // `made` (its name as made, before a trailing dot was taken off it) sorts
  // before the last name, else in front of the first name it sorts before.
  void insert(std::size_t entry, const std::string& made);

 private:
  // What a comparison reads of one made-up name: where its '~' stands
  // (npos for a name without one, compared whole) and how long its number
  // is with the '~', and which of the list's parts it has. Two names with
  // the same part compare alike with every new name.
  struct Reading {
    std::size_t tilde = 0;
    std::size_t number_size = 0;
    std::uint32_t part = 0;
  };

  struct Block {
    std::vector<std::uint32_t> entries;
    // Every name of the block has the same part.
    bool alike = true;
    std::uint32_t part = 0;
  };

  std::size_t size() const { return size_; }
  std::size_t block_of(std::size_t position) const;
  std::uint32_t at(std::size_t position) const;
  int compare(const std::string& name, std::size_t stem, std::uint32_t entry) const;
  std::size_t place_for(const std::string& made) const;
  void read(std::uint32_t entry);
  void put(std::size_t position, std::uint32_t entry);
  void split(std::size_t block);
  void settle_alike(Block* block) const;
  void mark_stretches();

  const std::vector<std::string>& names_;
  const std::vector<unsigned>& numbers_;
  std::vector<Block> blocks_;
  // The position in the list of each block's first entry.
  std::vector<std::size_t> starts_;
  // For each alike block, the last of the blocks from it on that are alike
  // with the same part, all of which a run agrees with or none: a run over
  // 100,000 names of one stem is passed over a stretch at a time.
  std::vector<std::size_t> stretch_last_;
  // The reading of each entry in the list, by entry.
  std::vector<Reading> readings_;
  // The number of each part met so far, by what a comparison reads.
  std::unordered_map<std::string, std::uint32_t> parts_;
  std::size_t size_ = 0;
  // Every name is in name order behind the one before it. A name that lost
  // a trailing dot after it was put in its place can break the order, and
  // from then on only DOSBox's own scan finds the next place.
  bool in_order_ = true;
};

}  // namespace dos

#endif  // VANTREL_DOS_MADE_UP_NAMES_H_
