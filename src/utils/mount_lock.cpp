#include "utils/mount_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "base/format.hpp"
#include "utils/fs.hpp"
#include "utils/interrupt.hpp"

namespace vexmar::utils {
namespace {

constexpr std::chrono::milliseconds kRetryEvery{50};

// `path` made absolute with ".", ".." and repeated slashes resolved, and symbolic links resolved
// as far as the path exists, so two spellings of one directory share one lock.
std::string canonicalPath(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute.front() != '/') {
    char cwd[PATH_MAX];
    absolute = (::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string()) + "/" +
               absolute;
  }
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= absolute.size()) {
    std::size_t slash = absolute.find('/', at);
    if (slash == std::string::npos) slash = absolute.size();
    std::string part = absolute.substr(at, slash - at);
    at = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(std::move(part));
    }
  }
  // The longest prefix that exists is resolved by the kernel; the rest is taken as written.
  for (std::size_t keep = parts.size(); keep > 0; --keep) {
    std::string prefix;
    for (std::size_t i = 0; i < keep; ++i) prefix += "/" + parts[i];
    char resolved[PATH_MAX];
    if (::realpath(prefix.c_str(), resolved) == nullptr) continue;
    std::string result = resolved;
    for (std::size_t i = keep; i < parts.size(); ++i) {
      if (result.back() != '/') result += '/';
      result += parts[i];
    }
    return result;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

std::uint64_t fnv1a64(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string lockDir() {
  struct stat st;
  if (::stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/run/lock", W_OK) == 0) {
    return "/run/lock";
  }
  return TempDir();
}

// Opens the lock file without following a link planted in its place; an existing file of
// another user is opened, not re-created, as protected sticky directories demand.
base::Result<UniqueFd> openLockFile(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd) return fd;
    if (errno != ENOENT) break;
    fd.Reset(::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd) return fd;
    if (errno != EEXIST) break;
  }
  return base::ErrnoError("open " + path, errno);
}

void pause(std::chrono::milliseconds span) {
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(span.count() / 1000);
  ts.tv_nsec = static_cast<long>(span.count() % 1000) * 1000000L;
  ::nanosleep(&ts, nullptr);  // a signal cuts it short, which is what we want
}

}  // namespace

std::string MountLock::LockPath(const std::string& dir) {
  char name[64];
  std::snprintf(name, sizeof name, "/vexmar-mount-%016llx.lock",
                static_cast<unsigned long long>(fnv1a64(canonicalPath(dir))));
  return lockDir() + name;
}

base::Result<MountLock> MountLock::Acquire(const std::string& dir,
                                           std::chrono::milliseconds wait) {
  std::string path = LockPath(dir);
  auto fd = openLockFile(path);
  if (!fd) return base::Wrap("lock mount point " + dir, fd.error());
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd->get(), LOCK_EX | LOCK_NB) == 0) return MountLock(std::move(*fd));
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return base::Wrap("lock mount point " + dir, base::ErrnoError("flock " + path, errno));
    }
    if (PendingInterrupt() != 0) return InterruptedError();
    if (std::chrono::steady_clock::now() >= deadline) {
      return base::Errorf("mount point %s is in use by another run (waited %d s)", dir,
                          static_cast<int>(
                              std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
    }
    pause(kRetryEvery);
  }
}

}  // namespace vexmar::utils
