#ifndef TESTS_SUPPORT_BLOCKEDWRITER_H
#define TESTS_SUPPORT_BLOCKEDWRITER_H

/* Another program waiting to write into the named pipe at path, as a shell's
   `echo text > path` waits: a child process blocked in the pipe's open until
   a reader comes. Code that so much as opens the pipe wakes it, and the
   close that follows breaks its pipe: its write then kills it (SIGPIPE).
   Code that leaves the pipe alone leaves it waiting, and a reader of the
   test's own then gets the text and lets it end well. */

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace jxtest {

class BlockedWriter {
 public:
  BlockedWriter(const std::string& path, const std::string& text) : mPath(path) {
    mPid = ::fork();
    if (mPid == 0) {
      // Only calls a forked child of a threaded process may make.
      ::signal(SIGPIPE, SIG_DFL);
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) ::_exit(2);
      const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::_exit(written ? 0 : 3);
    }
    // Until it waits in the open (a step a millisecond; only a child that
    // never gets there takes the half minute).
    for (int step = 0; mPid > 0 && step < 30000 && !stillWaiting(); ++step)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~BlockedWriter() {
    if (mPid > 0 && !mReaped) {
      ::kill(mPid, SIGKILL);
      ::waitpid(mPid, nullptr, 0);
    }
  }
  BlockedWriter(const BlockedWriter&) = delete;
  BlockedWriter& operator=(const BlockedWriter&) = delete;

  /* Whether it still sleeps in the pipe's open. A woken writer is running
     at once (the wake-up makes it so), so this holds only while nothing has
     opened the pipe for reading since it began to wait. */
  bool stillWaiting() const {
    if (mPid <= 0 || mReaped) return false;
    const std::string proc = "/proc/" + std::to_string(mPid);
    std::ifstream stat(proc + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    long call = -1;
    std::ifstream(proc + "/syscall") >> call;
    return state == "S" && (call == SYS_openat || call == SYS_open);
  }

  /* Reads the pipe until the writer ends: true when it ended well (it
     wrote all its text: in got), false when it died (of a broken pipe) or
     did not end within half a minute (it is killed). */
  bool letGo(std::string* got) {
    if (mPid <= 0 || mReaped) return false;
    const int fd = ::open(mPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int status = 0; fd >= 0;) {
      char buffer[256];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        got->append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0 && ::waitpid(mPid, &status, WNOHANG) == mPid) {
        mReaped = true;
        ::close(fd);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) break;
      if (std::chrono::steady_clock::now() > deadline) break;
      pollfd p = {fd, POLLIN, 0};
      ::poll(&p, 1, 10);
    }
    if (fd >= 0) ::close(fd);
    return false;
  }

 private:
  const std::string mPath;
  pid_t mPid = -1;
  bool mReaped = false;
};

}  // namespace jxtest

#endif
