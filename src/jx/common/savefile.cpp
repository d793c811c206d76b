#include "jx/common/savefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "jx/common/filesizesignal.h"
#include "jx/common/path.h"
#include "jx/common/regularfile.h"
#include "jx/common/rewrite.h"
#include "jx/common/savebeside.h"

namespace jx {

namespace {

bool fail(std::string* reason, const std::string& why) {
  if (reason) *reason = why;
  return false;
}

// The file a save of path replaces: a rename over a symbolic link would put
// a file in the link's place, so it is the link's target. False with errno
// when path leads to nothing.
bool replacedFileOf(const std::string& path, std::string* target) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return false;
  *target = resolved;
  std::free(resolved);
  return true;
}

using Attributes = std::map<std::string, std::string>;

/* A file's extended attributes (access lists, security labels, a user's
   own), names and values, of the file at path or else of fd; false when
   they cannot be read. */
bool attributesOf(const std::string& path, int fd, Attributes* out) {
  std::vector<char> names(1024);
  for (;;) {
    const ssize_t n = fd >= 0 ? ::flistxattr(fd, names.data(), names.size())
                              : ::listxattr(path.c_str(), names.data(), names.size());
    if (n >= 0) {
      names.resize(static_cast<std::size_t>(n));
      break;
    }
    if (errno == ENOTSUP) return true;  // none on this file system
    if (errno != ERANGE || names.size() > (1u << 20)) return false;
    names.resize(names.size() * 4);
  }
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    std::vector<char> value(256);
    for (;;) {
      const ssize_t n = fd >= 0 ? ::fgetxattr(fd, name, value.data(), value.size())
                                : ::getxattr(path.c_str(), name, value.data(), value.size());
      if (n >= 0) {
        (*out)[name].assign(value.data(), static_cast<std::size_t>(n));
        break;
      }
      if (errno != ERANGE || value.size() > (1u << 20)) return false;
      value.resize(value.size() * 4);
    }
  }
  return true;
}

/* Gives the new file what others see of the old one: its owner and group,
   its extended attributes (a user's own ones, an access list), then its
   mode, which a change of owner or of the access list may alter; false
   unless it then has all of them, as they are compared. Only root gives a
   file away, a user gives only the groups he is in, a setgid bit may be
   dropped, and a label (security.*) may need a privilege. */
bool takeWhatOthersSee(int fd, const struct stat& old, const Attributes& attributes) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  // What the folder gave the new file (a default access list, a label) is
  // often the same, and then left as it is.
  Attributes made;
  if (!attributesOf(std::string(), fd, &made)) return false;
  for (const auto& a : made)
    if (!attributes.count(a.first) && ::fremovexattr(fd, a.first.c_str()) != 0) return false;
  for (const auto& a : attributes) {
    const auto given = made.find(a.first);
    if ((given == made.end() || given->second != a.second) &&
        ::fsetxattr(fd, a.first.c_str(), a.second.data(), a.second.size(), 0) != 0)
      return false;
  }
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_mode & 07777) != (old.st_mode & 07777) && ::fchmod(fd, old.st_mode & 07777) != 0) return false;
  made.clear();
  return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         (now.st_mode & 07777) == (old.st_mode & 07777) && attributesOf(std::string(), fd, &made) &&
         made == attributes;
}

// So that the new name survives a power cut too; some file systems refuse
// to flush a folder, which loses nothing the file's own flush kept.
void flushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

/* Writes bytes into the new file made, flushed to the disk; when that
   fails, closes and removes it and says why. With old, the file is given
   again what others see of the old one: a write by a user who is not root
   drops a setuid bit, and any write a capability (security.capability).
   Where that cannot be done, stands is set false. The caller closes it
   once it has its name: the descriptor holds the lock that tells a save in
   progress from a leftover (jx/common/savebeside.h). */
bool writeNew(int fd, const std::string& made, const std::string& bytes, const struct stat* old,
              const Attributes* attributes, bool* stands, std::string* reason) {
  bool touched = false;
  bool written = writeWhole(fd, bytes, &touched);
  int error = errno;
  if (written && old && !(takeWhatOthersSee(fd, *old, *attributes) && ::fsync(fd) == 0)) {
    written = false;
    error = errno;
    *stands = false;
  }
  if (written) return true;
  ::unlink(made.c_str());
  ::close(fd);
  return fail(reason, std::strerror(error));
}

bool save(const std::string& path, const std::string& bytes, std::string* reason, bool mayMake);

// A file for a name that holds none: written beside it, then linked there,
// which, unlike a rename, never replaces one that came in the meantime.
bool makeNew(const std::string& path, const std::string& bytes, std::string* reason) {
  if (!folderTakesNewFile(path)) return rewriteFile(path, bytes, reason);  // which says why the folder refuses
  std::string made;
  const int fd = makeNewFileBeside(path, 0666, &made);
  if (fd < 0) return rewriteFile(path, bytes, reason);  // which says why the folder refuses
  bool stands = true;
  if (!writeNew(fd, made, bytes, nullptr, nullptr, &stands, reason)) return false;
  const bool linked = ::link(made.c_str(), path.c_str()) == 0;
  const int error = errno;
  ::unlink(made.c_str());
  ::close(fd);
  if (linked) {
    flushFolder(folderOf(path));
    return true;
  }
  if (error == EEXIST) return save(path, bytes, reason, false);
  // A file system without hard links: the file is made by its name.
  return rewriteFile(path, bytes, reason);
}

bool save(const std::string& path, const std::string& bytes, std::string* reason, bool mayMake) {
  std::string target;
  if (!replacedFileOf(path, &target)) {
    const int error = errno;
    if (error == ENOENT && mayMake) return makeNew(path, bytes, reason);
    return fail(reason, std::strerror(error));
  }
  struct stat old;
  if (::stat(target.c_str(), &old) != 0) return fail(reason, std::strerror(errno));
  const std::string notRegular = notRegularReason(old.st_mode);
  if (!notRegular.empty()) return fail(reason, notRegular);
  // A file its user may not write (one made read-only) stays so, though a
  // new file in a folder he may write could replace it: refused as the
  // write in place would be. Asked with the effective, file-system ids, as
  // an open asks (root passes).
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail(reason, std::strerror(errno));
  Attributes attributes;
  if (old.st_nlink > 1 || !folderTakesNewFile(target) || !attributesOf(target, -1, &attributes))
    return rewriteFile(target, bytes, reason);
  std::string made;
  const int fd = makeNewFileBeside(target, 0600, &made);
  if (fd < 0) return rewriteFile(target, bytes, reason);
  // Asked before the write, and again after it: a file the new one cannot
  // stand in for is written in place.
  if (!takeWhatOthersSee(fd, old, attributes)) {
    ::unlink(made.c_str());
    ::close(fd);
    return rewriteFile(target, bytes, reason);
  }
  bool stands = true;
  if (!writeNew(fd, made, bytes, &old, &attributes, &stands, reason))
    return !stands && rewriteFile(target, bytes, reason);
  if (::rename(made.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(made.c_str());
    ::close(fd);
    return fail(reason, std::strerror(error));
  }
  ::close(fd);
  flushFolder(folderOf(target));
  return true;
}

// The file that a save of path replaces, or else the name, beside which a
// new file is made.
std::string savedFileOf(const std::string& path) {
  std::string file;
  return replacedFileOf(path, &file) ? file : path;
}

}  // namespace

bool folderTakesNewFile(const std::string& path) {
  const std::string folder = folderOf(path);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Remaking remakingOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return Remaking::LinkToNothing;
  if (::stat(folderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Remaking::FolderGone;
  return folderTakesNewFile(path) ? Remaking::Makes : Remaking::FolderRefuses;
}

std::vector<SaveLeftover> saveLeftoversOf(const std::string& path) { return leftoversBeside(savedFileOf(path)); }

bool saveFile(const std::string& path, const std::string& bytes, std::string* reason) {
  // A size limit fails the write, which then leaves the old file.
  FileSizeSignalIgnored quiet;
  if (!save(path, bytes, reason, true)) return false;
  // The file holds what its user saved last: an earlier save cut short is
  // his no longer. Another user's may be the only copy of his work.
  removeOurLeftoversBeside(savedFileOf(path));
  return true;
}

}  // namespace jx
