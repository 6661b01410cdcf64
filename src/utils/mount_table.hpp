#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace vexmar::utils {

// What the mount table says of one mount: which file system it shows, and from where.
struct MountView {
  std::string device;       // "major:minor" of the file system
  std::string root;         // the directory of that file system the mount shows, "/" for all
  std::string mount_point;  // where it shows it
};

// The view of the mount with `mount_id` in this process's mount table (/proc/self/mountinfo);
// nothing when no such mount exists.
base::Result<std::optional<MountView>> FindMountView(std::uint64_t mount_id);

// The view of mount `mount_id` in the text of a mount table.
std::optional<MountView> FindMountViewIn(std::string_view table, std::uint64_t mount_id);

// Where `path`, a directory on the mount `view`, lies within that mount's file system: the
// mount's root joined with the part of `path` below the mount point. Nothing when `path` is not
// below the mount point.
std::optional<std::string> FileSystemPath(const MountView& view, std::string_view path);

// True when directory `path` is `base` or lies below it.
bool AtOrBelow(std::string_view path, std::string_view base);

// True when one of the two directories of one file system lies at or below the other, so that a
// removal starting at either one can reach files of the other.
bool Overlaps(std::string_view a, std::string_view b);

}  // namespace vexmar::utils
