// Writing a file's whole content in place: the file stays the one it was,
// and a write that fails leaves its old content.
#include "jx/common/rewrite.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "support/fileconditions.h"

namespace {

using jxtest::bytesOf;
using jxtest::Identity;
using jxtest::identity;
using jxtest::writeBytes;

using RewriteTest = jxtest::OwnFolderTest;

class KeptFileTest : public RewriteTest, public ::testing::WithParamInterface<jxtest::KeptFileCondition> {};

/* Written in place, the file keeps its inode, links, owner, group and mode,
   and a second link shows the new bytes. A write that stops half way at a
   size limit puts the old bytes back, and a shorter content cuts the file
   to its size. */
TEST_P(KeptFileTest, ARewriteKeepsTheFileAndAFailedOneItsContent) {
  const jxtest::KeptFileCondition& c = GetParam();
  if (c.rootOnly && !jxtest::runsAsRoot()) GTEST_SKIP() << c.name << ": only root can set it up";
  const std::string folder = mDir + "/scripts";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string file = folder + "/kept.lua";
  writeBytes(file, "old text\n");
  std::unique_ptr<jxtest::FileSystemUser> writer;
  c.setUp(folder, file, &writer);
  if (HasFatalFailure()) return;
  const Identity before = identity(file);

  std::string reason;
  EXPECT_TRUE(jx::rewriteFile(file, "new, longer text\n", &reason)) << reason;
  EXPECT_EQ(bytesOf(file), "new, longer text\n");
  EXPECT_EQ(identity(file), before);
  if (before.links > 1) {
    EXPECT_EQ(bytesOf(folder + "/link.lua"), "new, longer text\n");
  }

  const std::string large(4096, 'x');
  {
    jxtest::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.set());
    EXPECT_FALSE(jx::rewriteFile(file, large, &reason));
  }
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_EQ(bytesOf(file), "new, longer text\n");
  EXPECT_EQ(identity(file), before);

  EXPECT_TRUE(jx::rewriteFile(file, "short\n", &reason)) << reason;
  EXPECT_EQ(bytesOf(file), "short\n");
  EXPECT_EQ(identity(file), before);
}

INSTANTIATE_TEST_SUITE_P(Conditions, KeptFileTest, ::testing::ValuesIn(jxtest::kKeptFileConditions),
                         jxtest::conditionName);

/* A missing file is made; one whose write fails is not left behind half
   written. */
TEST_F(RewriteTest, AMissingFileIsMadeAndAFailedOneRemoved) {
  const std::string file = mDir + "/new.lua";
  std::string reason;
  {
    jxtest::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.set());
    EXPECT_FALSE(jx::rewriteFile(file, std::string(4096, 'x'), &reason));
  }
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_NE(::access(file.c_str(), F_OK), 0);
  EXPECT_TRUE(jx::rewriteFile(file, "made\n", &reason)) << reason;
  EXPECT_EQ(bytesOf(file), "made\n");
  struct stat s;
  ASSERT_EQ(::stat(file.c_str(), &s), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(s.st_mode & 0777, 0666 & ~mask);
}

/* What has no old content to keep is refused and left as it was, at once: a
   pipe (reading it would wait for a writer), a folder, and a file this user
   may write but not read. */
TEST_F(RewriteTest, WhatCannotBeKeptIsRefused) {
  const std::string pipe = mDir + "/pipe.lua", folder = mDir + "/folder.lua", writeOnly = mDir + "/writeonly.lua";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  writeBytes(writeOnly, "kept\n");
  // Root reads whatever its bits say: the file is written by nobody, who may
  // only write it.
  ASSERT_EQ(::chmod(writeOnly.c_str(), jxtest::runsAsRoot() ? 0602 : 0200), 0);
  const struct {
    const std::string& path;
    bool byNobody;
    std::string reason;
  } rows[] = {
      {pipe, false, "not a regular file but a named pipe"},
      {folder, false, std::strerror(EISDIR)},
      {writeOnly, jxtest::runsAsRoot(), std::strerror(EACCES)},
  };
  for (const auto& row : rows) {
    std::unique_ptr<jxtest::FileSystemUser> writer;
    if (row.byNobody) writer.reset(new jxtest::FileSystemUser(jxtest::nobodyUser(), jxtest::nobodyGroup()));
    if (row.byNobody || row.path == writeOnly) {
      // Writable, not readable, by whoever writes it.
      const int w = ::open(row.path.c_str(), O_WRONLY), r = ::open(row.path.c_str(), O_RDONLY);
      EXPECT_GE(w, 0);
      EXPECT_LT(r, 0);
      if (w >= 0) ::close(w);
      if (r >= 0) ::close(r);
    }
    std::string reason;
    EXPECT_FALSE(jx::rewriteFile(row.path, "new\n", &reason)) << row.path;
    EXPECT_EQ(reason, row.reason) << row.path;
  }
  ASSERT_EQ(::chmod(writeOnly.c_str(), 0644), 0);
  EXPECT_EQ(bytesOf(writeOnly), "kept\n");
}

}  // namespace
