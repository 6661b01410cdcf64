#include "support/log_capture.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace vexmar::testing {
namespace {

logger::Options memoryOptions(int fd) {
  logger::Options options;
  options.output_fd = fd;
  options.error_fd = fd;
  return options;
}

}  // namespace

LogCapture::LogCapture()
    : fd_(::memfd_create("log", MFD_CLOEXEC)),
      logger_(memoryOptions(fd_)),
      sugared_(logger_),
      old_global_(logger::globalLogger),
      old_sugared_(logger::sugaredLogger) {
  logger::globalLogger = &logger_;
  logger::sugaredLogger = &sugared_;
}

LogCapture::~LogCapture() {
  logger::globalLogger = old_global_;
  logger::sugaredLogger = old_sugared_;
  ::close(fd_);
}

std::vector<std::string> LogCapture::Lines() const {
  std::string text;
  char buf[65536];
  off_t offset = 0;
  for (ssize_t n; (n = ::pread(fd_, buf, sizeof buf, offset)) > 0; offset += n) text.append(buf, n);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    nlohmann::json entry = nlohmann::json::parse(text.substr(start, nl - start), nullptr, false);
    if (entry.is_discarded()) {
      ADD_FAILURE() << "not a JSON log line: " << text.substr(start, nl - start);
      continue;
    }
    lines.push_back(entry.value("level", "") + ": " + entry.value("msg", ""));
  }
  EXPECT_EQ(start, text.size()) << "trailing partial log line";
  return lines;
}

}  // namespace vexmar::testing
