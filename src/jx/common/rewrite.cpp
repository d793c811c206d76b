#include "jx/common/rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "jx/common/filesizesignal.h"
#include "jx/common/regularfile.h"

namespace jx {

bool writeWhole(int fd, const std::string& data, bool* touched) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    *touched = true;
    done += static_cast<std::size_t>(n);
  }
  *touched = true;
  return ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 && ::fsync(fd) == 0;
}

namespace {

// The file's content from its start to its end, which some files (those of
// /proc) do not tell by their size.
bool readAll(int fd, std::string* out) {
  char buffer[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out->append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

bool fail(std::string* reason, const std::string& why) {
  if (reason) *reason = why;
  return false;
}

// Writes a file that is not there; 0, or the error (EEXIST when one came in
// the meantime).
int makeFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return errno;
  bool touched = false;
  const bool written = writeWhole(fd, bytes, &touched);
  const int error = errno;
  ::close(fd);
  if (written) return 0;
  ::unlink(path.c_str());
  return error;
}

bool rewrite(const std::string& path, const std::string& bytes, std::string* reason, bool mayMake) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT && mayMake) {
    const int error = makeFile(path, bytes);
    // Made by someone else in the meantime: that one is written in place.
    if (error == EEXIST) return rewrite(path, bytes, reason, false);
    return error == 0 || fail(reason, std::strerror(error));
  }
  if (fd < 0) return fail(reason, std::strerror(errno));
  struct stat info;
  std::string old;
  // Before reading: a pipe would wait for a writer.
  const bool looked = ::fstat(fd, &info) == 0;
  const std::string notRegular = looked ? notRegularReason(info.st_mode) : std::string();
  if (!looked || !notRegular.empty() || !readAll(fd, &old)) {
    const std::string why = notRegular.empty() ? std::strerror(errno) : notRegular;
    ::close(fd);
    return fail(reason, why);
  }
  bool touched = false;
  if (writeWhole(fd, bytes, &touched)) {
    ::close(fd);
    return true;
  }
  std::string why = std::strerror(errno);
  // The old bytes go back where the new ones went, into blocks the file
  // held already: where blocks are written in place, that takes no room a
  // full disk lacks.
  bool again = false;
  if (touched && !writeWhole(fd, old, &again)) why += "; its old content could not be put back";
  ::close(fd);
  return fail(reason, why);
}

}  // namespace

bool rewriteFile(const std::string& path, const std::string& bytes, std::string* reason) {
  // A size limit fails the write, whose old bytes then go back.
  FileSizeSignalIgnored quiet;
  return rewrite(path, bytes, reason, true);
}

}  // namespace jx
