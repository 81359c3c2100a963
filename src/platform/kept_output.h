// The latest of the program's output, kept in the page for Save session and
// print: up to a bound, in a ring that grows as it fills. The console holds
// its text in the ring itself (room), so that what it hands on is kept
// without a copy; a write from elsewhere is copied in. The ring then holds
// what it keeps in at most two parts, oldest first: the older from where it
// starts up to where it was last written to its end, and, once a write has
// gone back to the ring's start, the newer from there.
#ifndef PLANNER_PLATFORM_KEPT_OUTPUT_H_
#define PLANNER_PLATFORM_KEPT_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <memory>

namespace planner {
namespace platform {

class KeptOutput {
 public:
  // Keeps at most `bound` bytes.
  explicit KeptOutput(std::size_t bound) : bound_(bound) {}

  // Where the next `size` bytes can be written in the ring, one after
  // another, for add to take them there; null when they are more than the
  // bound. What of the oldest the room overlaps goes as it is given, so
  // that all of it may be written. Good until the next add.
  char* room(std::size_t size);
  // Keeps the `size` bytes at `text` after the latest, the oldest going
  // where the ring is full: at once when `text` is the room last given,
  // for at most its size, copied otherwise.
  void add(const char* text, std::size_t size);

  // Every byte added so far.
  std::uint64_t written() const { return written_; }
  // What is kept, oldest first, in at most two parts (`i` 0 and 1).
  const char* part(int i) const { return ring_.get() + (i == 0 ? older_at_ : 0); }
  std::size_t part_size(int i) const { return i == 0 ? older_end_ - older_at_ : newer_end_; }

 private:
  std::size_t kept() const { return part_size(0) + part_size(1); }
  // Where `size` bytes go next: after the newest part where they fit
  // before the ring's end, else at its start.
  std::size_t place(std::size_t size) const;
  // Makes the ring large enough for `size` more, up to the bound.
  void make_room(std::size_t size);
  // Takes the `size` bytes written in the room as the newest.
  void took(std::size_t size);

  std::size_t bound_;
  std::unique_ptr<char[]> ring_;
  std::size_t ring_size_ = 0;
  std::size_t older_at_ = 0;  // the older part, [older_at_, older_end_)
  std::size_t older_end_ = 0;
  std::size_t newer_end_ = 0;  // the newer part, [0, newer_end_), 0 before a wrap
  std::size_t room_at_ = 0;    // the room last given, for room_size_ bytes
  std::size_t room_size_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace platform
}  // namespace planner

#endif  // PLANNER_PLATFORM_KEPT_OUTPUT_H_
