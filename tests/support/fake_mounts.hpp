#pragma once

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "utils/fs.hpp"

namespace vexmar::testing {

// Plays the mount table: a directory marked mounted sits on a mount of its own (id 1000 + its
// inode); everything else is on mount 1. Mark a directory from a FakeRunner effect to play a
// tool that mounts or unmounts.
class FakeMounts final : public utils::MountIdSource {
 public:
  // Marks `dir` as a mount target.
  void Mount(const std::string& dir);
  // Marks `dir` as no mount target any more.
  void Unmount(const std::string& dir);

  base::Result<std::uint64_t> MountIdOf(int fd) override;

 private:
  std::set<std::pair<dev_t, ino_t>> mounted_;
};

}  // namespace vexmar::testing
