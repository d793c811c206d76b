/* Opening mesh files and material libraries: regular files only; and the
   copies of what was read that the importers open. */

#include "jx/mesh/meshfile.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jx/mesh/meshstorage.h"

namespace jx {

bool _RegularFile::readAll(std::string& data, std::size_t most) {
  const long long size = this->size();
  if (size >= 0 && static_cast<unsigned long long>(size) <= most)
    _reserveLarge(data, static_cast<std::size_t>(size) + 1);
  return RegularFile::readAll(data, most);
}

void (*_privateCopyHeld)(long long bytes) = nullptr;

_PrivateCopy::_PrivateCopy(const std::string& data, const Cuts& cuts) : mFd(-1), mError(0), mBytes(0) {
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

_PrivateCopy::~_PrivateCopy() {
  if (mFd < 0) return;
  ::close(mFd);
  if (_privateCopyHeld) _privateCopyHeld(-mBytes);
}

// Opening it anew starts a reader of its own at its first byte.
std::string _PrivateCopy::name() const { return mFd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(mFd); }

}  // namespace jx
