#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexmar::testing {

// Sets or unsets environment variables for one scope and restores the old values after it.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

  // Sets `name` to `value` until the scope ends.
  ScopedEnv& Set(const std::string& name, const std::string& value);
  // Unsets `name` until the scope ends.
  ScopedEnv& Unset(const std::string& name);

 private:
  void remember(const std::string& name);

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vexmar::testing
