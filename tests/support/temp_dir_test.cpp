#include "support/temp_dir_test.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace vexmar::testing {

namespace fs = std::filesystem;

namespace {

// Removes `path` depth first; never follows a link or descends into another file system.
void removeTree(const fs::path& path, dev_t device) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    if (info.st_dev != device) return;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path, ec)) removeTree(entry.path(), device);
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

}  // namespace

void TempDirTest::SetUp() {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "vexmar-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
}

void TempDirTest::TearDown() {
  struct stat info {};
  if (!dir_.empty() && ::lstat(dir_.c_str(), &info) == 0) removeTree(dir_, info.st_dev);
}

std::string TempDirTest::PathOf(std::string_view name) const { return (dir_ / name).string(); }

std::string TempDirTest::WriteFile(std::string_view name, std::string_view content) const {
  std::string path = PathOf(name);
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return path;
}

}  // namespace vexmar::testing
