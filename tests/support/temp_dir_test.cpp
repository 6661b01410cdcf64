#include "support/temp_dir_test.hpp"

#include <unistd.h>

#include <climits>
#include <fstream>

#include "utils/fs.hpp"

namespace vexmar::testing {

void TempDirTest::SetUp() {
  auto made = utils::MakeTempDir("", "vexmar_test_");
  ASSERT_TRUE(made) << made.error().message();
  dir_ = *made;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) != nullptr) old_cwd_ = cwd;
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
}

void TempDirTest::TearDown() {
  if (!old_cwd_.empty()) {
    EXPECT_EQ(::chdir(old_cwd_.c_str()), 0);
  }
  if (dir_.empty()) return;
  auto removed = utils::RemoveAll(dir_);
  EXPECT_TRUE(removed) << removed.error().message();
}

std::string TempDirTest::WriteFile(const std::string& name, std::string_view text) const {
  std::string path = Path(name);
  std::string parent = path.substr(0, path.rfind('/'));
  EXPECT_TRUE(utils::MkdirAll(parent, 0755));
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  EXPECT_TRUE(out.good()) << path;
  return path;
}

}  // namespace vexmar::testing
