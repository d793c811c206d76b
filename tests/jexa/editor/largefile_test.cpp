// Script files a tab cannot hold (larger than the most it takes, or than
// memory takes) or cannot read: every route says so and the window lives on;
// a file that cannot be opened in a tab is named with the reason.
#include <QByteArray>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "jexa/editor/editor_fixture.h"
#include "jexa/scriptfile.h"
#include "jx/limits/capped.h"
#include "support/fileconditions.h"
#include "support/sanitizers.h"

using editortest::bytesOf;
using editortest::Dialogs;

namespace {

// While it lives, a tab holds at most most bytes of a script's file.
class LargestScript {
 public:
  explicit LargestScript(long long most) : mOld(MainWindow::sLargestScriptBytes) {
    MainWindow::sLargestScriptBytes = most;
  }
  ~LargestScript() { MainWindow::sLargestScriptBytes = mOld; }

 private:
  long long mOld;
};

const QByteArray kModule = "local M = {}\nreturn M\n";

// The module, with a comment that makes it size bytes long.
QByteArray moduleOf(long long size) {
  QByteArray bytes = kModule + "-- ";
  bytes += QByteArray(static_cast<int>(size) - bytes.size() - 1, 'x');
  return bytes + "\n";
}

// The file at p made size bytes long in place, as another program writes
// a large file: sparse past the module's bytes, so it takes no room.
void growInPlace(const QString& p, long long size) {
  const int fd = ::open(QFile::encodeName(p).constData(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(::pwrite(fd, kModule.constData(), static_cast<std::size_t>(kModule.size()), 0), kModule.size());
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << std::strerror(errno);
  ::close(fd);
}

long long sizeOf(const QString& p) {
  struct stat s;
  return ::stat(QFile::encodeName(p).constData(), &s) == 0 ? static_cast<long long>(s.st_size) : -1;
}

std::string tooLarge(long long size, long long most) {
  return "File too large: it holds " + std::to_string(size) + " bytes, more than the " + std::to_string(most) +
         " a tab holds";
}

enum class Route { Open, Reload, MakeActive, Save };

/* A script's file of each size at the edge of what a tab holds, met on
   each route: File > Open, Reload of the active tab and making a tab
   active after another program made its file that large, and Save of an
   edited tab. A file the tab holds is opened or taken; a larger one is
   "too large" in the one line each route says, the tab keeps its text, and
   the window answers the next command. Save asks before it writes over
   another size than the tab last read or wrote, without a read. The most a
   tab holds is lowered for the rows at the edge, so that a file there takes
   no gigabytes; the rows at the real most are sparse files, and go only by
   routes that run no script (one would read them whole). */
TEST_F(EditorTest, AFileLargerThanATabHoldsIsTooLargeOnEveryRoute) {
  const struct {
    const char* name;
    long long most;  // 0: as the program has it
    long long size;
  } sizes[] = {
      {"the most", 4096, 4096},
      {"one past the most", 4096, 4097},
      {"one past the real most", 0, kLargestScriptBytes + 1},
      {"past what a QByteArray takes", 0, 2147483623LL},
      {"the largest int", 0, INT_MAX},
  };
  const struct {
    const char* name;
    Route route;
  } routes[] = {
      {"open", Route::Open}, {"reload", Route::Reload}, {"active", Route::MakeActive}, {"save", Route::Save}};
  int n = 0;
  for (const auto& size : sizes) {
    for (const auto& route : routes) {
      const bool real = size.most == 0;
      if (real && (route.route == Route::Reload || route.route == Route::MakeActive)) continue;
      const std::string at = std::string(size.name) + ", " + route.name;
      LargestScript most(real ? MainWindow::sLargestScriptBytes : size.most);
      const long long limit = MainWindow::sLargestScriptBytes;
      const bool fits = size.size <= limit;
      const QString p = mDir.filePath("large" + QString::number(n++) + ".lua");
      // What another program makes of the file.
      const auto makeIt = [&]() {
        if (real)
          growInPlace(p, size.size);
        else
          editortest::writeBytes(p, moduleOf(size.size));
      };
      QsciScintilla* e = nullptr;
      if (route.route == Route::Open) {
        makeIt();
      } else {
        editortest::writeBytes(p, kModule);
        w().openFile(p);
        e = current();
        ASSERT_EQ(path(e), p) << at;
        if (route.route == Route::Reload) w().makeCurrentScriptActive();
        if (route.route == Route::Save) e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
        makeIt();
      }
      if (HasFatalFailure()) return;
      const QString shown = e ? e->text() : QString();
      const int tabs = mEditors->count();
      std::string err;
      QString boxes;
      {
        apptest::CerrCapture cerr;
        Dialogs d;
        d.press(QMessageBox::No);
        switch (route.route) {
          case Route::Open: w().openFile(p); break;
          case Route::Reload: act("actionReload")->trigger(); break;
          case Route::MakeActive: w().makeCurrentScriptActive(); break;
          case Route::Save: act("action_Save")->trigger(); break;
        }
        err = cerr.text();
        boxes = d.log();
      }
      const std::string said =
          "Warning: " + QFile::encodeName(p).toStdString() + " could not be read (" + tooLarge(size.size, limit) +
          "): the tab keeps its text, what runs is the file on disk, and a save over it asks first.\n";
      switch (route.route) {
        case Route::Open:
          EXPECT_EQ(err, fits ? "" : "Cannot open " + QFile::encodeName(p).toStdString() + ": " +
                                         tooLarge(size.size, limit) + ".\n")
              << at;
          EXPECT_EQ(mEditors->count(), tabs + (fits ? 1 : 0)) << at;
          if (fits) {
            EXPECT_EQ(current()->text().toUtf8(), moduleOf(size.size)) << at;
          }
          break;
        case Route::Reload:
        case Route::MakeActive:
          EXPECT_EQ(active(), e) << at;
          EXPECT_EQ(err, fits ? "" : said) << at;
          EXPECT_EQ(e->text().toUtf8(), fits ? moduleOf(size.size) : shown.toUtf8()) << at;
          EXPECT_FALSE(unsaved(e)) << at;
          break;
        case Route::Save:
          EXPECT_EQ(boxes, editortest::changedOnDiskBox(p)) << at;
          EXPECT_EQ(sizeOf(p), size.size) << at;
          EXPECT_TRUE(unsaved(e)) << at;
          EXPECT_EQ(e->text(), shown) << at;
          break;
      }
      if (!fits && route.route != Route::Open) {
        EXPECT_EQ(err.find("its tab now shows"), std::string::npos) << at;
      }
      // The window answers: the next thing asked of it is done.
      act("actionNew_2")->trigger();
      EXPECT_EQ(mEditors->count(), tabs + 1 + (route.route == Route::Open && fits ? 1 : 0)) << at;
      ::unlink(QFile::encodeName(p).constData());
    }
  }
}

/* A file of the very size the tab last wrote, but larger than a tab holds
   (the tab's text grew past it), rewritten by another program: the check
   cannot read it, and the save asks, saying why; No keeps the file. */
TEST_F(EditorTest, AFileOfTheSizeLastWrittenButTooLargeIsAskedAbout) {
  LargestScript most(4096);
  const QString p = file("grown.lua", kModule);
  w().openFile(p);
  QsciScintilla* e = current();
  ASSERT_EQ(path(e), p);
  e->setText(QString::fromUtf8(moduleOf(5000)));
  {
    Dialogs d;
    act("action_Save")->trigger();
    EXPECT_EQ(d.log().toStdString(), "");
  }
  ASSERT_EQ(bytesOf(p), moduleOf(5000));
  const QByteArray theirs = moduleOf(5000).replace('x', 'y');
  editortest::writeBytes(p, theirs);
  e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
  {
    Dialogs d;
    d.press(QMessageBox::No);
    act("action_Save")->trigger();
    EXPECT_EQ(d.log(), editortest::notReadBox(p, QString::fromStdString(tooLarge(5000, 4096))));
  }
  EXPECT_EQ(bytesOf(p), theirs);
  EXPECT_TRUE(unsaved(e));
}

/* Without a most of the tab's to stop it first, a file past what one
   QByteArray holds (the read takes one byte past the file's end) is too
   large, and no allocation is asked for: the sizes at the edge, and the
   largest int. A read that memory cannot hold (the process's address space
   capped just above what it maps, for that one open) is refused with the
   reason. Neither ends anything. AddressSanitizer ends the process at a
   refused allocation, where a plain build throws: it runs the first part
   alone. */
TEST_F(EditorTest, AReadPastWhatMemoryHoldsIsRefusedAndEndsNothing) {
  LargestScript most(LLONG_MAX);
  const long long largest = kLargestByteArray - 1;
  const struct {
    long long size;
    bool capped;  // by the address space, not the size
  } rows[] = {
      {largest + 1, false},
      {largest + 2, false},
      {INT_MAX, false},
      {256LL << 20, true},
  };
  for (const auto& row : rows) {
    const std::string at = std::to_string(row.size);
    if (row.capped && JXTEST_ASAN) continue;
    const QString p = mDir.filePath("past.lua");
    growInPlace(p, row.size);
    if (HasFatalFailure()) return;
    const int tabs = mEditors->count();
    std::string err;
    {
      apptest::CerrCapture cerr;
      struct rlimit old;
      ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
      if (row.capped) {
        const struct rlimit cap = {static_cast<rlim_t>(jxtest::mappedBytes() + (64LL << 20)), old.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &cap), 0) << std::strerror(errno);
      }
      w().openFile(p);
      ::setrlimit(RLIMIT_AS, &old);
      err = cerr.text();
    }
    EXPECT_EQ(err, "Cannot open " + QFile::encodeName(p).toStdString() + ": " +
                       (row.capped ? std::string(std::strerror(ENOMEM)) : tooLarge(row.size, largest)) + ".\n")
        << at;
    EXPECT_EQ(mEditors->count(), tabs) << at;
    act("actionNew_2")->trigger();
    EXPECT_EQ(mEditors->count(), tabs + 1) << at;
    ::unlink(QFile::encodeName(p).constData());
  }
}

/* The most a tab holds is the most whose text the editor takes: the text
   goes to it as UTF-8, for which Qt sets aside three bytes a character in
   one QByteArray, and each byte of the file may show as a character of
   three bytes (U+FFFD). That room can be had (asked for, not filled); one
   byte more of a script could not. */
TEST_F(EditorTest, TheMostATabHoldsIsWhatTheEditorsTextTakes) {
  const long long room = 3 * kLargestScriptBytes;
  ASSERT_LE(room, INT_MAX);
  EXPECT_NO_THROW(QByteArray(static_cast<int>(room), Qt::Uninitialized));
  ASSERT_LE(room + 3, INT_MAX);
  // AddressSanitizer ends the process where Qt's malloc is refused.
  if (!JXTEST_ASAN) {
    EXPECT_THROW(QByteArray(static_cast<int>(room + 3), Qt::Uninitialized), std::bad_alloc);
  }
}

/* File > Open, by name and in the dialog, of a file no tab can show: one
   larger than a tab holds, one the user may not read, one in a folder he
   may not enter, one that is gone (by name only: the dialog picks none).
   No tab, and one console line that names the file and says why, as for a
   pipe or a folder. As root, the user is nobody. */
TEST_F(EditorTest, AFileThatCannotBeOpenedIsNamedWithTheReason) {
  LargestScript most(64);
  // Nobody reaches the test's folder.
  ASSERT_EQ(::chmod(QFile::encodeName(mDir.path()).constData(), 0755), 0);
  const QString shut = mDir.filePath("shut");
  ASSERT_TRUE(QDir().mkpath(shut));
  const QString large = file("large.lua", moduleOf(65)), unreadable = file("unreadable.lua", kModule),
                inShut = shut + "/inside.lua", gone = mDir.filePath("gone.lua");
  editortest::writeBytes(inShut, kModule);
  ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0200), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(shut).constData(), 0), 0);
  const struct {
    const QString& path;
    std::string why;
  } rows[] = {
      {large, tooLarge(65, 64)},
      {unreadable, std::strerror(EACCES)},
      {inShut, std::strerror(EACCES)},
      {gone, std::strerror(ENOENT)},
  };
  // The window is shown, and its view reads its shaders, as the test's own
  // user: nobody may not reach the build's folder (a clone in a folder of
  // mode 0700), where each shader it could not read added a line.
  {
    apptest::CerrCapture cerr;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    mView->updateGL();
  }
  for (const bool inTheDialog : {false, true}) {
    for (const auto& row : rows) {
      const std::string at = row.path.toStdString() + (inTheDialog ? " in the dialog" : " by name");
      if (inTheDialog && (&row.path == &gone || &row.path == &inShut)) continue;
      const int tabs = mEditors->count();
      std::string err;
      QString boxes;
      {
        std::unique_ptr<jxtest::FileSystemUser> nobody;
        if (jxtest::runsAsRoot()) nobody.reset(new jxtest::FileSystemUser(jxtest::nobodyUser(), jxtest::nobodyGroup()));
        apptest::CerrCapture cerr;
        Dialogs d;
        if (inTheDialog) {
          d.pick({row.path});
          act("action_Open")->trigger();
        } else {
          w().openFile(row.path);
        }
        err = cerr.text();
        boxes = d.log();
      }
      EXPECT_EQ(err, "Cannot open " + QFile::encodeName(row.path).toStdString() + ": " + row.why + ".\n") << at;
      EXPECT_EQ(boxes, inTheDialog ? "file: Open File\n" : "") << at;
      EXPECT_EQ(mEditors->count(), tabs) << at;
    }
  }
  ::chmod(QFile::encodeName(shut).constData(), 0755);
}

}  // namespace
