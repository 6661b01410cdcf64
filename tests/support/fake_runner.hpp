#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "utils/process.hpp"

namespace vexmar::testing {

// A Runner that records every command and answers with scripted results, in order.
class FakeRunner final : public utils::Runner {
 public:
  // Queues the answer to the next call; `effect`, if set, runs first (e.g. to play a tool's
  // side effect on the file system).
  void Push(utils::RunOutput result, std::function<void(const utils::Command&)> effect = {});
  // Shorthands for common answers.
  void PushExit(int code, std::string output = "");
  void PushSignal(int signal_number, std::string output = "");
  void PushNotFound(const std::string& program);

  utils::RunOutput Run(const utils::Command& command) override;

  // Every command run so far.
  const std::vector<utils::Command>& calls() const { return calls_; }
  // The argv of every command run so far.
  std::vector<std::vector<std::string>> argvs() const;
  // Answers queued but not used.
  std::size_t pending() const { return script_.size(); }

 private:
  struct Step {
    utils::RunOutput result;
    std::function<void(const utils::Command&)> effect;
  };
  std::deque<Step> script_;
  std::vector<utils::Command> calls_;
};

}  // namespace vexmar::testing
