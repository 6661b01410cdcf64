#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace vexmar::utils {

// What the mount table says of one mount: which file system it shows, and from where.
struct MountView {
  std::string device;  // "major:minor" of the file system
  std::string root;    // the directory of that file system the mount shows, "/" for all of it
};

// The view of the mount with `mount_id` in this process's mount table (/proc/self/mountinfo);
// nothing when no such mount exists.
base::Result<std::optional<MountView>> FindMountView(std::uint64_t mount_id);

// The view of mount `mount_id` in the text of a mount table.
std::optional<MountView> FindMountViewIn(std::string_view table, std::uint64_t mount_id);

// True when `view` shows the directory `held` shows, or one below it, of the same file system.
bool ShowsWithin(const MountView& view, const MountView& held);

}  // namespace vexmar::utils
