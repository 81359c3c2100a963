#include "platform/kept_output.h"

#include <algorithm>
#include <cstring>

namespace planner {
namespace platform {

namespace {

constexpr std::size_t kFirstRing = 65536;

}  // namespace

std::size_t KeptOutput::place(std::size_t size) const {
  const std::size_t end = newer_end_ > 0 ? newer_end_ : older_end_;
  return end + size <= ring_size_ ? end : 0;
}

void KeptOutput::make_room(std::size_t size) {
  const std::size_t need = kept() + size;
  if (need <= ring_size_ || ring_size_ >= bound_) {
    return;
  }
  std::size_t larger = ring_size_ < kFirstRing ? kFirstRing : 2 * ring_size_;
  while (larger < need) {
    larger *= 2;
  }
  larger = std::min(larger, bound_);
  std::unique_ptr<char[]> ring(new char[larger]);
  const std::size_t older = part_size(0);
  if (older > 0) {
    std::memcpy(ring.get(), part(0), older);
  }
  if (newer_end_ > 0) {
    std::memcpy(ring.get() + older, part(1), newer_end_);
  }
  older_end_ = kept();
  older_at_ = 0;
  newer_end_ = 0;
  ring_ = std::move(ring);
  ring_size_ = larger;
  room_size_ = 0;
}

char* KeptOutput::room(std::size_t size) {
  if (size > bound_) {
    return nullptr;
  }
  make_room(size);
  room_at_ = place(size);
  room_size_ = size;
  // The console may write all of the room before it hands any of it on
  // (its formats write whole words): what the room overlaps of the oldest
  // goes now, so that what is kept is only what was written.
  const std::size_t end = room_at_ + size;
  if (newer_end_ > 0 && room_at_ == 0) {
    // Back at the start again: the older part goes, the newer is the older.
    older_at_ = 0;
    older_end_ = newer_end_;
    newer_end_ = 0;
  }
  if (newer_end_ > 0) {
    // After the newer part, over the start of the older.
    older_at_ = std::max(older_at_, end);
    if (older_at_ >= older_end_) {
      older_at_ = 0;
      older_end_ = newer_end_;
      newer_end_ = 0;
    }
  } else if (room_at_ == 0 && older_end_ > 0) {
    // At the start, over the start of the only part.
    older_at_ = std::max(older_at_, end);
    if (older_at_ >= older_end_) {
      older_at_ = older_end_ = 0;
    }
  }
  return ring_.get() + room_at_;
}

void KeptOutput::add(const char* text, std::size_t size) {
  written_ += size;
  if (size == 0) {
    return;
  }
  if (room_size_ == 0 || text != ring_.get() + room_at_ || size > room_size_) {
    if (size >= bound_) {
      // Only its last bytes are kept, and nothing before them.
      text += size - bound_;
      size = bound_;
      older_at_ = older_end_ = newer_end_ = 0;
    }
    std::memcpy(room(size), text, size);
  }
  room_size_ = 0;
  took(size);
}

void KeptOutput::took(std::size_t size) {
  // The room has let go of what it overlapped: the text only extends the
  // newest part, or begins the newer at the ring's start.
  if (newer_end_ > 0) {
    newer_end_ += size;
  } else if (room_at_ == older_end_) {
    older_end_ += size;
  } else {
    newer_end_ = size;
  }
}

}  // namespace platform
}  // namespace planner
