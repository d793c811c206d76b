#ifndef TESTS_SUPPORT_FILECONDITIONS_H
#define TESTS_SUPPORT_FILECONDITIONS_H

/* Conditions a test puts files under for a while: a size limit that makes a
   write fail half way, and the file system's view of another user, under
   which permission bits refuse what they would refuse that user (root
   passes them all); and the files' bytes and identity, in a folder of the
   test's own. */

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace jxtest {

inline bool runsAsRoot() { return ::geteuid() == 0; }

inline std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<unreadable>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/* A folder of the test's own (mDir) that other users may pass through,
   removed with all it holds, also after a test that took the right to
   change its "scripts" folder away. */
class OwnFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/jexa_files_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    mDir = pattern;
    ASSERT_EQ(::chmod(mDir.c_str(), 0755), 0);
  }
  void TearDown() override {
    ::chmod((mDir + "/scripts").c_str(), 0755);
    std::error_code error;
    std::filesystem::remove_all(mDir, error);
  }
  std::string mDir;
};

// The user and group that own nothing: nobody and nogroup (else nobody's
// own group).
inline uid_t nobodyUser() {
  const passwd* p = ::getpwnam("nobody");
  return p ? p->pw_uid : 65534;
}
inline gid_t nobodyGroup() {
  if (const group* g = ::getgrnam("nogroup")) return g->gr_gid;
  const passwd* p = ::getpwnam("nobody");
  return p ? p->pw_gid : 65534;
}

/* While it lives, no file of this process grows past limit bytes: a write
   across the limit writes up to it and the next raises SIGXFSZ, whose
   default ends the process. It is left at that default, as a user's shell
   leaves it: the code under test has to cope with the signal itself. */
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &mOld);
    rlimit lower = mOld;
    lower.rlim_cur = limit;
    mSet = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &mOld);
  }
  bool set() const { return mSet; }

 private:
  rlimit mOld{};
  bool mSet = false;
};

/* While it lives, the calling thread meets the file system as user:group
   (its fsuid and fsgid; only root may take them). Root keeps his other
   privileges, such as setting any label (security.*); withoutAdmin takes
   that one from the thread too, as a user has it not. */
class FileSystemUser {
 public:
  FileSystemUser(uid_t user, gid_t group, bool withoutAdmin = false) {
    mOldGroup = static_cast<gid_t>(::setfsgid(group));
    mOldUser = static_cast<uid_t>(::setfsuid(user));
    if (!withoutAdmin) return;
    mCaps.header = {_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &mCaps.header, mCaps.old) != 0) return;
    __user_cap_data_struct less[2] = {mCaps.old[0], mCaps.old[1]};
    less[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective &= ~CAP_TO_MASK(CAP_SYS_ADMIN);
    mCaps.taken = ::syscall(SYS_capset, &mCaps.header, less) == 0;
  }
  ~FileSystemUser() {
    if (mCaps.taken) ::syscall(SYS_capset, &mCaps.header, mCaps.old);
    ::setfsuid(mOldUser);
    ::setfsgid(mOldGroup);
  }

 private:
  uid_t mOldUser;
  gid_t mOldGroup;
  // The thread's own capabilities (pid 0), as they were.
  struct {
    __user_cap_header_struct header;
    __user_cap_data_struct old[2];
    bool taken = false;
  } mCaps;
};

/* An access list (system.posix_acl_access, or a folder's default) as the
   system stores it: the owner may read and write, nobody (65534) and the
   group may read, the mask lets through reading and writing, others read. */
inline std::string accessListBytes() {
  const unsigned char acl[] = {2, 0, 0, 0,                              // version
                               0x01, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,   // owner rw
                               0x02, 0, 4, 0, 0xfe, 0xff, 0, 0,         // user 65534 r
                               0x04, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,   // group r
                               0x10, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,   // mask rw
                               0x20, 0, 4, 0, 0xff, 0xff, 0xff, 0xff};  // others r
  return std::string(reinterpret_cast<const char*>(acl), sizeof acl);
}

// What browsers put on a file they downloaded: an attribute of the user's.
inline void markDownloaded(const std::string& file) {
  const std::string url = "https://example.org/scripts/kept.lua";
  ASSERT_EQ(::setxattr(file.c_str(), "user.xdg.origin.url", url.data(), url.size(), 0), 0) << std::strerror(errno);
}

inline void giveAccessList(const std::string& file) {
  const std::string acl = accessListBytes();
  ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0) << std::strerror(errno);
}

// Whether a new file can be made in folder now (one made is removed).
inline bool takesNewFiles(const std::string& folder) {
  const std::string probe = folder + "/.probe_new_file";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// What a save must keep of a file.
struct Identity {
  dev_t device;
  ino_t inode;
  nlink_t links;
  uid_t user;
  gid_t group;
  mode_t mode;
  std::string attributes;  // its extended attributes by name (the order the system lists them in means
                           // nothing): name=value, each ended by a NUL
};

inline bool identityOf(const std::string& path, Identity* out) {
  struct stat s;
  if (::stat(path.c_str(), &s) != 0) return false;
  *out = {s.st_dev, s.st_ino, s.st_nlink, s.st_uid, s.st_gid, s.st_mode, std::string()};
  char names[1024], value[1024];
  const ssize_t n = ::listxattr(path.c_str(), names, sizeof names);
  std::map<std::string, std::string> byName;
  for (const char* name = names; n > 0 && name < names + n; name += std::strlen(name) + 1) {
    const ssize_t v = ::getxattr(path.c_str(), name, value, sizeof value);
    byName[name] = std::string(value, v > 0 ? static_cast<std::size_t>(v) : 0);
  }
  for (const auto& a : byName) out->attributes += a.first + "=" + a.second + '\0';
  return true;
}

inline bool operator==(const Identity& a, const Identity& b) {
  return a.device == b.device && a.inode == b.inode && a.links == b.links && a.user == b.user && a.group == b.group &&
         a.mode == b.mode && a.attributes == b.attributes;
}

inline Identity identity(const std::string& path) {
  Identity i{};
  EXPECT_TRUE(identityOf(path, &i)) << path;
  return i;
}

/* The same but for the inode: what a file replaced by a new one keeps. */
inline Identity withoutInode(Identity i) {
  i.inode = 0;
  return i;
}

inline std::string describe(const Identity& i) {
  char text[160];
  std::snprintf(text, sizeof text, "inode %llu, %llu links, %u:%u, mode %o", static_cast<unsigned long long>(i.inode),
                static_cast<unsigned long long>(i.links), static_cast<unsigned>(i.user), static_cast<unsigned>(i.group),
                static_cast<unsigned>(i.mode));
  std::string out = text;
  // Their names.
  for (std::size_t at = 0, end; (end = i.attributes.find('\0', at)) != std::string::npos; at = end + 1)
    out += ", " + i.attributes.substr(at, std::min(i.attributes.find('=', at), end) - at);
  return out;
}

inline void PrintTo(const Identity& i, std::ostream* os) { *os << describe(i); }

/* A file in a condition that a save must keep it in: the rows of the tests
   of writing a file in place, and of saving one. A save replaces a file by
   a new one that it gives the old one's owner, group and mode, but where
   that would change what other programs see (writtenInPlace): there it
   writes the file in place, which keeps its inode too. */
struct KeptFileCondition {
  const char* name;
  bool rootOnly;
  bool writtenInPlace;
  // Puts file, in folder, in the condition; from then on the writer works as
  // writer says, or as the test's user when it stays empty.
  void (*setUp)(const std::string& folder, const std::string& file, std::unique_ptr<FileSystemUser>* writer);
};

const KeptFileCondition kKeptFileConditions[] = {
    {"a plain file", false, false,
     [](const std::string&, const std::string&, std::unique_ptr<FileSystemUser>*) {}},
    {"a second hard link", false, true,
     [](const std::string& folder, const std::string& file, std::unique_ptr<FileSystemUser>*) {
       ASSERT_EQ(::link(file.c_str(), (folder + "/link.lua").c_str()), 0);
     }},
    // Root can give a new file any owner.
    {"another owner", true, false,
     [](const std::string&, const std::string& file, std::unique_ptr<FileSystemUser>*) {
       ASSERT_EQ(::chown(file.c_str(), nobodyUser(), nobodyGroup()), 0);
       ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
     }},
    // Written by nobody, who may write it and make files beside it, but not
    // give one to its owner (daemon, user 1).
    {"an owner this user cannot give", true, true,
     [](const std::string& folder, const std::string& file, std::unique_ptr<FileSystemUser>* writer) {
       ASSERT_EQ(::chown(file.c_str(), 1, 1), 0);
       ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
       ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
       writer->reset(new FileSystemUser(nobodyUser(), nobodyGroup()));
       ASSERT_TRUE(takesNewFiles(folder));
     }},
    // A new file does not have them, and is given them: its owner may.
    {"an attribute of its own", false, false,
     [](const std::string&, const std::string& file, std::unique_ptr<FileSystemUser>*) {
       markDownloaded(file);
       ASSERT_EQ(::setxattr(file.c_str(), "user.jexa.kept", "yes", 3, 0), 0) << std::strerror(errno);
     }},
    {"an access list of its own", false, false,
     [](const std::string&, const std::string& file, std::unique_ptr<FileSystemUser>*) { giveAccessList(file); }},
    // Written by nobody, who owns the file and may make files beside it,
    // but may not set the label root gave it.
    {"a label this user cannot give", true, true,
     [](const std::string& folder, const std::string& file, std::unique_ptr<FileSystemUser>* writer) {
       ASSERT_EQ(::chown(file.c_str(), nobodyUser(), nobodyGroup()), 0);
       ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
       ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
       ASSERT_EQ(::setxattr(file.c_str(), "security.jexa", "kept", 4, 0), 0) << std::strerror(errno);
       writer->reset(new FileSystemUser(nobodyUser(), nobodyGroup(), true));
       ASSERT_TRUE(takesNewFiles(folder));
       ASSERT_NE(::setxattr(file.c_str(), "security.jexa", "mine", 4, 0), 0);
     }},
    // Its folder gives every new file the same: nobody may read it.
    {"an access list its folder gives", false, false,
     [](const std::string& folder, const std::string& file, std::unique_ptr<FileSystemUser>*) {
       const std::string acl = accessListBytes();
       ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0)
           << std::strerror(errno);
       const std::string bytes = bytesOf(file);
       ASSERT_EQ(::unlink(file.c_str()), 0);
       writeBytes(file, bytes);
       ASSERT_GT(::getxattr(file.c_str(), "system.posix_acl_access", nullptr, 0), 0);
     }},
    // Root passes a folder's bits: as root, the file is nobody's and nobody
    // writes it (folder and file must be reachable for nobody); otherwise
    // the folder refuses its owner.
    {"a folder that refuses new files", false, true,
     [](const std::string& folder, const std::string& file, std::unique_ptr<FileSystemUser>* writer) {
       if (runsAsRoot()) {
         ASSERT_EQ(::chown(file.c_str(), nobodyUser(), nobodyGroup()), 0);
         ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
         writer->reset(new FileSystemUser(nobodyUser(), nobodyGroup()));
       } else {
         ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
       }
       ASSERT_FALSE(takesNewFiles(folder));
     }},
};

inline void PrintTo(const KeptFileCondition& c, std::ostream* os) { *os << c.name; }

// A test name of a row's name: "a second hard link" gives ASecondHardLink.
template <typename Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
  std::string name;
  bool start = true;
  for (const char* p = info.param.name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) name += static_cast<char>(start ? std::toupper(c) : c);
    start = c == ' ';
  }
  return name;
}

inline std::string conditionName(const ::testing::TestParamInfo<KeptFileCondition>& info) { return rowName(info); }

}  // namespace jxtest

#endif
