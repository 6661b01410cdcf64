#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "base/format.hpp"
#include "utils/fs.hpp"
#include "utils/held_mounts.hpp"
#include "utils/unique_fd.hpp"

namespace vexmar::utils {

namespace {

// Descriptors of the deepest directories kept open on the way down; above them the walk climbs
// back through "..", so any depth costs the same few descriptors.
constexpr std::size_t kKeptDirs = 12;
// One read of directory entries; removal works through a directory one such batch at a time.
constexpr std::size_t kBatchBytes = 32 * 1024;
constexpr std::size_t kNoDepth = static_cast<std::size_t>(-1);

class KernelMountIds final : public MountIdSource {
 public:
  base::Result<std::uint64_t> MountIdOf(int fd) override {
    struct statx stx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &stx) == 0 &&
        (stx.stx_mask & STATX_MNT_ID) != 0) {
      return stx.stx_mnt_id;
    }
    return fromFdinfo(fd);
  }

 private:
  // Kernels before 5.8 still tell the mount id of every open file in fdinfo.
  static base::Result<std::uint64_t> fromFdinfo(int fd) {
    std::string path = "/proc/self/fdinfo/" + std::to_string(fd);
    auto text = ReadFile(path, 4096);
    if (!text) return text.error();
    std::size_t at = text->find("mnt_id:");
    if (at == std::string::npos) return base::ErrnoError("read " + path, ENODATA);
    return std::strtoull(text->c_str() + at + 7, nullptr, 10);
  }
};

// Where a directory lives: its mount and its device.
struct Place {
  std::uint64_t mount_id = 0;
  dev_t dev = 0;
};

// A directory on the way down: who it is, and how many of its entries, first in its reading
// order, could not be removed and are passed over when it is read again.
struct Level {
  ino_t ino = 0;
  std::size_t stuck = 0;
};

// What became of one entry of the directory being emptied.
enum class Outcome { Removed, Stuck, Descend };

// True when `path` names the root directory lexically ("/", "//", "/./", "/a/..", "/..").
bool isLexicalRoot(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  int depth = 0;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (depth > 0) --depth;
    } else {
      ++depth;
    }
  }
  return depth == 0;
}

bool isDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

base::Error refuseRoot(const std::string& path) {
  return base::Error("remove " + path + ": refusing to remove the root directory")
      .WithCode(std::error_code(EPERM, std::generic_category()));
}

base::Error refuseTopLevel(const std::string& path) {
  return base::Error("remove " + path + ": refusing to remove a top-level directory")
      .WithCode(std::error_code(EPERM, std::generic_category()));
}

base::Error refuseHeldMount(const std::string& path) {
  return base::Error("remove " + path + ": inside a mounted export")
      .WithCode(std::error_code(EBUSY, std::generic_category()));
}

// One removal, walked as an explicit loop: one path text that grows and shrinks, a small record
// per level, and at most kKeptDirs directory descriptors. Keeps the first error and goes on with
// the siblings, like rm -rf.
class Remover {
 public:
  explicit Remover(MountIdSource& mounts) : mounts_(mounts) {
    struct stat st;
    if (::stat("/", &st) == 0) root_ = st;
    kept_depth_.fill(kNoDepth);
  }

  base::Result<void> RemoveTop(const std::string& path);

 private:
  base::Result<void> removeTopDirectory(int parent_fd, const std::string& path,
                                        const std::string& name);
  void walk(UniqueFd top, ino_t top_ino, int top_parent_fd, const std::string& top_name);
  bool readBatch(int dir_fd, bool& rewind, std::size_t& seen);
  Outcome removeEntry(int dir_fd, const char* name, unsigned char type);
  Outcome enter(int dir_fd, const char* name);
  bool climb(int top_parent_fd, const std::string& top_name);
  int keptFd(std::size_t depth) const {
    std::size_t slot = depth % kKeptDirs;
    return kept_depth_[slot] == depth ? kept_[slot].get() : -1;
  }
  void keep(std::size_t depth, UniqueFd fd) {
    kept_[depth % kKeptDirs] = std::move(fd);
    kept_depth_[depth % kKeptDirs] = depth;
  }
  void fail(base::Error error) {
    if (!first_error_) first_error_ = std::move(error);
  }
  bool isRoot(const struct stat& st) const {
    return root_ && root_->st_dev == st.st_dev && root_->st_ino == st.st_ino;
  }

  MountIdSource& mounts_;
  std::optional<struct stat> root_;
  Place place_;       // every directory entered must lie here, on the mount of the top's parent
  std::string path_;  // the directory being emptied, or the entry at hand, for messages
  std::vector<Level> levels_;
  std::array<UniqueFd, kKeptDirs> kept_;
  std::array<std::size_t, kKeptDirs> kept_depth_{};
  UniqueFd child_;  // the directory just opened by enter, until it is kept
  ino_t child_ino_ = 0;
  alignas(8) std::array<char, kBatchBytes> batch_{};
  std::optional<base::Error> first_error_;
};

base::Result<void> Remover::RemoveTop(const std::string& path) {
  if (path.empty()) return base::ErrnoError("remove ", EINVAL);
  std::string shown(WithoutTrailingSlashes(path));
  if (isLexicalRoot(shown)) return refuseRoot(path);
  std::size_t slash = shown.rfind('/');
  std::string name = slash == std::string::npos ? shown : shown.substr(slash + 1);
  if (isDotOrDotDot(name)) return base::ErrnoError("remove " + path, EINVAL);
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : shown.substr(0, slash);

  UniqueFd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_fd) {
    if (errno == ENOENT) return {};
    return base::ErrnoError("open " + parent, errno);
  }
  struct stat parent_st;
  if (::fstat(parent_fd.get(), &parent_st) != 0) return base::ErrnoError("stat " + parent, errno);
  struct stat st;
  if (::fstatat(parent_fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return base::ErrnoError("lstat " + shown, errno);
  }
  // Judged on the opened parent, after "..", symbolic links and the working directory.
  if (S_ISDIR(st.st_mode) && isRoot(st)) return refuseRoot(path);
  if (isRoot(parent_st)) return refuseTopLevel(path);
  auto mount_id = mounts_.MountIdOf(parent_fd.get());
  if (!mount_id) return base::Wrap("mount id of " + parent, mount_id.error());
  if (ReachesHeldFiles(*mount_id, parent_fd.get(), Removal::Entry)) return refuseHeldMount(path);
  place_ = Place{*mount_id, parent_st.st_dev};
  path_ = shown;
  if (!S_ISDIR(st.st_mode)) {
    // A symbolic link is removed itself, never followed.
    if (::unlinkat(parent_fd.get(), name.c_str(), 0) == 0 || errno == ENOENT) return {};
    return base::ErrnoError("unlinkat " + shown, errno);
  }
  return removeTopDirectory(parent_fd.get(), path, name);
}

base::Result<void> Remover::removeTopDirectory(int parent_fd, const std::string& path,
                                               const std::string& name) {
  UniqueFd top(::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!top) {
    if (errno == ENOENT) return {};
    return base::ErrnoError("open " + path_, errno);
  }
  struct stat st;
  if (::fstat(top.get(), &st) != 0) return base::ErrnoError("stat " + path_, errno);
  if (isRoot(st)) return refuseRoot(path);
  auto mount_id = mounts_.MountIdOf(top.get());
  if (!mount_id) return base::Wrap("mount id of " + path_, mount_id.error());
  if (ReachesHeldFiles(*mount_id, top.get(), Removal::Tree)) return refuseHeldMount(path);
  if (*mount_id != place_.mount_id || st.st_dev != place_.dev) {
    // Something is mounted here: the directory and all below it stay, as the kernel would say.
    return base::ErrnoError("unlinkat " + path_, EBUSY);
  }
  try {
    walk(std::move(top), st.st_ino, parent_fd, name);
  } catch (const std::bad_alloc&) {
    // Only a path or a level record of absurd depth can get here; what is left stays.
    fail(base::ErrnoError("remove " + path, ENOMEM));
  }
  if (first_error_) return *first_error_;
  return {};
}

// Empties the directory at the top of the levels, descends into each subdirectory found, and
// climbs back to remove it, until the top directory itself is removed or the walk must stop.
void Remover::walk(UniqueFd top, ino_t top_ino, int top_parent_fd, const std::string& top_name) {
  levels_.push_back(Level{top_ino, 0});
  keep(0, std::move(top));
  bool rewind = true;
  std::size_t seen = 0;
  while (!levels_.empty()) {
    std::size_t depth = levels_.size() - 1;
    int dir_fd = keptFd(depth);
    if (rewind) {
      // Deleting while reading may make a directory skip entries: each batch that removed
      // something, and each return from below, reads the directory again from its start.
      if (::lseek(dir_fd, 0, SEEK_SET) != 0) {
        fail(base::ErrnoError("readdirent " + path_, errno));
        if (!climb(top_parent_fd, top_name)) return;
        continue;
      }
      rewind = false;
      seen = 0;
    }
    if (readBatch(dir_fd, rewind, seen)) continue;
    if (!climb(top_parent_fd, top_name)) return;
    rewind = true;
  }
}

// Reads and handles one batch of the current directory; false at its end or on a read error.
bool Remover::readBatch(int dir_fd, bool& rewind, std::size_t& seen) {
  ssize_t got = ::getdents64(dir_fd, batch_.data(), batch_.size());
  // ENOENT: somebody else removed the directory meanwhile (another run cleaning the same
  // tmp_dir), which leaves nothing more to remove here.
  if (got < 0 && errno != ENOENT) fail(base::ErrnoError("readdirent " + path_, errno));
  if (got <= 0) return false;
  bool removed = false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
    const auto* entry = reinterpret_cast<const struct dirent64*>(batch_.data() + at);
    at += entry->d_reclen;
    if (isDotOrDotDot(entry->d_name)) continue;
    Level& level = levels_.back();
    // The entries that failed before come first again; pass over them.
    if (seen < level.stuck) {
      ++seen;
      continue;
    }
    std::size_t mark = path_.size();
    path_ += '/';
    path_ += entry->d_name;
    Outcome outcome = removeEntry(dir_fd, entry->d_name, entry->d_type);
    if (outcome == Outcome::Descend) {
      levels_.push_back(Level{child_ino_, 0});
      keep(levels_.size() - 1, std::move(child_));
      rewind = true;
      return true;
    }
    path_.resize(mark);
    if (outcome == Outcome::Removed) {
      removed = true;
    } else {
      ++level.stuck;
      ++seen;
    }
  }
  if (removed) rewind = true;
  return true;
}

Outcome Remover::removeEntry(int dir_fd, const char* name, unsigned char type) {
  // readdir's type saves a stat for plain files; a directory is always checked below.
  if (type != DT_DIR && type != DT_UNKNOWN) {
    if (::unlinkat(dir_fd, name, 0) == 0 || errno == ENOENT) return Outcome::Removed;
    if (errno != EISDIR) {
      fail(base::ErrnoError("unlinkat " + path_, errno));
      return Outcome::Stuck;
    }
  }
  struct stat st;
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return Outcome::Removed;
    fail(base::ErrnoError("lstat " + path_, errno));
    return Outcome::Stuck;
  }
  if (!S_ISDIR(st.st_mode)) {
    // A symbolic link is removed itself, never followed.
    if (::unlinkat(dir_fd, name, 0) == 0 || errno == ENOENT) return Outcome::Removed;
    fail(base::ErrnoError("unlinkat " + path_, errno));
    return Outcome::Stuck;
  }
  if (isRoot(st)) {
    fail(refuseRoot(path_));
    return Outcome::Stuck;
  }
  return enter(dir_fd, name);
}

// Opens subdirectory `name` to empty it, unless another mount lies there.
Outcome Remover::enter(int dir_fd, const char* name) {
  UniqueFd dir(::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) {
    if (errno == ENOENT) return Outcome::Removed;
    fail(base::ErrnoError("open " + path_, errno));
    return Outcome::Stuck;
  }
  struct stat st;
  if (::fstat(dir.get(), &st) != 0) {
    fail(base::ErrnoError("stat " + path_, errno));
    return Outcome::Stuck;
  }
  if (isRoot(st)) {
    fail(refuseRoot(path_));
    return Outcome::Stuck;
  }
  auto mount_id = mounts_.MountIdOf(dir.get());
  if (!mount_id) {
    fail(base::Wrap("mount id of " + path_, mount_id.error()));
    return Outcome::Stuck;
  }
  if (*mount_id != place_.mount_id || st.st_dev != place_.dev) {
    // Something is mounted here: the directory and all below it stay, as the kernel would say.
    fail(base::ErrnoError("unlinkat " + path_, EBUSY));
    return Outcome::Stuck;
  }
  child_ = std::move(dir);
  child_ino_ = st.st_ino;
  return Outcome::Descend;
}

// Leaves the emptied directory for its parent and removes it there. A parent no longer kept
// open is reached through ".." and must be the very directory passed on the way down; false
// when the walk is over, done or stopped.
bool Remover::climb(int top_parent_fd, const std::string& top_name) {
  std::size_t depth = levels_.size() - 1;
  std::size_t slot = depth % kKeptDirs;
  if (depth == 0) {
    kept_[slot].Reset();
    levels_.pop_back();
    if (::unlinkat(top_parent_fd, top_name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      fail(base::ErrnoError("unlinkat " + path_, errno));
    }
    return false;
  }
  std::size_t slash = path_.rfind('/');
  if (keptFd(depth - 1) < 0) {
    UniqueFd up(::openat(kept_[slot].get(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!up || ::fstat(up.get(), &st) != 0) {
      fail(base::ErrnoError("open " + path_ + "/..", errno));
      return false;
    }
    if (st.st_dev != place_.dev || st.st_ino != levels_[depth - 1].ino) {
      // Moved under us: whatever ".." is now, it is not ours to empty.
      fail(base::Error("remove " + path_ + ": directory moved during removal"));
      return false;
    }
    keep(depth - 1, std::move(up));
  }
  kept_[slot].Reset();
  kept_depth_[slot] = kNoDepth;
  levels_.pop_back();
  if (::unlinkat(keptFd(depth - 1), path_.c_str() + slash + 1, AT_REMOVEDIR) != 0 &&
      errno != ENOENT) {
    fail(base::ErrnoError("unlinkat " + path_, errno));
    ++levels_.back().stuck;
  }
  path_.resize(slash);
  return true;
}

}  // namespace

MountIdSource& SystemMountIds() {
  static KernelMountIds source;
  return source;
}

base::Result<void> RemoveAll(const std::string& path) { return RemoveAll(path, SystemMountIds()); }

base::Result<void> RemoveAll(const std::string& path, MountIdSource& mounts) {
  return Remover(mounts).RemoveTop(path);
}

}  // namespace vexmar::utils
