// Test entry for suites that need a QApplication (widgets, GL views).
#include <QApplication>
#include <QGLFormat>
#include <clocale>
#include <cstdio>

#include <sys/stat.h>

#include "sanitizers.h"

#if JXTEST_ASAN
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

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

#if JXTEST_ASAN
/* Mesa's GL driver keeps memory in its own statics until the process ends,
   and is unloaded when the application closes its display: what it kept
   would then look leaked to the leak checker, with no name to suppress it
   by. One more reference keeps it loaded to the end. */
void keepGLDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
        return 0;
      },
      nullptr);
}
#else
void keepGLDriversLoaded() {}
#endif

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
  keepGLDriversLoaded();
  return failed;
}
