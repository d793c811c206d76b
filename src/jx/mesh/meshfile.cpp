/* Opening mesh files and material libraries: regular files only; and the
   copies of what was read that the importers open. */

#include "jx/mesh/meshfile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jx/mesh/meshstorage.h"

namespace jx {

bool LargeFile::readAll(std::string& data, std::size_t most) {
  const long long size = this->size();
  if (size >= 0 && static_cast<unsigned long long>(size) <= most)
    _reserveLarge(data, static_cast<std::size_t>(size) + 1);
  return RegularFile::readAll(data, most);
}

void (*_privateCopyHeld)(long long bytes) = nullptr;

PrivateCopy::PrivateCopy(const std::string& data, const Cuts& cuts) : mFd(-1), mError(0), mBytes(0), mLetGo(0) {
  // A memory file of its own, opened by its name in /proc/self/fd.
  const int fd = ::memfd_create("jexa-mesh", MFD_CLOEXEC);
  if (fd < 0) {
    mError = errno;
    return;
  }
  std::size_t from = 0;
  auto put = [&](std::size_t to) {
    while (!mError && from < to) {
      const ssize_t n = ::write(fd, data.data() + from, to - from);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) mError = n < 0 ? errno : EIO;
      else {
        from += static_cast<std::size_t>(n);
        mBytes += n;
      }
    }
  };
  for (const auto& cut : cuts) {
    put(cut.first);
    from = cut.second;
  }
  put(data.size());
  if (mError) {
    ::close(fd);
    return;
  }
  mFd = fd;
  if (_privateCopyHeld) _privateCopyHeld(mBytes);
}

PrivateCopy::~PrivateCopy() {
  if (mFd < 0) return;
  ::close(mFd);
  if (_privateCopyHeld) _privateCopyHeld(-(mBytes - mLetGo));
}

// Opening it anew starts a reader of its own at its first byte.
std::string PrivateCopy::name() const { return mFd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(mFd); }

void PrivateCopy::letGoBefore(std::size_t bytes) {
  if (mFd < 0 || mLetGo >= mBytes) return;
  static const long long kPage = std::max(1L, ::sysconf(_SC_PAGESIZE));
  // A system call a megabyte read, not a line.
  const long long kAtATime = 1 << 20;
  long long end;
  if (static_cast<unsigned long long>(bytes) >= static_cast<unsigned long long>(mBytes)) {
    end = (mBytes + kPage - 1) / kPage * kPage;  // the last page whole
  } else {
    end = static_cast<long long>(bytes) / kPage * kPage;
    if (end - mLetGo < kAtATime) return;
  }
  // A hole keeps the copy's size: the reader's end stays where it was. Where
  // the system makes none, the memory stays held until the copy goes.
  if (::fallocate(mFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, mLetGo, end - mLetGo) != 0) return;
  const long long given = std::min(end, mBytes) - mLetGo;
  mLetGo += given;
  if (_privateCopyHeld) _privateCopyHeld(-given);
}

}  // namespace jx
