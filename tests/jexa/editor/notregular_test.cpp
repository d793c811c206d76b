// What another program puts under a script's name that is no regular file (a
// named pipe, a folder) is refused at once on every route that reads or
// writes a script, naming the file: the window never waits for a writer.
#include <QMenu>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "jexa/editor/editor_fixture.h"
#include "support/blockedwriter.h"
#include "support/pipewatch.h"

using editortest::bytesOf;
using editortest::Dialogs;

namespace {

enum class Kind { Pipe, Folder };

// Puts a pipe or a folder at path, in place of what stands there.
void makeAt(const QString& path, Kind kind) {
  const QByteArray name = QFile::encodeName(path);
  ::unlink(name.constData());
  if (kind == Kind::Pipe)
    ASSERT_EQ(::mkfifo(name.constData(), 0644), 0) << std::strerror(errno);
  else
    ASSERT_EQ(::mkdir(name.constData(), 0755), 0) << std::strerror(errno);
}

bool isStill(const QString& path, Kind kind) {
  struct stat s;
  return ::lstat(QFile::encodeName(path).constData(), &s) == 0 &&
         (kind == Kind::Pipe ? S_ISFIFO(s.st_mode) : S_ISDIR(s.st_mode));
}

enum class Route { Open, OpenInTheDialog, Example, MakeActive, Reload, Save, SaveAs };

// The example tree the window lists, and one folder of the test's own in it.
QString exampleFolder() { return QCoreApplication::applicationDirPath() + "/scripts/ex/zz_not_regular"; }
struct ExampleFolder {
  ExampleFolder() { QDir().mkpath(exampleFolder()); }
  ~ExampleFolder() { QDir(exampleFolder()).removeRecursively(); }
};

/* Each route, for a named pipe and for a folder put where a script's file
   stands or is to stand: File > Open (by name, and in the dialog), an entry
   of the Examples menu made while it was a script, making its tab active,
   Reload, Save of its edited tab (whose change check reads the file) and
   Save As onto it (a folder reached by the name without ".lua"). Each is
   refused at once in one line or box that names the file and what it is;
   no tab is made, the tab keeps its text and its edits stay unsaved, and
   the pipe or folder stays what it was. */
TEST_F(EditorTest, WhatIsNoRegularFileIsRefusedOnEveryRoute) {
  const QString dir = QFileInfo(mDir.path()).canonicalFilePath();
  ExampleFolder examples;
  const struct {
    const char* name;
    Route route;
  } routes[] = {
      {"open", Route::Open},         {"dialog", Route::OpenInTheDialog}, {"example", Route::Example},
      {"active", Route::MakeActive}, {"reload", Route::Reload},          {"save", Route::Save},
      {"saveas", Route::SaveAs},
  };
  for (const auto& route : routes) {
    for (const Kind kind : {Kind::Pipe, Kind::Folder}) {
      const QString module = QString::fromLatin1(route.name) + (kind == Kind::Pipe ? "_pipe" : "_folder");
      const std::string at = module.toStdString();
      if (route.route == Route::OpenInTheDialog && kind == Kind::Folder) continue;  // the dialog enters it
      const QString p = (route.route == Route::Example ? exampleFolder() : dir) + "/" + module + ".lua";
      const QString why = kind == Kind::Pipe ? QStringLiteral("not a regular file but a named pipe")
                                             : QString::fromLocal8Bit(std::strerror(EISDIR));
      QsciScintilla* e = nullptr;
      QString shown;
      QAction* example = nullptr;
      // The script as it stood before another program put the pipe or the
      // folder there.
      if (route.route == Route::Example) {
        editortest::writeBytes(p, "return {}\n");
        w().buildExamplesMenu();
        for (QMenu* menu : w().findChildren<QMenu*>())
          if (menu->title() == "zz_not_regular")
            for (QAction* a : menu->actions())
              if (a->text() == module) example = a;
        ASSERT_NE(example, nullptr) << at;
      } else if (route.route == Route::MakeActive || route.route == Route::Reload || route.route == Route::Save) {
        w().openFile(file((module + ".lua").toUtf8().constData(), "local M = {}\nreturn M\n"));
        e = current();
        ASSERT_EQ(path(e), p) << at;
        if (route.route == Route::Reload) w().makeCurrentScriptActive();
        if (route.route == Route::Save) e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
        shown = e->text();
      }
      QsciScintilla* saveAsFrom = nullptr;
      if (route.route == Route::SaveAs) {
        // Saved as from another tab, onto the script's name.
        w().openFile(file((module + "_from.lua").toUtf8().constData(), "x = 1\n"));
        saveAsFrom = current();
        saveAsFrom->insertAt(QStringLiteral("-- mine\n"), 0, 0);
      }
      makeAt(p, kind);
      if (HasFatalFailure()) return;
      std::unique_ptr<jxtest::PipeWatch> watch;
      if (kind == Kind::Pipe) watch.reset(new jxtest::PipeWatch(QFile::encodeName(p).toStdString()));
      const int tabs = mEditors->count();

      std::string err;
      QString boxes;
      {
        apptest::CerrCapture cerr;
        Dialogs d;
        d.press(QMessageBox::Ok);
        switch (route.route) {
          case Route::Open: w().openFile(p); break;
          case Route::OpenInTheDialog:
            d.pick({p});
            act("action_Open")->trigger();
            break;
          case Route::Example: example->trigger(); break;
          case Route::MakeActive: w().makeCurrentScriptActive(); break;
          case Route::Reload: act("actionReload")->trigger(); break;
          case Route::Save: act("action_Save")->trigger(); break;
          case Route::SaveAs:
            d.pick({kind == Kind::Folder ? dir + "/" + module : p});
            act("actionSave_As")->trigger();
            break;
        }
        err = cerr.text();
        boxes = d.log();
      }
      if (watch) {
        EXPECT_FALSE(watch->waitedOn()) << at << ": the window waited on the pipe for a writer";
      }
      EXPECT_TRUE(isStill(p, kind)) << at;
      EXPECT_EQ(mEditors->count(), tabs) << at;
      const QString cannotWrite = "box: Application / Cannot write file " + p + ":\n" + why + ".\n";
      switch (route.route) {
        case Route::Open:
        case Route::OpenInTheDialog:
        case Route::Example:
          EXPECT_EQ(err, ("Cannot open " + p + ": " + why + ".\n").toStdString()) << at;
          EXPECT_EQ(boxes, route.route == Route::OpenInTheDialog ? "file: Open File\n" : "") << at;
          break;
        case Route::MakeActive:
        case Route::Reload:
          EXPECT_EQ(err, ("Cannot run " + p + ": " + why + ".\n").toStdString()) << at;
          EXPECT_EQ(boxes.toStdString(), "") << at;
          EXPECT_EQ(active(), e) << at;
          EXPECT_EQ(state(), MainWindow::STATE_ERROR) << at;
          break;
        case Route::Save:
          EXPECT_EQ(boxes, cannotWrite) << at << ": " << boxes.toStdString();
          EXPECT_TRUE(unsaved(e)) << at;
          break;
        case Route::SaveAs:
          EXPECT_EQ(boxes, "file: Save As...\n" + cannotWrite) << at << ": " << boxes.toStdString();
          EXPECT_TRUE(unsaved(saveAsFrom)) << at;
          EXPECT_EQ(path(saveAsFrom), dir + "/" + module + "_from.lua") << at;
          break;
      }
      if (e) {
        EXPECT_EQ(e->text().toStdString(), shown.toStdString()) << at;
      }
      // The window answers: the next thing asked of it is done.
      act("actionNew_2")->trigger();
      EXPECT_EQ(mEditors->count(), tabs + 1) << at;
    }
  }
}

/* Another program waiting to write into a pipe at a script's name is left
   waiting by each refusal: File > Open, Reload of the tab whose file it
   became, and the change check of that tab's Save. Opening the pipe, even
   without waiting, would wake it, and the close its write then meets would
   kill it. A reader that comes later gets its text. */
TEST_F(EditorTest, AWriterWaitingOnAPipeOutlivesItsRefusal) {
  const QString dir = QFileInfo(mDir.path()).canonicalFilePath();
  for (const Route route : {Route::Open, Route::Reload, Route::Save}) {
    const QString module = route == Route::Open ? "wopen" : route == Route::Reload ? "wreload" : "wsave";
    const QString p = dir + "/" + module + "_ex.lua";
    const std::string at = module.toStdString();
    if (route != Route::Open) {
      w().openFile(file((module + "_ex.lua").toUtf8().constData(), "local M = {}\nreturn M\n"));
      ASSERT_EQ(path(current()), p) << at;
      w().makeCurrentScriptActive();
      if (route == Route::Save) current()->insertAt(QStringLiteral("-- mine\n"), 0, 0);
    }
    makeAt(p, Kind::Pipe);
    if (HasFatalFailure()) return;
    jxtest::BlockedWriter writer(QFile::encodeName(p).toStdString(), "hello\n");
    ASSERT_TRUE(writer.stillWaiting()) << at;
    std::string err;
    QString boxes;
    {
      apptest::CerrCapture cerr;
      Dialogs d;
      d.press(QMessageBox::Ok);
      if (route == Route::Open) w().openFile(p);
      if (route == Route::Reload) act("actionReload")->trigger();
      if (route == Route::Save) act("action_Save")->trigger();
      err = cerr.text();
      boxes = d.log();
    }
    EXPECT_NE(err + boxes.toStdString(), "") << at << ": no refusal";
    EXPECT_TRUE(writer.stillWaiting()) << at;
    std::string got;
    EXPECT_TRUE(writer.letGo(&got)) << at << ": the writer died";
    EXPECT_EQ(got, "hello\n") << at;
  }
}

}  // namespace
