#include "jx/common/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace jx {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

std::string notRegularBut(const char* kind) { return std::string("not a regular file but ") + kind; }

// What a name is that could not be looked at or opened for this error.
FileKind kindOfError(int error) {
  return error == ENOENT || error == ENOTDIR ? FileKind::Missing : FileKind::Unknown;
}

}  // namespace

std::string notRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return std::string();
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  return notRegularBut(kindOf(mode));
}

FileKind fileKindAt(const std::string& name, std::string* why) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) {
    const int error = errno;
    if (why) *why = std::strerror(error);
    return kindOfError(error);
  }
  const std::string reason = notRegularReason(st.st_mode);
  if (reason.empty()) return FileKind::Regular;
  if (why) *why = reason;
  return FileKind::NotRegular;
}

RegularFile::RegularFile(const std::string& name) : mFd(-1), mError(0), mKind(nullptr) {
  // Looked at first: even an open that does not wait wakes a program
  // blocked writing into a pipe, and the close that follows breaks its
  // pipe (it dies of SIGPIPE). What is no regular file is never opened.
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) {
    mError = errno;
    return;
  }
  if (!_isRegular(st.st_mode)) return;
  // Swapped for a pipe since the look, the open must still not wait for a
  // writer (reads of a regular file do not heed O_NONBLOCK); the opened
  // descriptor is looked at again. O_NOCTTY: a terminal is never made ours.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    mError = errno;
    return;
  }
  if (::fstat(fd, &st) != 0)
    mError = errno;
  else if (_isRegular(st.st_mode)) {
    mFd = fd;
    return;
  }
  ::close(fd);
}

bool RegularFile::_isRegular(mode_t mode) {
  if (S_ISDIR(mode))
    mError = EISDIR;
  else if (!S_ISREG(mode))
    mKind = kindOf(mode);
  return S_ISREG(mode);
}

RegularFile::~RegularFile() {
  if (mFd >= 0) ::close(mFd);
}

std::string RegularFile::why() const {
  if (mKind) return notRegularBut(mKind);
  return std::strerror(mError);
}

FileKind RegularFile::fileKind() const {
  if (mFd >= 0) return FileKind::Regular;
  if (mKind || mError == EISDIR) return FileKind::NotRegular;
  return kindOfError(mError);
}

long long RegularFile::size() const {
  struct stat st;
  if (mFd < 0 || ::fstat(mFd, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

}  // namespace jx
