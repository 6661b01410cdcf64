#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "base/format.hpp"
#include "utils/fs.hpp"
#include "utils/unique_fd.hpp"

namespace vexmar::utils {

namespace {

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

std::string stripTrailingSlashes(const std::string& path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  return path.substr(0, end);
}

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

base::Error refuseRoot(const std::string& path) {
  return base::Error("remove " + path + ": refusing to remove the root directory")
      .WithCode(std::error_code(EPERM, std::generic_category()));
}

// One removal: walks a tree below directory descriptors, keeping the first error and going on
// with the siblings, like rm -rf.
class Remover {
 public:
  explicit Remover(MountIdSource& mounts) : mounts_(mounts) {
    struct stat st;
    if (::stat("/", &st) == 0) root_ = st;
  }

  base::Result<void> RemoveTop(const std::string& path);

 private:
  void removeEntry(int parent_fd, const Place& parent, const char* name, unsigned char type,
                   const std::string& shown);
  void removeDirectory(int parent_fd, const Place& parent, const char* name,
                       const std::string& shown);
  void removeContents(UniqueFd dir, const Place& here, const std::string& shown);
  void fail(base::Error error) {
    if (!first_error_) first_error_ = std::move(error);
  }
  bool isRoot(const struct stat& st) const {
    return root_ && root_->st_dev == st.st_dev && root_->st_ino == st.st_ino;
  }

  MountIdSource& mounts_;
  std::optional<struct stat> root_;
  std::optional<base::Error> first_error_;
};

base::Result<void> Remover::RemoveTop(const std::string& path) {
  if (path.empty()) return base::ErrnoError("remove ", EINVAL);
  std::string shown = stripTrailingSlashes(path);
  if (isLexicalRoot(shown)) return refuseRoot(path);
  std::size_t slash = shown.rfind('/');
  std::string name = slash == std::string::npos ? shown : shown.substr(slash + 1);
  if (name == "." || name == "..") return base::ErrnoError("remove " + path, EINVAL);
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : shown.substr(0, slash);

  UniqueFd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent_fd) {
    if (errno == ENOENT) return {};
    return base::ErrnoError("open " + parent, errno);
  }
  struct stat st;
  if (::fstat(parent_fd.get(), &st) != 0) return base::ErrnoError("stat " + parent, errno);
  auto mount_id = mounts_.MountIdOf(parent_fd.get());
  if (!mount_id) return base::Wrap("mount id of " + parent, mount_id.error());
  removeEntry(parent_fd.get(), Place{*mount_id, st.st_dev}, name.c_str(), DT_UNKNOWN, shown);
  if (first_error_) return *first_error_;
  return {};
}

void Remover::removeEntry(int parent_fd, const Place& parent, const char* name, unsigned char type,
                          const std::string& shown) {
  // readdir's type saves a stat for plain files; a directory is always checked below.
  if (type != DT_DIR && type != DT_UNKNOWN) {
    if (::unlinkat(parent_fd, name, 0) == 0 || errno == ENOENT) return;
    if (errno != EISDIR) return fail(base::ErrnoError("unlinkat " + shown, errno));
  }
  struct stat st;
  if (::fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return;
    return fail(base::ErrnoError("lstat " + shown, errno));
  }
  if (!S_ISDIR(st.st_mode)) {
    // A symbolic link is removed itself, never followed.
    if (::unlinkat(parent_fd, name, 0) == 0 || errno == ENOENT) return;
    return fail(base::ErrnoError("unlinkat " + shown, errno));
  }
  if (isRoot(st)) return fail(refuseRoot(shown));
  removeDirectory(parent_fd, parent, name, shown);
}

void Remover::removeDirectory(int parent_fd, const Place& parent, const char* name,
                              const std::string& shown) {
  UniqueFd dir(::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) {
    if (errno == ENOENT) return;
    return fail(base::ErrnoError("open " + shown, errno));
  }
  struct stat st;
  if (::fstat(dir.get(), &st) != 0) return fail(base::ErrnoError("stat " + shown, errno));
  if (isRoot(st)) return fail(refuseRoot(shown));
  auto mount_id = mounts_.MountIdOf(dir.get());
  if (!mount_id) return fail(base::Wrap("mount id of " + shown, mount_id.error()));
  Place here{*mount_id, st.st_dev};
  if (here.mount_id != parent.mount_id || here.dev != parent.dev) {
    // Something is mounted here: the directory and all below it stay, as the kernel would say.
    return fail(base::ErrnoError("unlinkat " + shown, EBUSY));
  }
  removeContents(std::move(dir), here, shown);
  if (::unlinkat(parent_fd, name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
    fail(base::ErrnoError("unlinkat " + shown, errno));
  }
}

void Remover::removeContents(UniqueFd dir_fd, const Place& here, const std::string& shown) {
  DIR* dir = ::fdopendir(dir_fd.get());
  if (dir == nullptr) return fail(base::ErrnoError("open " + shown, errno));
  dir_fd.Release();
  // Names first, removal after: deleting while readdir walks may skip entries.
  std::vector<std::pair<std::string, unsigned char>> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    entries.emplace_back(entry_name, entry->d_type);
  }
  if (errno != 0) fail(base::ErrnoError("readdirent " + shown, errno));
  for (const auto& [entry_name, type] : entries) {
    removeEntry(::dirfd(dir), here, entry_name.c_str(), type, shown + "/" + entry_name);
  }
  ::closedir(dir);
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
