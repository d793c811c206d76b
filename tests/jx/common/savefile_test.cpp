// Saving a file whole: a new file beside the old one, renamed over it, so a
// kill at any moment leaves one of the two; in place where a new file would
// change what other programs see.
#include "jx/common/savefile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/fileconditions.h"

namespace {

using jxtest::bytesOf;
using jxtest::Identity;
using jxtest::identity;
using jxtest::writeBytes;

// The names in a folder.
std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
    ::closedir(d);
  }
  return names;
}

// With a folder for scripts in it.
class SaveFileTest : public jxtest::OwnFolderTest {
 protected:
  void SetUp() override {
    jxtest::OwnFolderTest::SetUp();
    mFolder = mDir + "/scripts";
    ASSERT_EQ(::mkdir(mFolder.c_str(), 0755), 0);
  }
  std::string mFolder;
};

class SaveConditionTest : public SaveFileTest, public ::testing::WithParamInterface<jxtest::KeptFileCondition> {};

/* A save in the row's condition: the file holds the new bytes and keeps its
   owner, group, mode and attributes; it is a new file (a new inode), but
   where the row says a new one would change what others see, where it is
   the same file and a second link shows the new bytes. Nothing is left
   beside it. A save that stops at a size limit leaves the file as the first
   save left it, and nothing beside it either. */
TEST_P(SaveConditionTest, ASaveKeepsWhatOthersSeeAndAFailedOneTheFile) {
  const jxtest::KeptFileCondition& c = GetParam();
  if (c.rootOnly && !jxtest::runsAsRoot()) GTEST_SKIP() << c.name << ": only root can set it up";
  const std::string file = mFolder + "/kept.lua";
  writeBytes(file, "old text\n");
  std::unique_ptr<jxtest::FileSystemUser> writer;
  c.setUp(mFolder, file, &writer);
  if (HasFatalFailure()) return;
  const Identity before = identity(file);
  const std::set<std::string> names = entries(mFolder);

  std::string reason;
  EXPECT_TRUE(jx::saveFile(file, "new, longer text\n", &reason)) << reason;
  EXPECT_EQ(bytesOf(file), "new, longer text\n");
  const Identity saved = identity(file);
  EXPECT_EQ(jxtest::withoutInode(saved), jxtest::withoutInode(before));
  EXPECT_EQ(saved.inode == before.inode, c.writtenInPlace) << jxtest::describe(saved);
  if (before.links > 1) {
    EXPECT_EQ(bytesOf(mFolder + "/link.lua"), "new, longer text\n");
  }
  EXPECT_EQ(entries(mFolder), names);

  {
    jxtest::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.set());
    EXPECT_FALSE(jx::saveFile(file, std::string(4096, 'x'), &reason));
  }
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_EQ(bytesOf(file), "new, longer text\n");
  EXPECT_EQ(identity(file), saved);
  EXPECT_EQ(entries(mFolder), names);
}

INSTANTIATE_TEST_SUITE_P(Conditions, SaveConditionTest, ::testing::ValuesIn(jxtest::kKeptFileConditions),
                         jxtest::conditionName);

/* A save through a symbolic link, or a chain of two, replaces the file at
   its end, in that file's folder, with that file's owner and mode; the
   links stay links to it. */
TEST_F(SaveFileTest, ASaveThroughALinkReplacesItsTarget) {
  const std::string other = mDir + "/elsewhere";
  ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
  const std::string target = mFolder + "/target.lua", link = other + "/link.lua", chain = other + "/chain.lua";
  writeBytes(target, "old\n");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink("link.lua", chain.c_str()), 0);
  const Identity before = identity(target);
  int n = 0;
  for (const std::string& via : {link, chain}) {
    const std::string text = "saved through " + via + "\n";
    std::string reason;
    EXPECT_TRUE(jx::saveFile(via, text, &reason)) << via << ": " << reason;
    EXPECT_EQ(bytesOf(target), text) << via;
    EXPECT_EQ(jxtest::withoutInode(identity(target)), jxtest::withoutInode(before)) << via;
    struct stat s;
    ASSERT_EQ(::lstat(link.c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode)) << via;
    ASSERT_EQ(::lstat(chain.c_str(), &s), 0);
    EXPECT_TRUE(S_ISLNK(s.st_mode)) << via;
    EXPECT_EQ(entries(other), (std::set<std::string>{"chain.lua", "link.lua"})) << via;
    EXPECT_EQ(entries(mFolder), std::set<std::string>{"target.lua"}) << via;
    ++n;
  }
  EXPECT_EQ(n, 2);
}

/* A missing file is made with the mode a new file gets, and one whose write
   fails is not left behind, nor anything beside it. A link to nothing, or a
   folder that is not there, is refused by the system's reason. */
TEST_F(SaveFileTest, AMissingFileIsMadeWholeOrNotAtAll) {
  const std::string file = mFolder + "/new.lua";
  std::string reason;
  {
    jxtest::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.set());
    EXPECT_FALSE(jx::saveFile(file, std::string(4096, 'x'), &reason));
  }
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_TRUE(entries(mFolder).empty());
  EXPECT_TRUE(jx::saveFile(file, "made\n", &reason)) << reason;
  EXPECT_EQ(bytesOf(file), "made\n");
  EXPECT_EQ(entries(mFolder), std::set<std::string>{"new.lua"});
  struct stat s;
  ASSERT_EQ(::stat(file.c_str(), &s), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(s.st_mode & 0777, 0666 & ~mask);

  const std::string dangling = mFolder + "/dangling.lua";
  ASSERT_EQ(::symlink("nothing.lua", dangling.c_str()), 0);
  for (const std::string& path : {dangling, mDir + "/missing/new.lua"}) {
    EXPECT_FALSE(jx::saveFile(path, "text\n", &reason)) << path;
    EXPECT_EQ(reason, std::strerror(ENOENT)) << path;
  }
  EXPECT_EQ(entries(mFolder), (std::set<std::string>{"dangling.lua", "new.lua"}));
}

/* Whether a folder takes a new file is what a save of a missing file there
   meets: where it says yes, the save makes the file; where no (the folder
   gone, a file in its place, one that refuses this user), the save fails
   and makes nothing. As root, the user is nobody, whom a folder of root's
   with mode 0755 refuses; otherwise the folder has mode 0555. */
TEST_F(SaveFileTest, AFolderTakesANewFileWhereASaveMakesOne) {
  const std::string plain = mDir + "/plain.lua", refusing = mDir + "/refusing";
  writeBytes(plain, "x\n");
  ASSERT_EQ(::mkdir(refusing.c_str(), jxtest::runsAsRoot() ? 0755 : 0555), 0);
  const struct {
    std::string path;
    bool takes;
  } rows[] = {
      {mFolder + "/new.lua", true},
      {"relative_new.lua", true},  // in the working folder, which stands
      {mDir + "/missing/new.lua", false},
      {plain + "/new.lua", false},
      {refusing + "/new.lua", false},
  };
  const std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(mFolder);
  {
    std::unique_ptr<jxtest::FileSystemUser> nobody;
    if (jxtest::runsAsRoot()) {
      ASSERT_EQ(::chown(mFolder.c_str(), jxtest::nobodyUser(), jxtest::nobodyGroup()), 0);
      nobody.reset(new jxtest::FileSystemUser(jxtest::nobodyUser(), jxtest::nobodyGroup()));
    }
    for (const auto& row : rows) {
      EXPECT_EQ(jx::folderTakesNewFile(row.path), row.takes) << row.path;
      std::string reason;
      EXPECT_EQ(jx::saveFile(row.path, "made\n", &reason), row.takes) << row.path << ": " << reason;
      EXPECT_EQ(bytesOf(row.path), row.takes ? "made\n" : "<unreadable>") << row.path;
    }
  }
  std::filesystem::current_path(previous);
  EXPECT_EQ(entries(refusing), std::set<std::string>{});
  ::chmod(refusing.c_str(), 0755);
}

/* What is no regular file is refused, and stays what it was: a named pipe,
   a folder, a device behind a link. */
TEST_F(SaveFileTest, WhatIsNoRegularFileIsRefused) {
  const std::string pipe = mFolder + "/pipe.lua", folder = mFolder + "/folder.lua", device = mFolder + "/null.lua";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
  const struct {
    const std::string& path;
    std::string reason;
    mode_t kind;
  } rows[] = {
      {pipe, "not a regular file but a named pipe", S_IFIFO},
      {folder, std::strerror(EISDIR), S_IFDIR},
      {device, "not a regular file but a character device", S_IFCHR},
  };
  for (const auto& row : rows) {
    std::string reason;
    EXPECT_FALSE(jx::saveFile(row.path, "new\n", &reason)) << row.path;
    EXPECT_EQ(reason, row.reason) << row.path;
    struct stat s;
    ASSERT_EQ(::stat(row.path.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & S_IFMT, row.kind) << row.path;
  }
  EXPECT_EQ(entries(mFolder), (std::set<std::string>{"folder.lua", "null.lua", "pipe.lua"}));
}

/* A file its user made read-only (0444, 0400, 0500) in a folder he may
   write is refused with the words the write in place gave, and stays as it
   was, though a new file could have replaced it; through a link too. Root
   writes it as before, and it stays read-only. (As root, the user is
   nobody, who owns the file and the folder.) */
TEST_F(SaveFileTest, AReadOnlyFileOfTheUserIsRefused) {
  const std::string file = mFolder + "/mine.lua", link = mFolder + "/link.lua";
  ASSERT_EQ(::symlink("mine.lua", link.c_str()), 0);
  for (const mode_t mode : {0444, 0400, 0500}) {
    for (const bool asRoot : {false, true}) {
      if (asRoot && !jxtest::runsAsRoot()) continue;
      for (const std::string& path : {file, link}) {
        SCOPED_TRACE(std::to_string(mode) + (asRoot ? " as root " : " as the user ") + path);
        ::unlink(file.c_str());
        writeBytes(file, "old text\n");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        std::unique_ptr<jxtest::FileSystemUser> user;
        if (jxtest::runsAsRoot()) {
          ASSERT_EQ(::chown(mFolder.c_str(), jxtest::nobodyUser(), jxtest::nobodyGroup()), 0);
          ASSERT_EQ(::chown(file.c_str(), jxtest::nobodyUser(), jxtest::nobodyGroup()), 0);
          if (!asRoot) user.reset(new jxtest::FileSystemUser(jxtest::nobodyUser(), jxtest::nobodyGroup()));
        }
        if (!asRoot) {
          ASSERT_TRUE(jxtest::takesNewFiles(mFolder));
        }
        const Identity before = identity(file);
        std::string reason;
        const bool saved = jx::saveFile(path, "new text\n", &reason);
        user.reset();
        EXPECT_EQ(saved, asRoot) << reason;
        EXPECT_EQ(bytesOf(file), asRoot ? "new text\n" : "old text\n");
        if (!asRoot) {
          EXPECT_EQ(reason, std::strerror(EACCES));
          EXPECT_EQ(identity(file), before);
        }
        EXPECT_EQ(identity(file).mode, before.mode);
        EXPECT_EQ(entries(mFolder), (std::set<std::string>{"link.lua", "mine.lua"}));
      }
    }
  }
}

/* A save gives its new file the old one's mode, so a save cut short of a
   file its user may write but not read leaves one of that mode: it is
   named and removed as any other of his. */
TEST_F(SaveFileTest, ALeftoverItsUserMayOnlyWriteIsNamedAndRemoved) {
  const std::string file = mFolder + "/kept.lua", left = mFolder + "/.kept.lua.saving-0a1b2c";
  for (const mode_t mode : {0600, 0200}) {
    SCOPED_TRACE(mode);
    writeBytes(file, "old\n");
    writeBytes(left, "cut sh");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    ASSERT_EQ(::chmod(left.c_str(), mode), 0);
    std::unique_ptr<jxtest::FileSystemUser> user;
    if (jxtest::runsAsRoot()) {
      for (const std::string& path : {mFolder, file, left})
        ASSERT_EQ(::chown(path.c_str(), jxtest::nobodyUser(), jxtest::nobodyGroup()), 0);
      user.reset(new jxtest::FileSystemUser(jxtest::nobodyUser(), jxtest::nobodyGroup()));
    }
    const std::vector<jx::SaveLeftover> named = jx::saveLeftoversOf(file);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].path, left);
    EXPECT_EQ(named[0].size, 6);
    EXPECT_TRUE(named[0].ours);
    std::string reason;
    EXPECT_TRUE(jx::saveFile(file, "new\n", &reason)) << reason;
    user.reset();
    EXPECT_EQ(entries(mFolder), std::set<std::string>{"kept.lua"});
    ::unlink(file.c_str());
  }
}

/* What saves of a file cut short left beside it is named by the name a
   save gives its new file, and by that only: the file's name, hidden,
   ".saving-" and six hexadecimal digits, kept short of the longest name a
   folder takes, and a regular file; through a link, beside the link's
   target. A save that succeeds removes those its user owns, through the
   link too, and leaves every other name and another user's leftover (as
   root: one that is nobody's), which may be the only copy of his work. */
TEST_F(SaveFileTest, ASaveRemovesWhatItsUsersSavesCutShortLeftBesideTheFile) {
  const std::string file = mFolder + "/kept.lua", longName = std::string(240, 'k') + ".lua";
  writeBytes(file, "old\n");
  writeBytes(mFolder + "/" + longName, "old\n");
  const struct {
    std::string name;
    bool leftover;
  } rows[] = {
      {".kept.lua.saving-0a1b2c", true},
      {".kept.lua.saving-ffffff", true},
      {"." + longName.substr(0, 200) + ".saving-123abc", false},  // of the long name, by an earlier rule
      {".kept.lua.saving-0A1B2C", false},                          // a save writes no capitals
      {".kept.lua.saving-0a1b2", false},
      {".kept.lua.saving-0a1b2c3", false},
      {".kept.lua.saving-0a1b2g", false},
      {".kept.lua.saving-0a1b2c~", false},
      {"kept.lua.saving-0a1b2c", false},
      {".other.lua.saving-0a1b2c", false},
      {".kept.luax.saving-0a1b2c", false},
      {".kept.lua.saving-", false},
  };
  std::vector<std::string> expected;
  long long n = 0;
  for (const auto& row : rows) {
    const std::string path = mFolder + "/" + row.name;
    writeBytes(path, std::string(static_cast<std::size_t>(++n), 'x'));
    const timespec times[2] = {{1700000000 + n, 0}, {1700000000 + n, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    if (row.leftover) expected.push_back(row.name + " " + std::to_string(n) + " " + std::to_string(1700000000 + n) + " ours");
  }
  // A name a save gives, but no file it writes.
  ASSERT_EQ(::mkdir((mFolder + "/.kept.lua.saving-123456").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("kept.lua", (mFolder + "/.kept.lua.saving-654321").c_str()), 0);
  if (jxtest::runsAsRoot()) {
    const std::string theirs = mFolder + "/.kept.lua.saving-abcdef";
    writeBytes(theirs, "theirs\n");
    const timespec times[2] = {{1700000100, 0}, {1700000100, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, theirs.c_str(), times, 0), 0);
    ASSERT_EQ(::chown(theirs.c_str(), jxtest::nobodyUser(), jxtest::nobodyGroup()), 0);
    expected.push_back(".kept.lua.saving-abcdef 7 1700000100 theirs");
  }
  std::sort(expected.begin(), expected.end());
  const std::string other = mDir + "/elsewhere", link = other + "/link.lua";
  ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  const auto named = [&](const std::string& path) {
    std::vector<std::string> out;
    for (const jx::SaveLeftover& l : jx::saveLeftoversOf(path)) {
      EXPECT_EQ(l.path.substr(0, mFolder.size() + 1), mFolder + "/") << l.path;
      out.push_back(l.path.substr(mFolder.size() + 1) + " " + std::to_string(l.size) + " " +
                    std::to_string(l.modified) + (l.ours ? " ours" : " theirs"));
    }
    return out;
  };
  EXPECT_EQ(named(file), expected);
  EXPECT_EQ(named(link), expected);
  // An earlier rule kept the first 200 bytes of every name, so whose that
  // is cannot be told: no file claims it.
  EXPECT_EQ(named(mFolder + "/" + longName), std::vector<std::string>{});

  std::set<std::string> stays = entries(mFolder);
  for (const auto& row : rows)
    if (row.leftover) stays.erase(row.name);
  std::string reason;
  ASSERT_TRUE(jx::saveFile(link, "new\n", &reason)) << reason;
  EXPECT_EQ(bytesOf(file), "new\n");
  EXPECT_EQ(entries(mFolder), stays);
  EXPECT_EQ(named(file).size(), jxtest::runsAsRoot() ? 1u : 0u);
  EXPECT_EQ(entries(other), std::set<std::string>{"link.lua"});
}

// Lines that tell where in the file they stand.
std::string numberedLines(const char* word, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + 32);
  char line[32];
  for (unsigned n = 0; out.size() < bytes; ++n)
    out.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "%s %09u\n", word, n)));
  out.resize(bytes);
  return out;
}

// The largest file in the folder: how far a save has written, whether into
// a new file or over the old one.
long long largestIn(const std::string& folder) {
  long long largest = -1;
  for (const std::string& name : entries(folder)) {
    struct stat s;
    if (::stat((folder + "/" + name).c_str(), &s) == 0) largest = std::max(largest, static_cast<long long>(s.st_size));
  }
  return largest;
}

// What a file carries besides its bytes, owner, group and mode.
struct Carried {
  const char* name;
  void (*give)(const std::string& file);
};
void PrintTo(const Carried& c, std::ostream* os) { *os << c.name; }
void nothingMore(const std::string&) {}
const Carried kCarried[] = {
    {"nothing more", nothingMore},
    {"an attribute of the user", jxtest::markDownloaded},
    {"an access list", jxtest::giveAccessList},
};

class SaveKillTest : public SaveFileTest, public ::testing::WithParamInterface<Carried> {};

/* While it lives, this thread and the processes it forks run on the CPU
   it is on. A save and the test watching it then take turns on one CPU,
   and the watcher, asleep between looks, is run first when it wakes: the
   save cannot write far past the point the watcher waits for, however
   busy the other CPUs are. */
class OneCpu {
 public:
  OneCpu() {
    mSaved = ::sched_getaffinity(0, sizeof mOld, &mOld) == 0;
    const int cpu = ::sched_getcpu();
    if (!mSaved || cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ::sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCpu() {
    if (mSaved) ::sched_setaffinity(0, sizeof mOld, &mOld);
  }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;

 private:
  cpu_set_t mOld;
  bool mSaved = false;
};

/* A save of a large file killed at random moments (at once, at random
   points of its write, once its bytes are all written, and once the new
   file has the old one's name) leaves the old file or the new one, whole,
   with the old one's owner, group, mode and extended attributes, whatever
   the file carries. The moment is found by watching the save's progress
   on disk, so it is the same on a busy machine; the new bytes are longer,
   and the points lie beyond the old file's end, where a write over the old
   bytes leaves a mix of the two. A kill must land in the middle of the new
   file's write, which a half-written new file beside the old one shows:
   seven random points are tried, and more until one does. The page cache
   grows a file by whole folios, as large as a huge page, so a point in the
   last one is seen only once the write is done (the run after the random
   ones): the points lie short of it. What a kill leaves beside the file is
   what saveLeftoversOf names. */
TEST_P(SaveKillTest, AKillAtAnyMomentLeavesTheOldFileOrTheNewWhole) {
  const std::string file = mFolder + "/large.lua";
  const std::string oldBytes = numberedLines("old", 24u << 20), newBytes = numberedLines("new", 32u << 20);
  const uid_t user = jxtest::runsAsRoot() ? jxtest::nobodyUser() : ::getuid();
  const gid_t group = jxtest::runsAsRoot() ? jxtest::nobodyGroup() : ::getgid();
  const mode_t mode = jxtest::runsAsRoot() ? 0640 : 0604;
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  long long folio = 2 << 20;
  if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
    if (std::fscanf(f, "%lld", &folio) != 1 || folio <= 0) folio = 2 << 20;
    std::fclose(f);
  }
  const long long lastPoint = static_cast<long long>(newBytes.size()) - folio;
  if (lastPoint <= static_cast<long long>(oldBytes.size()))
    GTEST_SKIP() << "a folio of " << folio << " bytes leaves no point of the write to be seen beyond the old file";
  std::uniform_int_distribution<long long> beyondTheOld(static_cast<long long>(oldBytes.size()) + 1, lastPoint);
  const OneCpu oneCpu;
  int cutShort = 0, olds = 0, news = 0, runs = 0;
  // One save, killed once `point` bytes are written (0: at once; -1: once
  // the new file has the name); true if it left a new file cut short.
  const auto killedAt = [&](long long point) {
    SCOPED_TRACE("run " + std::to_string(runs++) + ", killed at " + std::to_string(point));
    ::unlink(file.c_str());
    writeBytes(file, oldBytes);
    EXPECT_EQ(::chown(file.c_str(), user, group), 0);
    EXPECT_EQ(::chmod(file.c_str(), mode), 0);
    GetParam().give(file);
    if (::testing::Test::HasFatalFailure()) return false;
    const Identity before = jxtest::withoutInode(identity(file));
    const ino_t inode = identity(file).inode;

    const pid_t saver = ::fork();
    if (saver < 0) {
      ADD_FAILURE() << "fork: " << std::strerror(errno);
      return false;
    }
    if (saver == 0) {
      std::string reason;
      ::_exit(jx::saveFile(file, newBytes, &reason) ? 0 : 1);
    }
    int status = 0;
    bool ended = false;
    const struct timespec look = {0, 20000};
    while (point != 0 && !ended) {
      ended = ::waitpid(saver, &status, WNOHANG) == saver;
      if (!ended && (point > 0 ? largestIn(mFolder) >= point : identity(file).inode != inode)) break;
      ::nanosleep(&look, nullptr);
    }
    if (!ended) {
      ::kill(saver, SIGKILL);
      EXPECT_EQ(::waitpid(saver, &status, 0), saver);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // What a kill leaves beside the file: a new file, whole or cut short.
    bool shortFile = false;
    std::set<std::string> named, left;
    for (const jx::SaveLeftover& l : jx::saveLeftoversOf(file)) named.insert(l.path);
    for (const std::string& name : entries(mFolder)) {
      if (name == "large.lua") continue;
      left.insert(mFolder + "/" + name);
      struct stat s;
      if (::stat((mFolder + "/" + name).c_str(), &s) == 0 && s.st_size < static_cast<off_t>(newBytes.size()))
        shortFile = true;
      ::unlink((mFolder + "/" + name).c_str());
    }
    EXPECT_EQ(named, left);
    const std::string now = bytesOf(file);
    const bool isOld = now == oldBytes, isNew = now == newBytes;
    olds += isOld;
    news += isNew;
    EXPECT_TRUE(isOld || isNew) << "the file holds " << now.size() << " bytes, beginning \""
                                << now.substr(0, 13) << "\"";
    EXPECT_EQ(jxtest::withoutInode(identity(file)), before);
    cutShort += shortFile;
    return shortFile;
  };
  killedAt(0);
  for (int tried = 0; tried < 40 && !HasFailure() && (tried < 7 || cutShort == 0); ++tried)
    killedAt(beyondTheOld(random));
  killedAt(static_cast<long long>(newBytes.size()));
  killedAt(-1);
  std::printf("%d kills of a file with %s: %d left the old file, %d the new, %d during the new file's write\n",
              runs, GetParam().name, olds, news, cutShort);
  EXPECT_GT(cutShort, 0);
}

INSTANTIATE_TEST_SUITE_P(Carried, SaveKillTest, ::testing::ValuesIn(kCarried), jxtest::rowName<Carried>);

/* A save of path by another process, stopped once its new file stands
   beside the file and holds bytes, so that it holds it as a save in
   progress does; killed, it leaves the new file as a kill leaves it. The
   file it saves is large, so that it is caught before its new file takes
   the file's name; where the save was done first, it is tried again. */
class OtherSave {
 public:
  OtherSave(const std::string& path, const std::string& bytes) {
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::set<std::string> before = entries(folder);
    for (int attempt = 0; attempt < 20 && mNewFile.empty(); ++attempt) {
      mPid = ::fork();
      if (mPid == 0) {
        std::string reason;
        ::_exit(jx::saveFile(path, bytes, &reason) ? 0 : 1);
      }
      int status = 0;
      for (;;) {
        std::string made;
        struct stat st;
        for (const std::string& name : entries(folder))
          if (!before.count(name) && ::stat((folder + "/" + name).c_str(), &st) == 0 && st.st_size > 0)
            made = folder + "/" + name;
        if (!made.empty()) {
          ::kill(mPid, SIGSTOP);
          if (::waitpid(mPid, &status, WUNTRACED) != mPid || !WIFSTOPPED(status)) break;  // it ended
          if (::access(made.c_str(), F_OK) == 0) {
            mNewFile = made;
            break;
          }
          // Renamed before it stopped: done but for its end.
          ::kill(mPid, SIGCONT);
          ::waitpid(mPid, &status, 0);
          break;
        }
        if (::waitpid(mPid, &status, WNOHANG) == mPid) break;
        ::sched_yield();
      }
    }
  }
  ~OtherSave() {
    if (!mNewFile.empty() && !mEnded) kill();
  }
  // Its new file, as it stands while the save is stopped; empty when the
  // save could not be caught.
  const std::string& newFile() const { return mNewFile; }
  // Lets it go on; whether it then saved the file.
  bool finish() {
    ::kill(mPid, SIGCONT);
    int status = 0;
    mEnded = true;
    return ::waitpid(mPid, &status, 0) == mPid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  void kill() {
    ::kill(mPid, SIGKILL);
    int status = 0;
    ::waitpid(mPid, &status, 0);
    mEnded = true;
  }

 private:
  pid_t mPid = -1;
  std::string mNewFile;
  bool mEnded = false;
};

std::vector<std::string> leftoverPaths(const std::string& path) {
  std::vector<std::string> out;
  for (const jx::SaveLeftover& l : jx::saveLeftoversOf(path)) out.push_back(l.path);
  return out;
}

/* Two processes save one file (File > New Window starts a second one):
   while one writes its new file, the other's save and its look for
   leftovers leave that file alone, and then both saves succeed, the later
   rename last. A save that is killed holds its new file no more: a
   leftover, which the next save removes. A process that holds the lock a
   save holds, on its own descriptor (as the kernel counts flock), keeps
   the leftover its own as well. */
TEST_F(SaveFileTest, ASaveInProgressIsNoLeftover) {
  const std::string file = mFolder + "/kept.lua";
  writeBytes(file, "old\n");
  const std::string theirs = numberedLines("theirs", 16u << 20);
  {
    OtherSave other(file, theirs);
    ASSERT_FALSE(other.newFile().empty()) << "the other save was never caught";
    EXPECT_EQ(leftoverPaths(file), std::vector<std::string>{});
    std::string reason;
    EXPECT_TRUE(jx::saveFile(file, "mine\n", &reason)) << reason;
    EXPECT_EQ(bytesOf(file), "mine\n");
    EXPECT_EQ(::access(other.newFile().c_str(), F_OK), 0) << "the other process's save in progress was removed";
    EXPECT_EQ(leftoverPaths(file), std::vector<std::string>{});
    EXPECT_TRUE(other.finish());
    EXPECT_TRUE(bytesOf(file) == theirs);
    EXPECT_EQ(entries(mFolder), std::set<std::string>{"kept.lua"});
  }
  std::string left;
  {
    OtherSave other(file, theirs);
    ASSERT_FALSE(other.newFile().empty()) << "the other save was never caught";
    other.kill();
    left = other.newFile();
  }
  EXPECT_EQ(leftoverPaths(file), std::vector<std::string>{left});
  {
    const int held = ::open(left.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0) << std::strerror(errno);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
    EXPECT_EQ(leftoverPaths(file), std::vector<std::string>{});
    std::string reason;
    EXPECT_TRUE(jx::saveFile(file, "held\n", &reason)) << reason;
    EXPECT_EQ(::access(left.c_str(), F_OK), 0);
    ::close(held);
  }
  EXPECT_EQ(leftoverPaths(file), std::vector<std::string>{left});
  std::string reason;
  EXPECT_TRUE(jx::saveFile(file, "mine again\n", &reason)) << reason;
  EXPECT_EQ(entries(mFolder), std::set<std::string>{"kept.lua"});
}

/* A leftover's name tells exactly which file it is for, also where long
   names begin with the same 200 bytes or more: a save killed mid-write
   leaves one that its own file's look names, and no other file's; the
   next save of another file leaves it, the next of its own removes it. The
   names: two that share their first 200 bytes, one of just those 200, one
   of the longest a folder takes, one whose 200th byte is inside a UTF-8
   character, and a short one. A leftover an earlier rule made (the first
   200 bytes of a longer name, as a save of two.lua left it) is claimed by
   none of them. */
TEST_F(SaveFileTest, ALeftoverNamesTheOneFileItIsFor) {
  const std::string a200(200, 'a');
  const std::vector<std::string> names = {
      a200 + "one.lua", a200 + "two.lua", a200, std::string(251, 'z') + ".lua",
      std::string(199, 'u') + "\xC3\xA9\xC3\xA9.lua", "short.lua"};
  const std::string earlier = mFolder + "/." + a200 + ".saving-00000c";
  writeBytes(earlier, "two.lua's edit\n");
  std::map<std::string, std::string> leftoverOf;
  const std::string newBytes = numberedLines("new", 8u << 20);
  for (const std::string& name : names) {
    const std::string file = mFolder + "/" + name;
    writeBytes(file, "old\n");
    OtherSave save(file, newBytes);
    ASSERT_FALSE(save.newFile().empty()) << name << ": the save was never caught";
    save.kill();
    leftoverOf[name] = save.newFile();
  }
  for (const std::string& name : names)
    EXPECT_EQ(leftoverPaths(mFolder + "/" + name), std::vector<std::string>{leftoverOf[name]}) << name;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string reason;
    EXPECT_TRUE(jx::saveFile(mFolder + "/" + names[i], "saved\n", &reason)) << names[i] << ": " << reason;
    EXPECT_EQ(::access(leftoverOf[names[i]].c_str(), F_OK), -1) << names[i];
    for (std::size_t j = i + 1; j < names.size(); ++j)
      EXPECT_EQ(::access(leftoverOf[names[j]].c_str(), F_OK), 0) << names[i] << " removed " << names[j] << "'s";
  }
  EXPECT_EQ(bytesOf(earlier), "two.lua's edit\n");
}

}  // namespace
