#include "utils/fs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "base/format.hpp"
#include "utils/unique_fd.hpp"

namespace vexmar::utils {

namespace {

FileType typeOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileType::Regular;
  if (S_ISDIR(mode)) return FileType::Directory;
  if (S_ISLNK(mode)) return FileType::Symlink;
  return FileType::Other;
}

FileInfo infoOf(const struct stat& st) {
  return FileInfo{typeOfMode(st.st_mode), st.st_mode, static_cast<std::uint64_t>(st.st_size),
                  st.st_dev, st.st_ino};
}

std::string joinPath(const std::string& dir, std::string_view name) {
  std::string joined = dir;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::uint32_t randomNumber() {
  std::uint32_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value) {
    // Never fails on a sane kernel; a weaker source still gives distinct names with retries.
    value = static_cast<std::uint32_t>(::getpid()) * 2654435761U ^
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&value));
  }
  return value;
}

// The entry's type from readdir, asking the file system only when readdir does not know.
// Returns false when the entry vanished in between.
base::Result<bool> entryType(DIR* dir, const dirent& entry, const std::string& path,
                             FileType& type) {
  switch (entry.d_type) {
    case DT_REG:
      type = FileType::Regular;
      return true;
    case DT_DIR:
      type = FileType::Directory;
      return true;
    case DT_LNK:
      type = FileType::Symlink;
      return true;
    case DT_UNKNOWN:
      break;
    default:
      type = FileType::Other;
      return true;
  }
  struct stat st;
  if (::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    return base::ErrnoError("lstat " + joinPath(path, entry.d_name), errno);
  }
  type = typeOfMode(st.st_mode);
  return true;
}

// Opens directory `path` for reading; errors read "open PATH: reason".
base::Result<DIR*> openDir(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return base::ErrnoError("open " + path, errno);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    int saved = errno;
    ::close(fd);
    return base::ErrnoError("open " + path, saved);
  }
  return dir;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Calls `visit(dir, entry)` for every entry of `path` but "." and "..", in directory order,
// stopping at the first error it returns; a failed read ends in "readdirent PATH: ...".
template <typename Visit>
base::Result<void> forEachEntry(const std::string& path, Visit&& visit) {
  auto opened = openDir(path);
  if (!opened) return opened.error();
  std::unique_ptr<DIR, DirCloser> dir(*opened);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    base::Result<void> visited = visit(dir.get(), *entry);
    if (!visited) return visited;
  }
  if (errno != 0) return base::ErrnoError("readdirent " + path, errno);
  return {};
}

}  // namespace

base::Result<std::string> ReadFile(const std::string& path, std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO does not wait for a writer, and no read waits for data.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return base::ErrnoError("open " + path, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return base::ErrnoError("read " + path, errno);
  std::string text;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
      return base::ErrnoError("read " + path, EFBIG);
    }
    text.reserve(static_cast<std::size_t>(st.st_size) + 1);
  }
  char chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // EAGAIN: a FIFO's writer or a terminal has nothing more yet; we do not wait for it.
      return base::ErrnoError("read " + path, errno);
    }
    if (static_cast<std::size_t>(n) > max_bytes - text.size()) {
      return base::ErrnoError("read " + path, EFBIG);
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

base::Result<FileInfo> Stat(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return base::ErrnoError("stat " + path, errno);
  return infoOf(st);
}

base::Result<FileInfo> Lstat(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return base::ErrnoError("lstat " + path, errno);
  return infoOf(st);
}

bool IsNotExist(const base::Error& error) {
  return error.code() == std::error_code(ENOENT, std::generic_category());
}

base::Result<void> MkdirAll(const std::string& path, mode_t mode) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return base::ErrnoError("mkdir " + path, ENOTDIR);
  }
  // Parents first: the path up to the slash before its last element.
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  while (end > 0 && path[end - 1] != '/') --end;
  if (end > 1) {
    auto parent = MkdirAll(path.substr(0, end - 1), mode);
    if (!parent) return parent;
  }
  if (::mkdir(path.c_str(), mode) != 0) {
    int saved = errno;
    // Somebody else may have made it meanwhile; a directory is all we asked for.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return base::ErrnoError("mkdir " + path, saved);
  }
  return {};
}

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::optional<std::string> PathOfFd(int fd) {
  if (fd < 0) return std::nullopt;
  char buffer[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer || buffer[0] != '/') {
    return std::nullopt;
  }
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string TempDir() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

base::Result<std::string> MakeTempDir(const std::string& dir, const std::string& prefix) {
  std::string base = joinPath(dir.empty() ? TempDir() : dir, prefix);
  constexpr int kAttempts = 10000;
  int last_error = EEXIST;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string candidate = base + std::to_string(randomNumber());
    if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
    last_error = errno;
    if (last_error != EEXIST) break;
  }
  return base::ErrnoError("mkdirtemp " + base + "*", last_error);
}

base::Result<void> ForEachEntry(
    const std::string& path,
    const std::function<base::Result<void>(std::string_view name, FileType type)>& visit) {
  return forEachEntry(path, [&](DIR* dir, const dirent& entry) -> base::Result<void> {
    FileType type = FileType::Other;
    auto present = entryType(dir, entry, path, type);
    if (!present) return present.error();
    if (!*present) return {};
    return visit(entry.d_name, type);
  });
}

base::Result<std::vector<DirEntry>> ListDir(const std::string& path) {
  std::vector<DirEntry> entries;
  auto listed = ForEachEntry(path, [&](std::string_view name, FileType type) {
    entries.push_back(DirEntry{std::string(name), type});
    return base::Result<void>{};
  });
  if (!listed) return listed.error();
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

void DirNames::add(std::string_view name) {
  if (kBlockSize - block_used_ < name.size()) {
    // A name never straddles two blocks; the few bytes left at the end of one are not used.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    block_used_ = 0;
  }
  refs_.push_back(NameRef{static_cast<std::uint32_t>(blocks_.size() - 1),
                          static_cast<std::uint32_t>(block_used_),
                          static_cast<std::uint32_t>(name.size())});
  std::copy(name.begin(), name.end(), blocks_.back().get() + block_used_);
  block_used_ += name.size();
  bytes_ += name.size();
}

void DirNames::sort() {
  // string_view compares bytes as unsigned values, and a prefix first.
  std::sort(refs_.begin(), refs_.end(),
            [this](NameRef a, NameRef b) { return nameAt(a) < nameAt(b); });
}

base::Result<DirNames> ListDirNames(const std::string& path) {
  DirNames names;
  try {
    auto listed = forEachEntry(path, [&](DIR* /*dir*/, const dirent& entry) -> base::Result<void> {
      std::string_view name = entry.d_name;
      if (name.size() > DirNames::kBlockSize || names.blocks_.size() > UINT32_MAX) {
        return base::ErrnoError("readdirent " + path, EOVERFLOW);
      }
      names.add(name);
      return {};
    });
    if (!listed) return listed.error();
  } catch (const std::bad_alloc&) {
    return base::ErrnoError("readdirent " + path, ENOMEM);
  }
  names.sort();
  return names;
}

}  // namespace vexmar::utils
