#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vexmar::testing {

// A fresh private directory per test, entered for the test and removed after it.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The directory's absolute path.
  const std::string& dir() const { return dir_; }
  // `name` below the directory.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string PathOf(const std::string& name) const { return Path(name); }
  // Writes `text` to `name` below the directory, making parents; returns the file's path.
  std::string WriteFile(const std::string& name, std::string_view text) const;

 private:
  std::string dir_;
  std::string old_cwd_;
};

}  // namespace vexmar::testing
