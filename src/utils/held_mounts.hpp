#pragma once

#include <cstdint>

namespace vexmar::utils {

// The mounts this process made and has not undone yet, by mount id, with what each shows of its
// file system. The mount guard records and forgets them; removal asks, so that it never deletes
// through one of our live mounts, nor through another mount of the same directories.

// Records `mount_id` as ours until ForgetHeldMount; false when the table is full.
bool RecordHeldMount(std::uint64_t mount_id);
// Forgets `mount_id` after a successful unmount.
void ForgetHeldMount(std::uint64_t mount_id);
// True while `mount_id` is one of our mounts.
bool IsHeldMount(std::uint64_t mount_id);
// How much of a directory a removal takes: one of its entries, or the directory and all below.
enum class Removal { Entry, Tree };

// True when removing in the directory open as `dirfd`, on mount `mount_id`, could reach files of
// one of our mounts: it lies on one of them, or on another mount of the same file system (a bind
// mount, a second or a wider mount of the export) within a directory ours shows, or, for a whole
// tree, above one. When the mount table could not be read as one of ours was recorded, every
// removal counts as one that could.
bool ReachesHeldFiles(std::uint64_t mount_id, int dirfd, Removal removal);

}  // namespace vexmar::utils
