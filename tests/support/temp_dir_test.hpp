#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vexmar::testing {

// A fixture that gives each test a fresh directory, removed (without following links or
// crossing mounts) when the test ends.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's directory.
  const std::filesystem::path& dir() const { return dir_; }
  // `name` inside the test's directory.
  std::string PathOf(std::string_view name) const;
  // Writes `content` to `name` inside the directory and returns the file's path.
  std::string WriteFile(std::string_view name, std::string_view content) const;

 private:
  std::filesystem::path dir_;
};

}  // namespace vexmar::testing
