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
  std::uint64_t id = 0;           // 0 marks a free slot
  std::optional<MountView> view;  // none when the mount table does not list the mount
  bool unknown = false;           // the mount table could not be read
};
std::array<Held, kMaxHeldMounts> heldMounts{};

// What the held mounts tell a removal before it looks at the mount table.
enum class Known { Nothing, Views, Unknown };

Known known() {
  Known found = Known::Nothing;
  for (const Held& held : heldMounts) {
    if (held.id != 0 && held.unknown) return Known::Unknown;
    if (held.id != 0 && held.view) found = Known::Views;
  }
  return found;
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
        slot.unknown = !view;
      } catch (const std::bad_alloc&) {
        slot.unknown = true;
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
  switch (known()) {
    case Known::Nothing:
      return false;
    case Known::Unknown:
      return true;
    case Known::Views:
      break;
  }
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
