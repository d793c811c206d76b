// Test entry for suites that need a QApplication (widgets, GL views).
#include <QApplication>
#include <QGLFormat>
#include <clocale>
#include <cstdio>

#include <sys/stat.h>

#include "jexa/gldriverhold.h"

#include <gtest/gtest.h>

namespace {

// While a main window lives, stdout is its capture's pipe and the runner's
// failure messages would end in the console: repeat them on C stderr, which
// is never captured.
struct FailuresToStderr : ::testing::EmptyTestEventListener {
  struct stat mStdout {};
  FailuresToStderr() { fstat(1, &mStdout); }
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

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailuresToStderr);
  // Pixel tests read exact colours: no multisampling.
  QGLFormat fmt = QGLFormat::defaultFormat();
  fmt.setSampleBuffers(false);
  QGLFormat::setDefaultFormat(fmt);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const int failed = RUN_ALL_TESTS();
  holdGLDriversToExit();
  return failed;
}
