#include "tests/installer/dry_run_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/line_edit.h"

namespace install_test {
namespace {

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The DOS name of a typed name without spaces: capitals, at most eight
// characters before the dot and three after it.
std::string dos_name(const std::string& typed) {
  std::string name = upper(typed);
  std::string::size_type dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  return base.substr(0, 8) + (extension.empty() ? "" : "." + extension.substr(0, 3));
}

// The name DOS shows for the host name `name`: itself in capitals when DOS
// could hold it, else a made-up short name (one a folder, in our trees).
std::string dos_view(const std::string& name) {
  std::string::size_type dot = name.rfind('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.size() <= 8 && extension.size() <= 3 && base.find('.') == std::string::npos)
    return upper(name);
  return upper(base.substr(0, 6)) + "~1" + (extension.empty() ? "" : "." + upper(extension));
}

// The tree path of `dos_path`: C: is c/, D: is d/ and a path without a
// drive is in disk/; each name is the tree's entry of that DOS name in any
// case, or else a new one under its DOS name.
std::string tree_path(const Tree& tree, const std::string& dos_path) {
  std::string path = "disk";
  std::string::size_type at = 0;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    path = std::string(1, static_cast<char>(dos_path[0] | 0x20));
    at = 2;
  }
  while (at <= dos_path.size()) {
    std::string::size_type slash = dos_path.find('\\', at);
    if (slash == std::string::npos) slash = dos_path.size();
    std::string typed = dos_path.substr(at, slash - at);
    at = slash + 1;
    if (typed.empty()) continue;
    std::string wanted = dos_name(typed);
    std::string prefix = path + "/";
    std::string found = wanted;
    for (auto it = tree.lower_bound(prefix); it != tree.end() && it->first.rfind(prefix, 0) == 0;
         ++it) {
      std::string name = it->first.substr(prefix.size());
      name = name.substr(0, name.find('/'));
      if (dos_view(name) == wanted) {
        found = name;
        break;
      }
    }
    path = prefix + found;
  }
  return path;
}

bool take_prefix(std::string* text, const std::string& prefix) {
  if (text->rfind(prefix, 0) != 0) return false;
  text->erase(0, prefix.size());
  return true;
}

bool take_suffix(std::string* text, const std::string& suffix) {
  if (text->size() < suffix.size() ||
      text->compare(text->size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  text->erase(text->size() - suffix.size());
  return true;
}

// Splits "A<separator>B" at the first separator.
bool split(const std::string& text, const std::string& separator, std::string* a, std::string* b) {
  std::string::size_type at = text.find(separator);
  if (at == std::string::npos) return false;
  *a = text.substr(0, at);
  *b = text.substr(at + separator.size());
  return true;
}

// Takes out of `line` the host entry named beside a DOS path, " (the host
// file H)" or " (the host folder H)", into *host; false when it names none.
bool take_host_path(std::string* line, std::string* host) {
  std::string::size_type at = line->find(" (the host ");
  if (at == std::string::npos) return false;
  std::string::size_type from = line->find(' ', at + 11);
  std::string::size_type end = line->find(')', from);
  if (from == std::string::npos || end == std::string::npos) return false;
  *host = line->substr(from + 1, end - from - 1);
  line->erase(at, end + 1 - at);
  return true;
}

// The line changes told for one configuration file, made together once the
// dry run goes on to something else: removals and line ends are told by the
// numbers of the file before, additions by those of the file after.
struct PendingEdit {
  std::string path;
  test_support::LineEdit edit;
  std::vector<std::pair<std::size_t, std::string>> removed_texts;
};

void finish(Tree* tree, PendingEdit* pending) {
  if (pending->path.empty()) return;
  std::string& bytes = (*tree)[pending->path];
  std::vector<std::string> lines = test_support::file_lines(bytes);
  for (const auto& [number, text] : pending->removed_texts) {
    std::string line = number - 1 < lines.size() ? lines[number - 1] : "";
    take_suffix(&line, "\n") && take_suffix(&line, "\r");
    EXPECT_EQ(line, text) << "line " << number << " of " << pending->path;
  }
  bytes = test_support::edit_lines(bytes, pending->edit);
  *pending = PendingEdit{};
}

// Starts or goes on with the edit of `path`.
test_support::LineEdit& edit_of(Tree* tree, PendingEdit* pending, const std::string& path) {
  if (pending->path != path) {
    finish(tree, pending);
    pending->path = path;
    EXPECT_EQ(tree->count(path), 1u) << path << " is edited but is not there";
  }
  return pending->edit;
}

void erase(Tree* tree, const std::string& path) {
  EXPECT_EQ(tree->erase(path), 1u) << path << " is removed but is not there";
}

}  // namespace

Tree apply_dry_run(const std::string& out, Tree tree, const Tree& originals) {
  PendingEdit pending;
  for (std::string line : test_support::file_lines(out)) {
    take_suffix(&line, "\n");
    std::string::size_type would = line.find("Would ");
    if (would == std::string::npos) continue;
    // The line names the host entry of the path it changes: the tree's
    // entry that the model finds for that path.
    std::string host;
    bool names_host = take_host_path(&line, &host);
#ifdef _WIN32
    // The tree's paths are written with slashes on every host.
    std::replace(host.begin(), host.end(), '\\', '/');
#endif
    auto changed_path = [&](const std::string& dos_path) {
      std::string path = tree_path(tree, dos_path);
      if (names_host) {
        EXPECT_TRUE(host.size() > path.size() &&
                    host.compare(host.size() - path.size() - 1, std::string::npos, "/" + path) == 0)
            << line << ": " << host << " is not " << path;
      }
      return path;
    };
    std::string change;
    auto told = [&](const std::string& prefix) {
      change = line.substr(would);
      return take_prefix(&change, prefix);
    };
    std::string a;
    std::string b;
    if (told("Would take the drives from ")) continue;
    if (told("Would remove line ") && split(change, " from ", &a, &b)) {
      std::string path;
      std::string text;
      split(b, ": ", &path, &text);
      std::size_t number = std::stoul(a);
      edit_of(&tree, &pending, changed_path(path)).removed.push_back(number);
      pending.removed_texts.emplace_back(number, text);
    } else if (told("Would end line ") && split(change, " of ", &a, &b) &&
               take_suffix(&b, " with a line end")) {
      edit_of(&tree, &pending, changed_path(b)).ended.push_back(std::stoul(a));
    } else if (told("Would add line ") && split(change, " to ", &a, &b)) {
      std::string head;
      std::string text;
      split(b, ": ", &head, &text);
      std::string line_end = "\r\n";
      if (take_suffix(&head, ", without a line end")) line_end = "";
      if (take_suffix(&head, ", ending in a line feed alone")) line_end = "\n";
      edit_of(&tree, &pending, changed_path(head))
          .added.emplace_back(std::stoul(a), text + line_end);
    } else {
      finish(&tree, &pending);
      if (told("Would drop the Ctrl-Z at the end of ")) {
        std::string& bytes = tree[changed_path(change)];
        EXPECT_TRUE(!bytes.empty() && bytes.back() == '\x1a') << change << " ends in no Ctrl-Z";
        if (!bytes.empty()) bytes.pop_back();
      } else if (told("Would make the directory ")) {
        tree[changed_path(change) + "/"] = "";
      } else if (told("Would copy ") && split(change, " to ", &a, &b)) {
        std::string source = tree_path(tree, a);  // the disk's, named alone
        EXPECT_EQ(tree.count(source), 1u) << source;
        tree[changed_path(b)] = tree[source];
      } else if (told("Would write ") && split(change, " holding ", &a, &b)) {
        tree[changed_path(a)] = b;
      } else if (told("Would create ")) {
        tree[changed_path(change)] = "";
      } else if (told("Would put back ")) {
        std::string original = tree_path(originals, change);
        EXPECT_EQ(originals.count(original), 1u) << original << " was never there to put back";
        if (originals.count(original) != 0) tree[original] = originals.at(original);
      } else if (told("Would remove the directory ")) {
        erase(&tree, changed_path(change) + "/");
      } else if (told("Would remove ")) {
        erase(&tree, changed_path(change));
      } else {
        ADD_FAILURE() << "a dry run's line the model does not know: " << line;
      }
    }
  }
  finish(&tree, &pending);
  return tree;
}

}  // namespace install_test
