// The real host of the platform the tests run on: its files on the real file
// system, and its pause.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/host.h"
#include "testing/test_util.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <sys/stat.h>
#endif

namespace planner {
namespace {

class RealHostTest : public testing::Test {
 protected:
  std::unique_ptr<ReadFile> open(const std::filesystem::path& path) {
    return host->open(path.string());
  }

  const std::unique_ptr<Host> host = platform::make_host();
  TempFolder folder;
};

TEST_F(RealHostTest, ReadsAFileToTheEndAndThenReportsIt) {
  const std::unique_ptr<ReadFile> file = open(folder.write("data", "abc"));
  ASSERT_TRUE(file);
  char data[8] = {};
  EXPECT_EQ(file->read(data, sizeof data), 3u);
  EXPECT_EQ(std::string(data, 3), "abc");
  EXPECT_EQ(file->read(data, sizeof data), 0u);
  EXPECT_EQ(file->read(data, sizeof data), 0u);
}

// On a 32-bit system too, a file of 2 GB or more opens and reads.
TEST_F(RealHostTest, ReadsTheStartOfAFileOf3GB) {
  const std::filesystem::path path = folder.write("large", "12345C\n");
  const std::uintmax_t size = std::uintmax_t{3} << 30;
  std::error_code refused;
  std::filesystem::resize_file(path, size, refused);
  if (refused || std::filesystem::file_size(path) != size) {
    // As under node, whose truncate takes no such length from a wasm program.
    GTEST_SKIP() << "no file of 3 GB can be made here " << refused.message();
  }
  const std::unique_ptr<ReadFile> file = open(path);
  ASSERT_TRUE(file);
  char data[7] = {};
  EXPECT_EQ(file->read(data, sizeof data), sizeof data);
  EXPECT_EQ(std::string(data, sizeof data), "12345C\n");
}

TEST_F(RealHostTest, OpensOnlyARegularFile) {
  std::filesystem::create_directory(folder.path() / "folder");
  EXPECT_FALSE(open(folder.path() / "folder"));
  EXPECT_FALSE(open(folder.path() / "missing"));
}

#ifndef _WIN32
TEST_F(RealHostTest, ADanglingLinkIsNoFile) {
  std::filesystem::create_symlink("missing", folder.path() / "link");
  EXPECT_FALSE(open(folder.path() / "link"));
}

// A file that is there and cannot be opened is no missing file: it is said.
TEST_F(RealHostTest, TellsALoopOfLinks) {
  std::filesystem::create_symlink("loop", folder.path() / "loop");
  const std::string name = (folder.path() / "loop").string();
  try {
    open(name);
    ADD_FAILURE() << "a loop of links opened";
  } catch (const StreamError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read " + name + ": " + std::strerror(ELOOP));
  }
}

TEST_F(RealHostTest, TellsAFileWithoutPermission) {
  const std::filesystem::path path = folder.write("secret", "12345C\n");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  try {
    if (open(path)) {
      GTEST_SKIP() << "this user reads a file without permission (root)";
    }
    ADD_FAILURE() << "a file without permission is taken for none";
  } catch (const StreamError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot read " + path.string() + ": " + std::strerror(EACCES));
  }
}
#endif

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// Opening a pipe without a writer would wait for one for ever.
TEST_F(RealHostTest, APipeIsNoFileAndDoesNotBlock) {
  const std::filesystem::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(open(fifo));
}
#endif

#ifdef __linux__
// A regular file that opens but cannot be read: the kernel refuses to read
// the unmapped first page of a process's memory.
TEST_F(RealHostTest, TellsAFailedReadFromTheEnd) {
  const std::unique_ptr<ReadFile> file = open("/proc/self/mem");
  if (!file) {
    GTEST_SKIP() << "/proc/self/mem does not open as a regular file here";
  }
  char data[8];
  try {
    const std::size_t count = file->read(data, sizeof data);
    GTEST_SKIP() << "this system read " << count << " bytes of address 0";  // an emulator
  } catch (const StreamError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read /proc/self/mem: Input/output error");
  }
}
#endif

TEST_F(RealHostTest, APauseDoesNotUseTheProcessor) {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "std::clock counts wall time here, not processor time";
#endif
  const auto wall = std::chrono::steady_clock::now();
  const std::clock_t before = std::clock();
  host->sleep(std::chrono::milliseconds(200));
  const double used = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
  EXPECT_LT(used, 0.05);
  EXPECT_GE(std::chrono::steady_clock::now() - wall, std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace planner
