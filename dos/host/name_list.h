// NameList, the names of a folder's entries in the order the host lists
// them, kept one after another in one block rather than each in a string of
// its own: a folder of 100,000 long names is read in a fraction of the
// memory, and of the time that fresh memory costs, and the names are
// handed out as views.
#ifndef VANTREL_DOS_HOST_NAME_LIST_H_
#define VANTREL_DOS_HOST_NAME_LIST_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

class NameList {
 public:
  // Walks the names in order, as views.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const NameList* list, std::size_t at) : list_(list), at_(at) {}
    std::string_view operator*() const { return (*list_)[at_]; }
    std::string_view operator[](difference_type n) const { return *(*this + n); }
    const_iterator& operator++() { return *this += 1; }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    const_iterator& operator--() { return *this -= 1; }
    const_iterator& operator+=(difference_type n) {
      at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const_iterator a, const_iterator b) { return a.at_ == b.at_; }
    friend bool operator!=(const_iterator a, const_iterator b) { return a.at_ != b.at_; }
    friend bool operator<(const_iterator a, const_iterator b) { return a.at_ < b.at_; }
    // The position of the name in the list.
    std::size_t index() const { return at_; }

   private:
    const NameList* list_ = nullptr;
    std::size_t at_ = 0;
  };

  NameList() = default;
  NameList(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) push_back(name);
  }
  explicit NameList(const std::vector<std::string>& names) {
    for (const std::string& name : names) push_back(name);
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(start, ends_[i] - start);
  }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  void push_back(std::string_view name) {
    bytes_.append(name);
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  }
  // Takes the name at `at` out; the names after it move up.
  void erase(const_iterator at) {
    std::size_t i = at.index();
    std::size_t start = i == 0 ? 0 : ends_[i - 1];
    std::size_t length = ends_[i] - start;
    bytes_.erase(start, length);
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::size_t later = i; later < ends_.size(); ++later)
      ends_[later] -= static_cast<std::uint32_t>(length);
  }
  void clear() {
    bytes_.clear();
    ends_.clear();
  }

  // The names as strings of their own, for code that keeps them apart.
  std::vector<std::string> to_strings() const { return std::vector<std::string>(begin(), end()); }

 private:
  std::string bytes_;                // every name, one after another
  std::vector<std::uint32_t> ends_;  // where each name ends in bytes_
};

}  // namespace dos

#endif  // VANTREL_DOS_HOST_NAME_LIST_H_
