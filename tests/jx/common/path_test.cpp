// Whether two paths name one file.
#include "jx/common/path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

/* One file however it is reached: by another spelling, a symbolic link or a
   second hard link (whose canonical path is its own); two files with the
   same bytes are two. Paths to nothing are one when they try one path. */
TEST(SameFile, IsOneDeviceAndInode) {
  char pattern[] = "/tmp/jexa_samefile_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = std::filesystem::canonical(pattern).string();
  std::filesystem::create_directory(dir + "/sub");
  std::ofstream(dir + "/one.lua") << "x = 1\n";
  std::ofstream(dir + "/twin.lua") << "x = 1\n";
  ASSERT_EQ(::link((dir + "/one.lua").c_str(), (dir + "/hard.lua").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/one.lua").c_str(), (dir + "/soft.lua").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/sub").c_str(), (dir + "/via").c_str()), 0);
  const std::string one = dir + "/one.lua";
  const struct {
    std::string a, b;
    bool same;
  } rows[] = {
      {one, one, true},
      {one, dir + "/sub/../one.lua", true},
      {one, dir + "/hard.lua", true},
      {dir + "/hard.lua", dir + "/soft.lua", true},
      {one, dir + "/twin.lua", false},
      {one, dir + "/missing.lua", false},
      {dir + "/missing.lua", dir + "/./missing.lua", true},
      {dir + "/via/../missing.lua", dir + "/missing.lua", true},  // the link's target's folder is dir
      {dir + "/missing.lua", dir + "/other.lua", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(jx::sameFile(row.a, row.b), row.same) << row.a << " / " << row.b;
    EXPECT_EQ(jx::sameFile(row.b, row.a), row.same) << row.b << " / " << row.a;
  }
  std::error_code error;
  std::filesystem::remove_all(dir, error);
}

}  // namespace
