#include "dos/made_up_names.h"

#include <algorithm>
#include <string_view>

namespace dos {
namespace {

// A block is split in two once it holds this many entries: small enough
// that moving one costs little, large enough that a folder has few.
constexpr std::size_t kSplitAt = 512;

int sign_of(int order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); }

// The characters of `name`'s stem that a comparison reads at most.
std::size_t compared_stem(const std::string& name) {
  return std::min<std::size_t>(std::min(name.find('.'), name.size()), 8);
}

// What a comparison reads of `made_up`, whose '~' stands at `tilde` and
// whose number with its '~' is `number_size` long: those two, and the
// characters in front of the most it compares.
std::string compared_part(const std::string& made_up, std::size_t tilde, std::size_t number_size) {
  if (tilde == std::string::npos) return '\x01' + made_up;
  std::size_t most = std::max<std::size_t>(tilde, number_size < 8 ? 8 - number_size : 0);
  std::string part = made_up.substr(0, most);
  part += '\0';
  part += std::to_string(tilde) + ',' + std::to_string(number_size);
  return part;
}

}  // namespace

std::size_t MadeUpNames::block_of(std::size_t position) const {
  auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  return static_cast<std::size_t>(after - starts_.begin()) - 1;
}

std::uint32_t MadeUpNames::at(std::size_t position) const {
  std::size_t block = block_of(position);
  return blocks_[block].entries[position - starts_[block]];
}

// How new name `name` (whose stem compared_stem gives as `stem`) compares
// to the name of `entry`: over the characters in front of its '~', and more
// of them when `name`'s stem is longer than that and the number leaves
// room.
int MadeUpNames::compare(const std::string& name, std::size_t stem, std::uint32_t entry) const {
  std::string_view made_up = names_[entry];
  const Reading& reading = readings_[entry];
  if (reading.tilde == std::string::npos) return sign_of(name.compare(made_up));
  std::size_t count = reading.tilde;
  if (stem > count + reading.number_size) count = stem - reading.number_size;
  return sign_of(std::string_view(name).substr(0, count).compare(made_up.substr(0, count)));
}

unsigned MadeUpNames::next_number(const std::string& name) const {
  std::size_t stem = compared_stem(name);
  long met = halving_search(
      size_, [&](std::size_t position) { return compare(name, stem, at(position)); });
  if (met < 0) return 1;
  // DOSBox walks on from the name it met to the last of the run that agree.
  // A name with the part of the last that agreed agrees too.
  auto position = static_cast<std::size_t>(met);
  std::size_t block = block_of(position);
  std::uint32_t last = at(position);
  auto agrees = [&](std::uint32_t entry) {
    return readings_[entry].part == readings_[last].part || compare(name, stem, entry) == 0;
  };
  const std::vector<std::uint32_t>& first = blocks_[block].entries;
  for (std::size_t i = position - starts_[block] + 1; i < first.size(); ++i) {
    if (!agrees(first[i])) return numbers_[last] + 1;
    last = first[i];
  }
  for (++block; block < blocks_.size(); ++block) {
    const Block& next = blocks_[block];
    if (next.alike) {
      if (!agrees(next.entries.front())) break;
      block = stretch_last_[block];
      last = blocks_[block].entries.back();
      continue;
    }
    for (std::uint32_t entry : next.entries) {
      if (!agrees(entry)) return numbers_[last] + 1;
      last = entry;
    }
  }
  return numbers_[last] + 1;
}

std::size_t MadeUpNames::place_for(const std::string& made) const {
  if (size_ == 0 || !(made < names_[at(size_ - 1)])) return size_;
  // In a list in name order, the first name `made` sorts before is where
  // halving for it ends.
  if (in_order_) {
    std::size_t low = 0;
    std::size_t high = size_;
    while (low < high) {
      std::size_t mid = low + (high - low) / 2;
      if (made < names_[at(mid)]) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    return low;
  }
  std::size_t position = 0;
  for (const Block& block : blocks_) {
    for (std::uint32_t entry : block.entries) {
      if (made < names_[entry]) return position;
      ++position;
    }
  }
  return size_;
}

void MadeUpNames::insert(std::size_t entry, const std::string& made) {
  read(static_cast<std::uint32_t>(entry));
  std::size_t position = place_for(made);
  put(position, static_cast<std::uint32_t>(entry));
  const std::string& name = names_[entry];
  if (in_order_ && ((position > 0 && name < names_[at(position - 1)]) ||
                    (position + 1 < size_ && names_[at(position + 1)] < name)))
    in_order_ = false;
}

void MadeUpNames::read(std::uint32_t entry) {
  const std::string& name = names_[entry];
  Reading reading;
  reading.tilde = name.find('~');
  if (reading.tilde != std::string::npos) {
    std::string::size_type number_end = name.find('.', reading.tilde);
    reading.number_size =
        (number_end == std::string::npos ? name.size() : number_end) - reading.tilde;
  }
  auto part = parts_.try_emplace(compared_part(name, reading.tilde, reading.number_size),
                                 static_cast<std::uint32_t>(parts_.size()));
  reading.part = part.first->second;
  if (readings_.size() <= entry) readings_.resize(entry + 1);
  readings_[entry] = reading;
}

void MadeUpNames::put(std::size_t position, std::uint32_t entry) {
  if (blocks_.empty()) {
    blocks_.emplace_back();
    starts_.push_back(0);
    blocks_.back().part = readings_[entry].part;
    stretch_last_.push_back(0);
  }
  std::size_t block = position == size_ ? blocks_.size() - 1 : block_of(position);
  Block& into = blocks_[block];
  into.entries.insert(into.entries.begin() + static_cast<long>(position - starts_[block]), entry);
  for (std::size_t later = block + 1; later < starts_.size(); ++later) ++starts_[later];
  ++size_;
  if (into.entries.size() >= kSplitAt) {
    split(block);
  } else if (into.alike && readings_[entry].part != into.part) {
    into.alike = false;
    mark_stretches();
  }
}

void MadeUpNames::split(std::size_t block) {
  Block back;
  std::vector<std::uint32_t>& entries = blocks_[block].entries;
  std::size_t half = entries.size() / 2;
  back.entries.assign(entries.begin() + static_cast<long>(half), entries.end());
  entries.resize(half);
  settle_alike(&blocks_[block]);
  settle_alike(&back);
  std::size_t start = starts_[block] + half;
  blocks_.insert(blocks_.begin() + static_cast<long>(block) + 1, std::move(back));
  starts_.insert(starts_.begin() + static_cast<long>(block) + 1, start);
  mark_stretches();
}

void MadeUpNames::settle_alike(Block* block) const {
  block->part = readings_[block->entries.front()].part;
  block->alike =
      std::all_of(block->entries.begin() + 1, block->entries.end(),
                  [&](std::uint32_t entry) { return readings_[entry].part == block->part; });
}

void MadeUpNames::mark_stretches() {
  stretch_last_.resize(blocks_.size());
  for (std::size_t block = blocks_.size(); block-- > 0;) {
    bool joins = block + 1 < blocks_.size() && blocks_[block].alike && blocks_[block + 1].alike &&
                 blocks_[block].part == blocks_[block + 1].part;
    stretch_last_[block] = joins ? stretch_last_[block + 1] : block;
  }
}

}  // namespace dos
