#include "utils/held_mounts.hpp"

#include <array>

namespace vexmar::utils {
namespace {

// A run holds one mount at a time; a few slots spare keep this free of allocation.
constexpr std::size_t kMaxHeldMounts = 8;
std::array<std::uint64_t, kMaxHeldMounts> heldMounts{};  // 0 marks a free slot

}  // namespace

bool RecordHeldMount(std::uint64_t mount_id) {
  if (mount_id == 0 || IsHeldMount(mount_id)) return mount_id != 0;
  for (std::uint64_t& slot : heldMounts) {
    if (slot == 0) {
      slot = mount_id;
      return true;
    }
  }
  return false;
}

void ForgetHeldMount(std::uint64_t mount_id) {
  for (std::uint64_t& slot : heldMounts) {
    if (slot == mount_id) slot = 0;
  }
}

bool IsHeldMount(std::uint64_t mount_id) {
  if (mount_id == 0) return false;
  for (std::uint64_t slot : heldMounts) {
    if (slot == mount_id) return true;
  }
  return false;
}

}  // namespace vexmar::utils
