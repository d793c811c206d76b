#ifndef TESTS_SUPPORT_PIPEWATCH_H
#define TESTS_SUPPORT_PIPEWATCH_H

/* While it lives, lets go whatever waits on the named pipe at path for a
   writer for longer than a few seconds, by opening it for writing: code
   that waits then goes on (and reads nothing), so a test that would hang
   says so instead. Nothing has any business holding the pipe that long;
   code that refuses it at once never meets the watch. */

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace jxtest {

class PipeWatch {
 public:
  explicit PipeWatch(const std::string& path) : mPath(path) {
    mThread = std::thread([this] {
      std::unique_lock<std::mutex> lock(mMutex);
      while (!mCondition.wait_for(lock, std::chrono::seconds(5), [this] { return mStopped; })) {
        const int fd = ::open(mPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          mWaitedOn = true;
          ::close(fd);
        }
      }
    });
  }
  ~PipeWatch() { stop(); }
  PipeWatch(const PipeWatch&) = delete;
  PipeWatch& operator=(const PipeWatch&) = delete;

  // Ends the watch: whether something waited on the pipe meanwhile.
  bool waitedOn() {
    stop();
    return mWaitedOn;
  }

 private:
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStopped = true;
    }
    mCondition.notify_all();
    if (mThread.joinable()) mThread.join();
  }

  const std::string mPath;
  std::mutex mMutex;
  std::condition_variable mCondition;
  bool mStopped = false;
  bool mWaitedOn = false;
  std::thread mThread;
};

}  // namespace jxtest

#endif
