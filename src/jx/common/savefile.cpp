#include "jx/common/savefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "jx/common/filesizesignal.h"
#include "jx/common/path.h"
#include "jx/common/regularfile.h"
#include "jx/common/rewrite.h"

namespace jx {

namespace {

bool fail(std::string* reason, const std::string& why) {
  if (reason) *reason = why;
  return false;
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/* A new, hidden file beside path, open for writing and made with mode (less
   the umask); its name in made. -1 with errno when the folder takes none. */
int makeBeside(const std::string& path, mode_t mode, std::string* made) {
  // Kept short of the longest name a folder takes, with its tail.
  const std::string stem = folderOf(path) + "/." + nameOf(path).substr(0, 200) + ".saving-";
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long tail = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 20);
  for (int attempt = 0; attempt < 64; ++attempt) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%06lx", (tail + 7919UL * static_cast<unsigned long>(attempt)) & 0xffffffUL);
    *made = stem + digits;
    const int fd = ::open(made->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

/* Gives the new file the old one's owner, group and mode; false unless it
   then has all three (only root gives a file away, a user gives only the
   groups he is in, and a setgid bit may be dropped). */
bool takeOwnerAndMode(int fd, const struct stat& old) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  if ((now.st_mode & 07777) != (old.st_mode & 07777) && ::fchmod(fd, old.st_mode & 07777) != 0) return false;
  return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         (now.st_mode & 07777) == (old.st_mode & 07777);
}

/* A file's extended attributes (access lists, security labels, a user's
   own), names and values, of the file at path or else of fd; false when
   they cannot be read. */
bool attributesOf(const std::string& path, int fd, std::map<std::string, std::string>* out) {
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

/* Whether the new file has what the old one has of extended attributes:
   what a folder gives its new files (a default access list, a label) is
   often the same. */
bool sameAttributes(const std::string& oldPath, int newFd) {
  std::map<std::string, std::string> old, made;
  return attributesOf(oldPath, -1, &old) && attributesOf(std::string(), newFd, &made) && old == made;
}

// So that the new name survives a power cut too; some file systems refuse
// to flush a folder, which loses nothing the file's own flush kept.
void flushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

/* Writes bytes into the new file made, flushed to the disk, and closes it;
   when that fails, removes it and says why. With old, the file keeps its
   owner, group and mode: a write by a user who is not root drops a setuid
   bit, which is given again. */
bool writeNew(int fd, const std::string& made, const std::string& bytes, const struct stat* old,
              std::string* reason) {
  bool touched = false;
  bool written = writeWhole(fd, bytes, &touched) && (!old || (takeOwnerAndMode(fd, *old) && ::fsync(fd) == 0));
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written) return true;
  ::unlink(made.c_str());
  return fail(reason, std::strerror(error));
}

bool save(const std::string& path, const std::string& bytes, std::string* reason, bool mayMake);

// A file for a name that holds none: written beside it, then linked there,
// which, unlike a rename, never replaces one that came in the meantime.
bool makeNew(const std::string& path, const std::string& bytes, std::string* reason) {
  if (!folderTakesNewFile(path)) return rewriteFile(path, bytes, reason);  // which says why the folder refuses
  std::string made;
  const int fd = makeBeside(path, 0666, &made);
  if (fd < 0) return rewriteFile(path, bytes, reason);  // which says why the folder refuses
  if (!writeNew(fd, made, bytes, nullptr, reason)) return false;
  const bool linked = ::link(made.c_str(), path.c_str()) == 0;
  const int error = errno;
  ::unlink(made.c_str());
  if (linked) {
    flushFolder(folderOf(path));
    return true;
  }
  if (error == EEXIST) return save(path, bytes, reason, false);
  // A file system without hard links: the file is made by its name.
  return rewriteFile(path, bytes, reason);
}

bool save(const std::string& path, const std::string& bytes, std::string* reason, bool mayMake) {
  // A rename over a symbolic link would put a file in the link's place:
  // the file replaced is the link's target.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) {
    const int error = errno;
    if (error == ENOENT && mayMake) return makeNew(path, bytes, reason);
    return fail(reason, std::strerror(error));
  }
  const std::string target(resolved);
  std::free(resolved);
  struct stat old;
  if (::stat(target.c_str(), &old) != 0) return fail(reason, std::strerror(errno));
  const std::string notRegular = notRegularReason(old.st_mode);
  if (!notRegular.empty()) return fail(reason, notRegular);
  // A file its user may not write (one made read-only) stays so, though a
  // new file in a folder he may write could replace it: refused as the
  // write in place would be. Asked with the effective, file-system ids, as
  // an open asks (root passes).
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail(reason, std::strerror(errno));
  if (old.st_nlink > 1 || !folderTakesNewFile(target)) return rewriteFile(target, bytes, reason);
  std::string made;
  const int fd = makeBeside(target, 0600, &made);
  if (fd < 0) return rewriteFile(target, bytes, reason);
  // Asked before the write: a file the new one cannot stand in for is
  // written in place.
  if (!takeOwnerAndMode(fd, old) || !sameAttributes(target, fd)) {
    ::close(fd);
    ::unlink(made.c_str());
    return rewriteFile(target, bytes, reason);
  }
  if (!writeNew(fd, made, bytes, &old, reason)) return false;
  if (::rename(made.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(made.c_str());
    return fail(reason, std::strerror(error));
  }
  flushFolder(folderOf(target));
  return true;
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

bool saveFile(const std::string& path, const std::string& bytes, std::string* reason) {
  // A size limit fails the write, which then leaves the old file.
  FileSizeSignalIgnored quiet;
  return save(path, bytes, reason, true);
}

}  // namespace jx
