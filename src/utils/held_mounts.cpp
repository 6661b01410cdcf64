#include "utils/held_mounts.hpp"

#include <array>
#include <new>
#include <optional>

#include "utils/fs.hpp"
#include "utils/mount_table.hpp"

namespace vexmar::utils {
namespace {

// A run holds one mount at a time; a few slots spare.
constexpr std::size_t kMaxHeldMounts = 8;

struct Held {
  std::uint64_t id = 0;  // 0 marks a free slot
  std::optional<MountView> view;  // none when the mount table could not tell
};
std::array<Held, kMaxHeldMounts> heldMounts{};

bool anyView() {
  for (const Held& held : heldMounts) {
    if (held.id != 0 && held.view) return true;
  }
  return false;
}

}  // namespace

bool RecordHeldMount(std::uint64_t mount_id) {
  if (mount_id == 0 || IsHeldMount(mount_id)) return mount_id != 0;
  for (Held& slot : heldMounts) {
    if (slot.id == 0) {
      slot.id = mount_id;
      try {
        auto view = FindMountView(mount_id);
        slot.view = view ? *view : std::nullopt;
      } catch (const std::bad_alloc&) {
        slot.view.reset();  // the id alone still guards our own mount
      }
      return true;
    }
  }
  return false;
}

void ForgetHeldMount(std::uint64_t mount_id) {
  for (Held& slot : heldMounts) {
    if (slot.id == mount_id) slot = Held{};
  }
}

bool IsHeldMount(std::uint64_t mount_id) {
  if (mount_id == 0) return false;
  for (const Held& slot : heldMounts) {
    if (slot.id == mount_id) return true;
  }
  return false;
}

bool ReachesHeldFiles(std::uint64_t mount_id, int dirfd, Removal removal) {
  if (IsHeldMount(mount_id)) return true;
  // Only while we hold a mount is the table read; when it cannot tell, the answer is the safe
  // one.
  if (!anyView()) return false;
  try {
    auto view = FindMountView(mount_id);
    if (!view) return true;
    if (!*view) return false;
    std::optional<std::string> path = PathOfFd(dirfd);
    std::optional<std::string> in_file_system = path ? FileSystemPath(**view, *path) : std::nullopt;
    if (!in_file_system) return true;
    for (const Held& slot : heldMounts) {
      if (slot.id == 0 || !slot.view || slot.view->device != (*view)->device) continue;
      const std::string& held_root = slot.view->root;
      if (removal == Removal::Tree ? Overlaps(*in_file_system, held_root)
                                   : AtOrBelow(*in_file_system, held_root)) {
        return true;
      }
    }
    return false;
  } catch (const std::bad_alloc&) {
    return true;
  }
}

}  // namespace vexmar::utils
