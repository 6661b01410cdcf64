#include "support/fake_mounts.hpp"

#include <sys/stat.h>

namespace vexmar::testing {

void FakeMounts::Mount(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) mounted_.insert({st.st_dev, st.st_ino});
}

void FakeMounts::Unmount(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) mounted_.erase({st.st_dev, st.st_ino});
}

base::Result<std::uint64_t> FakeMounts::MountIdOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return base::Error("fstat failed");
  if (mounted_.count({st.st_dev, st.st_ino}) != 0) {
    return 1000 + static_cast<std::uint64_t>(st.st_ino);
  }
  return 1;
}

}  // namespace vexmar::testing
