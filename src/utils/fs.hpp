#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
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
// The system temporary directory: $TMPDIR when set and not empty, else "/tmp".
std::string TempDir();
// Makes a new directory `dir`/`prefix`<random decimal> with mode 0700 and returns its path;
// an empty `dir` means TempDir().
base::Result<std::string> MakeTempDir(const std::string& dir, const std::string& prefix);

// The entries of directory `path` but "." and "..", sorted by name byte by byte.
base::Result<std::vector<DirEntry>> ListDir(const std::string& path);
// The names ListDir gives, each followed by a line feed, in one text: for listing large
// directories without a string per entry.
base::Result<std::string> ListDirLines(const std::string& path);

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
// Refuses "/" however it is spelled, and paths ending in "." or "..".
base::Result<void> RemoveAll(const std::string& path);
// RemoveAll, asking `mounts` which mount each directory belongs to.
base::Result<void> RemoveAll(const std::string& path, MountIdSource& mounts);

}  // namespace vexmar::utils
