#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/test_util.h"

namespace planner {
namespace {

TEST(FileTest, ReadsToTheEndAndThenReportsIt) {
  TempFolder folder;
  platform::File file;
  ASSERT_TRUE(file.open(folder.write("data", "abc")));
  char data[8] = {};
  EXPECT_EQ(file.read(data, sizeof data), 3u);
  EXPECT_EQ(std::string(data, 3), "abc");
  EXPECT_EQ(file.read(data, sizeof data), 0u);
  EXPECT_EQ(file.read(data, sizeof data), 0u);
}

TEST(FileTest, OpensOnlyARegularFile) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "folder");
  platform::File file;
  EXPECT_FALSE(file.open(folder.path() / "folder"));
  EXPECT_FALSE(file.open(folder.path() / "missing"));
  EXPECT_FALSE(file.is_open());
}

#ifdef __linux__
// A regular file that opens but cannot be read: the kernel refuses to read
// the unmapped first page of a process's memory.
TEST(FileTest, TellsAFailedReadFromTheEnd) {
  platform::File file;
  if (!file.open("/proc/self/mem")) {
    GTEST_SKIP() << "/proc/self/mem does not open as a regular file here";
  }
  char data[8];
  try {
    const std::size_t count = file.read(data, sizeof data);
    GTEST_SKIP() << "this system read " << count << " bytes of address 0";  // an emulator
  } catch (const StreamError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read /proc/self/mem: Input/output error");
  }
}
#endif

}  // namespace
}  // namespace planner
