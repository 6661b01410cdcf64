#pragma once

#include <string>
#include <vector>

#include "logger/logger.hpp"

namespace vexmar::testing {

// Points the process-wide loggers at memory for one scope and restores them after it, so a
// test can read back what the code under test logged.
class LogCapture {
 public:
  LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture();

  // Every line logged so far as "level: message".
  std::vector<std::string> Lines() const;

 private:
  int fd_;
  logger::Logger logger_;
  logger::SugaredLogger sugared_;
  logger::Logger* old_global_;
  logger::SugaredLogger* old_sugared_;
};

}  // namespace vexmar::testing
