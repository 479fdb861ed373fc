#include "installer/plan.h"

#include "dos/console.h"
#include "dos/dos_error.h"
#include "installer/config_change.h"

// Implementation details: a line the dry run shows names the file by the
// path the run composes, as every message of the installer does, and a
// configuration line as it would be written, without its line end; an
// added line whose end is not CR LF says so.

namespace installer {

void carry_out(const Plan& plan, bool dry_run) {
  for (const Change& change : plan) {
    std::visit(
        [dry_run](const auto& c) {
          if (dry_run) {
            show(c);
          } else {
            carry_out(c);
          }
        },
        change);
  }
}

bool changes_anything(const Plan& plan) {
  for (const Change& change : plan) {
    if (!std::holds_alternative<Note>(change)) return true;
  }
  return false;
}

void show_config_change(const std::string& path, std::string_view before, std::string_view after,
                        bool drops_final_ctrl_z) {
  if (drops_final_ctrl_z) {
    dos::console_write("Would drop the Ctrl-Z at the end of " + path + "\n");
    before.remove_suffix(1);
  }
  for (const LineChange& change : line_changes(before, after)) {
    std::string number = std::to_string(change.number);
    switch (change.kind) {
      case LineChange::Kind::kRemove:
        dos::console_write("Would remove line " + number + " from " + path + ": " + change.text +
                           "\n");
        break;
      case LineChange::Kind::kEnd:
        dos::console_write("Would end line " + number + " of " + path + " with a line end\n");
        break;
      case LineChange::Kind::kAdd: {
        std::string how = change.line_end == "\r\n" ? ""
                          : change.line_end.empty() ? ", without a line end"
                                                    : ", ending in a line feed alone";
        dos::console_write("Would add line " + number + " to " + path + how + ": " + change.text +
                           "\n");
        break;
      }
    }
  }
}

void carry_out(const Note& note) { dos::report_reason(note.text); }

void show(const Note& note) { dos::report_reason(note.text); }

}  // namespace installer
