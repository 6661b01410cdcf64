#include "support/fake_runner.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace vexmar::testing {

void FakeRunner::Push(utils::RunOutput result, std::function<void(const utils::Command&)> effect) {
  script_.push_back(Step{std::move(result), std::move(effect)});
}

void FakeRunner::PushExit(int code, std::string output) {
  Push(utils::RunOutput::Finished(std::move(output), utils::ExitStatus::Exited(code)));
}

void FakeRunner::PushSignal(int signal_number, std::string output) {
  Push(utils::RunOutput::Finished(std::move(output), utils::ExitStatus::Signaled(signal_number)));
}

void FakeRunner::PushNotFound(const std::string& program) {
  Push(utils::RunOutput::NotStarted(utils::StartError(program, ENOENT)));
}

utils::RunOutput FakeRunner::Run(const utils::Command& command) {
  calls_.push_back(command);
  if (script_.empty()) {
    ADD_FAILURE() << "unexpected command: " << (command.argv.empty() ? "" : command.argv[0]);
    return utils::RunOutput::Finished("", utils::ExitStatus::Exited(127));
  }
  Step step = std::move(script_.front());
  script_.pop_front();
  if (step.effect) step.effect(command);
  return step.result;
}

std::vector<std::vector<std::string>> FakeRunner::argvs() const {
  std::vector<std::vector<std::string>> all;
  for (const utils::Command& command : calls_) all.push_back(command.argv);
  return all;
}

}  // namespace vexmar::testing
