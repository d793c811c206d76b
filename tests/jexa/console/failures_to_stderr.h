// While a main window lives, stdout is its capture's pipe and the runner's
// failure messages would end in the console: repeat them on C stderr, which
// is never captured.
#ifndef TESTS_JEXA_CONSOLE_FAILURES_TO_STDERR_H
#define TESTS_JEXA_CONSOLE_FAILURES_TO_STDERR_H

#include <cstdio>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace consoletest {

struct FailuresToStderr : ::testing::EmptyTestEventListener {
  struct stat mStdout {};
  FailuresToStderr() { fstat(1, &mStdout); }
  // Descriptor 1 is still what the runner started with.
  bool stdoutIsOriginal() const {
    struct stat now {};
    return fstat(1, &now) == 0 && now.st_dev == mStdout.st_dev && now.st_ino == mStdout.st_ino;
  }
  void OnTestPartResult(const ::testing::TestPartResult& r) override {
    if (r.failed() && !stdoutIsOriginal())
      std::fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                   r.message());
  }
};

inline const bool kFailuresToStderr = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailuresToStderr);
  return true;
}();

}  // namespace consoletest

#endif
