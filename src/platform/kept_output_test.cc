// What the page keeps of the program's output: the latest, up to its bound,
// in the order written, whether the console wrote it in the ring's own room
// or it was copied in.
#include "platform/kept_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace planner {
namespace platform {
namespace {

std::string kept(const KeptOutput& output) {
  return std::string(output.part(0), output.part_size(0)) +
         std::string(output.part(1), output.part_size(1));
}

// `size` bytes of text that tell where they were written: each a letter of
// the count written before it.
std::string text_of(std::size_t size, std::uint64_t before) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    text[i] = static_cast<char>('a' + (before + i) % 26);
  }
  return text;
}

// Writes `text` as the console does, in the room the ring gives for `room`
// bytes, all of which it may write (its formats write whole words), or
// copied in when `copied`.
void write(KeptOutput& output, const std::string& text, std::size_t room, bool copied) {
  if (copied) {
    output.add(text.data(), text.size());
    return;
  }
  char* const at = output.room(room);
  ASSERT_NE(at, nullptr);
  std::memset(at, '#', room);
  std::memcpy(at, text.data(), text.size());
  output.add(at, text.size());
}

TEST(KeptOutputTest, KeepsEverythingWithinItsBound) {
  KeptOutput output(1000);
  std::string all;
  for (std::size_t size : {0, 1, 100, 399, 500}) {
    const std::string text = text_of(size, all.size());
    write(output, text, 500, size % 2 == 1);
    all += text;
  }
  EXPECT_EQ(kept(output), all);
  EXPECT_EQ(output.written(), all.size());
}

// The ring wraps, grows from its first size to its bound, and is written
// from its room and by copies in turn: what it keeps is always the latest
// of what was written, and nearly as much as its bound allows.
TEST(KeptOutputTest, KeepsTheLatestAsItWrapsAndGrows) {
  struct Case {
    std::size_t bound;
    std::size_t most;  // bytes of one write at most
  };
  for (const Case& c : {Case{1000, 100}, Case{5000, 1000}, Case{300000, 20000}}) {
    SCOPED_TRACE(c.bound);
    KeptOutput output(c.bound);
    std::mt19937 random(7);
    std::string all;
    for (int i = 0; i < 2000; ++i) {
      const std::size_t room = 1 + random() % c.most;
      const std::size_t size = random() % (room + 1);
      const bool copied = random() % 4 == 0;
      write(output, text_of(size, all.size()), room, copied);
      all += text_of(size, all.size());
      const std::string now = kept(output);
      ASSERT_LE(now.size(), c.bound);
      ASSERT_EQ(now, all.substr(all.size() - now.size())) << "after write " << i;
      ASSERT_GE(now.size() + 2 * c.most, std::min<std::size_t>(all.size(), c.bound))
          << "after write " << i;
    }
    EXPECT_EQ(output.written(), all.size());
  }
}

TEST(KeptOutputTest, TakesWhatIsWrittenInItsRoomWithoutACopy) {
  KeptOutput output(1000);
  char* const room = output.room(300);
  std::memcpy(room, "abc", 3);
  output.add(room, 3);
  EXPECT_EQ(output.part(0) + output.part_size(0) - 3, room);
  EXPECT_EQ(kept(output), "abc");
  // The next room follows it.
  EXPECT_EQ(output.room(300), room + 3);
}

TEST(KeptOutputTest, KeepsTheLastBytesOfAWriteBeyondItsBound) {
  KeptOutput output(100);
  output.add("xyz", 3);
  const std::string text = text_of(250, 0);
  output.add(text.data(), text.size());
  EXPECT_EQ(kept(output), text.substr(150));
  EXPECT_EQ(output.written(), 253u);
  EXPECT_EQ(output.room(101), nullptr);
}

}  // namespace
}  // namespace platform
}  // namespace planner
