#ifndef JX_COMMON_REGULARFILE_H
#define JX_COMMON_REGULARFILE_H

/* Whether a name is a regular file, asked in one way everywhere a file is
   read or written by name: a named pipe would keep an open or a read
   waiting for a writer for ever, a device such as /dev/zero would be read
   until memory runs out, and a folder reads as nothing. */

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace jx {

/* Why a file of this mode is no file to read or write: empty for a regular
   file; the system's words for EISDIR for a folder; else "not a regular
   file but a named pipe" and the like. */
std::string notRegularReason(mode_t mode);

/* What stands at a name, links followed, looked at without opening it. */
enum class FileKind {
  Regular,
  Missing,     // nothing (or a file where a folder of the path should be)
  NotRegular,  // a folder, a pipe, a device, a socket
  Unknown      // it cannot be looked at (a folder on the way that refuses)
};
/* With why, for anything but a regular file: the reason in words. */
FileKind fileKindAt(const std::string& name, std::string* why);

class RegularFile {
public:
  /* Opens name for reading when what stands there, links followed, is a
     regular file; anything else (a pipe, a device, a socket, a folder) is
     never opened, so no program waiting to write into a pipe is woken.
     The opened descriptor is looked at too, and its open does not wait:
     a name swapped for a pipe after the look is still refused. */
  explicit RegularFile(const std::string& name);
  ~RegularFile();

  bool isOpen() const { return mFd >= 0; }
  int fd() const { return mFd; }
  /* Why it is not open: the open's error number (EISDIR for a folder), or
     0 for a file of another kind. */
  int error() const { return mError; }
  /* For a file that is neither regular nor a folder, what it is ("a named
     pipe", "a character device", ...); else null. */
  const char* kind() const { return mKind; }
  /* Why it is not open, in words: the error's text, or "not a regular
     file but a named pipe". */
  std::string why() const;
  /* What it is: Regular when open, else as fileKindAt tells. */
  FileKind fileKind() const;
  /* The file's size as it stands now, or -1 when it is not open. */
  long long size() const;
  /* The whole file into data (a std::string, or any buffer with the same
     size, reserve, resize and data, such as a QByteArray, which then must
     take most + 1 bytes); false (with error() set) when a read fails, or
     (with EFBIG) when the file holds more than most bytes: it may have
     grown since its size was looked at, and is not read past them. What
     data throws when it cannot grow (std::bad_alloc) goes to the caller. */
  template <class Bytes>
  bool readAll(Bytes& data, std::size_t most);

private:
  // Whether mode is a regular file's; if not, why (mError or mKind).
  bool _isRegular(mode_t mode);

  int mFd;
  int mError;
  const char* mKind;

  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
};

template <class Bytes>
bool RegularFile::readAll(Bytes& data, std::size_t most) {
  // The buffer's own type for its sizes, which never exceed most + 1.
  using Size = decltype(data.size());
  const long long size = this->size();
  if (size < 0) {
    mError = mFd < 0 ? EBADF : errno;
    return false;
  }
  if (static_cast<unsigned long long>(size) > most) {
    mError = EFBIG;
    return false;
  }
  // One byte beyond the size, so that the read that finds the end needs no
  // larger buffer (and no copy of the whole file into it).
  const std::size_t room = static_cast<std::size_t>(size) + 1;
  if (static_cast<std::size_t>(data.capacity()) < room) data.reserve(static_cast<Size>(room));
  data.resize(static_cast<Size>(room));
  std::size_t got = 0;
  for (;;) {
    if (got > most) {
      data.clear();
      mError = EFBIG;
      return false;
    }
    // Grown since its size was looked at: no further than one byte past most.
    if (got == static_cast<std::size_t>(data.size()))
      data.resize(static_cast<Size>(got + (most - got < 65536 ? most - got + 1 : 65536)));
    const ssize_t n = ::read(mFd, data.data() + got, static_cast<std::size_t>(data.size()) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) mError = errno;
      data.resize(static_cast<Size>(got));
      return n == 0;
    }
    got += static_cast<std::size_t>(n);
  }
}

}  // namespace jx

#endif
