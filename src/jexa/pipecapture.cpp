#include "jexa/pipecapture.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

PipeCapture::PipeCapture() : mReadFd(-1), mWriteFd(-1), mSavedStdout(-1) {}

PipeCapture::~PipeCapture() { restore(); }

static void closeFd(int& fd) {
  if (fd >= 0) {
    while (::close(fd) < 0 && errno == EINTR) {}
    fd = -1;
  }
}

bool PipeCapture::open() {
  if (isOpen()) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) < 0) return false;
  // A script printing every tick must not wait for the next poll: room for
  // seconds of heavy printing, as much of it as the system grants.
  for (int size = 1 << 20; size > (64 << 10); size /= 2)
    if (::fcntl(fds[1], F_SETPIPE_SZ, size) >= 0) break;
  // Only the reader must not wait; writers wait when the pipe is full.
  int fl = ::fcntl(fds[0], F_GETFL);
  if (fl < 0 || ::fcntl(fds[0], F_SETFL, fl | O_NONBLOCK) < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  std::fflush(stdout);  // what was written before belongs to the old stdout
  int saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (::dup2(fds[1], STDOUT_FILENO) < 0) {
    if (saved >= 0) ::close(saved);
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  mReadFd = fds[0];
  mWriteFd = fds[1];
  mSavedStdout = saved;  // -1 when there was no stdout to keep
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  return true;
}

int PipeCapture::read(char* buf, int max) {
  if (mReadFd < 0 || max <= 0) return -1;
  for (;;) {
    ssize_t n = ::read(mReadFd, buf, static_cast<size_t>(max));
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  }
}

void PipeCapture::restore() {
  if (!isOpen()) return;
  std::fflush(stdout);
  if (mSavedStdout >= 0) {
    while (::dup2(mSavedStdout, STDOUT_FILENO) < 0 && errno == EINTR) {}
    closeFd(mSavedStdout);
  } else {
    // There was no stdout to give back: a sink keeps later writes harmless.
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::close(null);
    }
  }
  closeFd(mWriteFd);
  closeFd(mReadFd);
}
