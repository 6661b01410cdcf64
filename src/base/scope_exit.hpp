#pragma once

#include <utility>

namespace vexmar::base {

// Runs a callable when the scope ends, unless released first.
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F fn) : fn_(std::move(fn)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() {
    if (armed_) fn_();
  }
  // Cancels the pending call.
  void Release() { armed_ = false; }

 private:
  F fn_;
  bool armed_ = true;
};

}  // namespace vexmar::base
