#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace vexmar::utils {

// Default mode of directories we create, before the umask.
inline constexpr mode_t kDirMode = 0755;
// No size bound for ReadFile.
inline constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

// The kind of a directory entry or path, never looking through a symbolic link.
enum class FileType { Regular, Directory, Symlink, Other };

// What a stat call tells about a path.
struct FileInfo {
  FileType type = FileType::Other;
  mode_t mode = 0;  // permission bits and file type
  std::uint64_t size = 0;
  dev_t dev = 0;
  ino_t ino = 0;
};

// One directory entry: its name and its own type (a link to a directory is a Symlink).
struct DirEntry {
  std::string name;
  FileType type = FileType::Other;
};

// Reads the file at `path` to its end, whatever its type, and never waits: a FIFO without a
// writer reads as empty, a FIFO whose writer has nothing more to give or a terminal fails with
// "read PATH: resource temporarily unavailable" (only text whose end was seen is returned), and
// anything past `max_bytes`, an endless device too, fails with "read PATH: file too large".
base::Result<std::string> ReadFile(const std::string& path, std::size_t max_bytes = kNoSizeLimit);
// The status of `path`, following symbolic links: "stat PATH: no such file or directory".
base::Result<FileInfo> Stat(const std::string& path);
// The status of `path` itself, not following a final symbolic link.
base::Result<FileInfo> Lstat(const std::string& path);
// True when `error` says that a path does not exist (ENOENT).
bool IsNotExist(const base::Error& error);

// Creates `path` and every missing parent with `mode`; an existing directory is success.
// Errors name the component that failed: "mkdir /a/b: permission denied".
base::Result<void> MkdirAll(const std::string& path, mode_t mode = kDirMode);
// `path` without the slashes that end it; "/" and "//" stay "/". A final slash makes the kernel
// follow a symbolic link that O_NOFOLLOW and lstat would otherwise see as itself.
std::string_view WithoutTrailingSlashes(std::string_view path);
// The path the kernel gives for the open file `fd` now (through /proc/self/fd): it follows
// renames. Nothing when /proc cannot tell or the path does not fit PATH_MAX.
std::optional<std::string> PathOfFd(int fd);
// The system temporary directory: $TMPDIR when set and not empty, else "/tmp".
std::string TempDir();
// Makes a new directory `dir`/`prefix`<random decimal> with mode 0700 and returns its path;
// an empty `dir` means TempDir().
base::Result<std::string> MakeTempDir(const std::string& dir, const std::string& prefix);

// Calls `visit` with the name and own type of every entry of directory `path` but "." and "..",
// in directory order, and stops at the first error it returns, passing that error on. An entry
// that vanishes meanwhile is skipped. Fails with "open PATH: ..." or "readdirent PATH: ...".
base::Result<void> ForEachEntry(
    const std::string& path,
    const std::function<base::Result<void>(std::string_view name, FileType type)>& visit);
// The entries of directory `path` but "." and "..", sorted by name byte by byte.
base::Result<std::vector<DirEntry>> ListDir(const std::string& path);

// The names of one directory, each stored once in blocks of fixed size: a listing of hundreds of
// thousands of long names without a string per name or a buffer that grows by doubling.
class DirNames {
 public:
  // How many names there are.
  std::size_t size() const { return refs_.size(); }
  // The bytes of all names together, line feeds not counted.
  std::size_t bytes() const { return bytes_; }
  // Calls `visit(std::string_view name)` for every name, sorted byte by byte: upper case before
  // lower case, and a name before every longer name that begins with it.
  template <typename Visit>
  void ForEachName(Visit&& visit) const;

 private:
  friend base::Result<DirNames> ListDirNames(const std::string& path);
  // Where one name lies: its block, its offset there, its length.
  struct NameRef {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t size;
  };
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  // Stores `name` (at most kBlockSize bytes); throws std::bad_alloc when memory runs out.
  void add(std::string_view name);
  // Puts the names in byte order.
  void sort();
  std::string_view nameAt(NameRef ref) const {
    return std::string_view(blocks_[ref.block].get() + ref.offset, ref.size);
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_used_ = kBlockSize;  // bytes taken in the last block
  std::size_t bytes_ = 0;
  std::vector<NameRef> refs_;
};

// The names of the entries of directory `path` but "." and "..", of every kind, sorted byte by
// byte. Fails with "open PATH: ..." or "readdirent PATH: ..." (also when memory runs out).
base::Result<DirNames> ListDirNames(const std::string& path);

// Tells which mount an open file belongs to; replaced in tests to play mounts.
class MountIdSource {
 public:
  virtual ~MountIdSource() = default;
  // The mount id of the open file `fd`.
  virtual base::Result<std::uint64_t> MountIdOf(int fd) = 0;
};

// The kernel's answer: statx STATX_MNT_ID, else the mnt_id line of /proc/self/fdinfo.
MountIdSource& SystemMountIds();

// Removes `path` and everything below it. Never follows a symbolic link (the link itself is
// removed) and never enters a directory on which a file system is mounted, bind mounts of the
// same file system included: such a directory stays with everything below it and the removal
// fails naming it ("unlinkat PATH: device or resource busy"). A missing path is success.
// Refuses "/" however it is spelled, paths ending in "." or "..", every entry of the root
// directory ("remove PATH: refusing to remove a top-level directory", EPERM), and a start on or
// just below a mount this process holds ("remove PATH: inside a mounted export", EBUSY). Any
// depth takes the same few descriptors; a directory found moved while climbing back through ".."
// stops the removal ("remove PATH: directory moved during removal").
base::Result<void> RemoveAll(const std::string& path);
// RemoveAll, asking `mounts` which mount each directory belongs to.
base::Result<void> RemoveAll(const std::string& path, MountIdSource& mounts);

// --- Inline implementations ---

template <typename Visit>
void DirNames::ForEachName(Visit&& visit) const {
  for (NameRef ref : refs_) visit(nameAt(ref));
}

}  // namespace vexmar::utils
