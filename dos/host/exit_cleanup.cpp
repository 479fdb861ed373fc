#include "dos/host/exit_cleanup.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "dos/host/host.h"

// Implementation details: the signal handler may run at any point of the
// program, so the table is plain storage that it can read without locks or
// allocation: a slot's path is written whole before the slot is marked used,
// and the mark is cleared before the path changes again. The programs hold
// at most a few such files at once (a lock, a temporary file beside it).
// The exit note has two buffers: a new note goes into the one the handler
// does not read, which then becomes the one it reads, so that a signal
// during the change finds the note before it whole. A normal exit has
// already said what it leaves, so only the signal handler writes the note.

namespace dos {
namespace {

constexpr int kSlots = 16;
constexpr std::size_t kPathSize = 4096;

struct Slot {
  volatile std::sig_atomic_t used;
  volatile std::sig_atomic_t keep;  // write `note` instead of removing the file
  char path[kPathSize];
  char note[kPathSize * 2];
};

Slot g_slots[kSlots];
bool g_started = false;

constexpr std::size_t kNoteSize = kPathSize * 4;
char g_notes[2][kNoteSize];
// The buffer of the exit note, -1 for none.
volatile std::sig_atomic_t g_note = -1;

void remove_all() {
  for (Slot& slot : g_slots) {
    if (!slot.used) continue;
    slot.used = 0;
    if (slot.keep) {
      RealHost::write_error_now(slot.note);
    } else {
      RealHost::remove_file_now(slot.path);
    }
  }
}

void remove_all_and_end(int signal_number) {
  remove_all();
  int note = g_note;
  if (note >= 0) RealHost::write_error_now(g_notes[note]);
  RealHost::end_by_signal(signal_number);
}

void start() {
  if (g_started) return;
  g_started = true;
  std::atexit(remove_all);
  RealHost::on_interrupt(remove_all_and_end);
}

}  // namespace

int remove_at_exit(const std::string& path) {
  if (path.size() >= kPathSize) return -1;
  start();
  for (int ticket = 0; ticket < kSlots; ++ticket) {
    Slot& slot = g_slots[ticket];
    if (slot.used) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.keep = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return ticket;
  }
  return -1;
}

void forget_at_exit(int ticket) {
  if (ticket >= 0 && ticket < kSlots) g_slots[ticket].used = 0;
}

void keep_at_exit(int ticket, const std::string& note) {
  if (ticket < 0 || ticket >= kSlots || !g_slots[ticket].used) return;
  Slot& slot = g_slots[ticket];
  std::size_t length = std::min(note.size(), sizeof slot.note - 1);
  std::memcpy(slot.note, note.data(), length);
  slot.note[length] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot.keep = 1;
}

void set_exit_note(const std::string& note) {
  if (note.empty()) {
    g_note = -1;
    return;
  }
  start();
  int next = g_note == 0 ? 1 : 0;
  char* buffer = g_notes[next];
  // A note too long for its buffer still ends its line.
  std::size_t length = std::min(note.size(), kNoteSize - 2);
  std::memcpy(buffer, note.data(), length);
  if (buffer[length - 1] != '\n') buffer[length++] = '\n';
  buffer[length] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_note = next;
}

}  // namespace dos
