// What stands at a name, looked at and opened by the one rule every reader
// and writer of files by name asks.
#include "jx/common/regularfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/blockedwriter.h"

namespace {

/* Each name is looked at and opened: a regular file (also through a link)
   is one and opens; nothing there, a link to nothing and a file taken for a
   folder are missing; a folder, a named pipe and a device (behind a link)
   are refused in words that say what they are, by both, and the pipe's
   open does not wait for a writer. A program waiting to write into the
   pipe is left waiting (a look that opened the pipe would wake it, and its
   write would meet the closed pipe and kill it). */
TEST(RegularFile, TellsWhatStandsAtAName) {
  char pattern[] = "/tmp/jexa_regular_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  std::ofstream(dir + "/file.lua") << "x = 1\n";
  ASSERT_EQ(::symlink("file.lua", (dir + "/link.lua").c_str()), 0);
  ASSERT_EQ(::symlink("nothing.lua", (dir + "/dangling.lua").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir + "/pipe.lua").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir + "/folder.lua").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero.lua").c_str()), 0);
  const std::string isFolder = std::strerror(EISDIR), missing = std::strerror(ENOENT);
  const struct {
    const char* name;
    jx::FileKind kind;
    std::string why;
  } rows[] = {
      {"file.lua", jx::FileKind::Regular, ""},
      {"link.lua", jx::FileKind::Regular, ""},
      {"none.lua", jx::FileKind::Missing, missing},
      {"dangling.lua", jx::FileKind::Missing, missing},
      {"file.lua/inner.lua", jx::FileKind::Missing, std::strerror(ENOTDIR)},
      {"folder.lua", jx::FileKind::NotRegular, isFolder},
      {"pipe.lua", jx::FileKind::NotRegular, "not a regular file but a named pipe"},
      {"zero.lua", jx::FileKind::NotRegular, "not a regular file but a character device"},
  };
  jxtest::BlockedWriter writer(dir + "/pipe.lua", "x = 1\n");
  ASSERT_TRUE(writer.stillWaiting());
  for (const auto& row : rows) {
    const std::string path = dir + "/" + row.name;
    std::string why;
    EXPECT_EQ(jx::fileKindAt(path, &why), row.kind) << row.name;
    EXPECT_EQ(why, row.why) << row.name;
    const jx::RegularFile opened(path);
    EXPECT_EQ(opened.isOpen(), row.kind == jx::FileKind::Regular) << row.name;
    EXPECT_EQ(opened.fileKind(), row.kind) << row.name;
    if (!opened.isOpen()) {
      EXPECT_EQ(opened.why(), row.why) << row.name;
    }
  }
  EXPECT_TRUE(writer.stillWaiting());
  std::string got;
  EXPECT_TRUE(writer.letGo(&got)) << "the writer died";
  EXPECT_EQ(got, "x = 1\n");
  std::error_code error;
  std::filesystem::remove_all(dir, error);
}

}  // namespace
