#ifndef TESTS_SUPPORT_FILECONDITIONS_H
#define TESTS_SUPPORT_FILECONDITIONS_H

/* Conditions a test puts files under for a while: a size limit that makes a
   write fail half way, and the file system's view of another user, under
   which permission bits refuse what they would refuse that user (root
   passes them all). */

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace jxtest {

inline bool runsAsRoot() { return ::geteuid() == 0; }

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
   (its fsuid and fsgid; only root may take them). */
class FileSystemUser {
 public:
  FileSystemUser(uid_t user, gid_t group) {
    mOldGroup = static_cast<gid_t>(::setfsgid(group));
    mOldUser = static_cast<uid_t>(::setfsuid(user));
  }
  ~FileSystemUser() {
    ::setfsuid(mOldUser);
    ::setfsgid(mOldGroup);
  }

 private:
  uid_t mOldUser;
  gid_t mOldGroup;
};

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
  std::string attributes;  // the names of its extended attributes
};

inline bool identityOf(const std::string& path, Identity* out) {
  struct stat s;
  if (::stat(path.c_str(), &s) != 0) return false;
  char names[1024];
  const ssize_t n = ::listxattr(path.c_str(), names, sizeof names);
  *out = {s.st_dev, s.st_ino, s.st_nlink, s.st_uid, s.st_gid, s.st_mode,
          std::string(names, n > 0 ? static_cast<std::size_t>(n) : 0)};
  return true;
}

inline bool operator==(const Identity& a, const Identity& b) {
  return a.device == b.device && a.inode == b.inode && a.links == b.links && a.user == b.user && a.group == b.group &&
         a.mode == b.mode && a.attributes == b.attributes;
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
  // The names, each ended by a NUL.
  for (const char* name = i.attributes.c_str(); name < i.attributes.c_str() + i.attributes.size();
       name += std::strlen(name) + 1)
    out += std::string(", ") + name;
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
    // An access list or a label: a new file would not have them.
    {"extended attributes", false, true,
     [](const std::string&, const std::string& file, std::unique_ptr<FileSystemUser>*) {
       ASSERT_EQ(::setxattr(file.c_str(), "user.jexa.kept", "yes", 3, 0), 0) << std::strerror(errno);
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
inline std::string conditionName(const ::testing::TestParamInfo<KeptFileCondition>& info) {
  std::string name;
  bool start = true;
  for (const char* p = info.param.name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) name += static_cast<char>(start ? std::toupper(c) : c);
    start = c == ' ';
  }
  return name;
}

}  // namespace jxtest

#endif
