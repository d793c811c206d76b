// Shared helpers of the main-window tests: reading the window's and the
// view's state, answering modal boxes from a timer, and catching std::cerr.
#ifndef TESTS_JEXA_APP_SUPPORT_H
#define TESTS_JEXA_APP_SUPPORT_H

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <Qsci/qsciscintilla.h>

#include "jexa/jxlexer.h"
#include "jexa/jxview.h"
#include "jexa/mainwindow.h"
#include "jx/script/universe.h"

class MainWindowTestAccess {
 public:
  static MainWindow::PlayState state(const MainWindow& w) { return w.mPlayState; }
  static jx::Universe* universe(const MainWindow& w) { return w.mUniverse; }
  static QTimer* timer(const MainWindow& w) { return w.mPlayTimer; }
  static QWidget* active(const MainWindow& w) { return w.mActiveScriptEditor; }
  static void setActive(MainWindow& w, QWidget* editor) { w.mActiveScriptEditor = editor; }
  static bool unsaved(const MainWindow& w, QWidget* editor) { return w.mUnsavedEditors.contains(editor); }
  static QString path(const MainWindow& w, QWidget* editor) { return w.mEditorFilePaths.value(editor); }
  // Called with each universe a load makes, before its script runs.
  static void onUniverseMade(MainWindow& w, void (*made)(jx::Universe&)) { w.mUniverseMade = made; }
  static QDockWidget* consoleDock(const MainWindow& w) { return w.mConsoleDock; }
  static QDockWidget* controlDock(const MainWindow& w) { return w.mControlDock; }
  static const char* keywordSet(const MainWindow& w) { return w.mKeywordSet; }
  // Frees the set so that it can be built again; the lexer is left without one.
  static void forgetKeywordSet(MainWindow& w) {
    if (w.mLexer) w.mLexer->mKeywords = nullptr;
    delete[] w.mKeywordSet;
    w.mKeywordSet = nullptr;
  }
};

class JXViewTestAccess {
 public:
  static int drawMode(const JXView& v) { return v.mDrawMode; }
  static int subdivs(const JXView& v) { return v.mNumSubdivs; }
  static int colourMode(const JXView& v) { return v.mColourMode; }
  static bool ssao(const JXView& v) { return v.mSSAO; }
  static float zoom(const JXView& v) { return v.mZoom; }
  static void setZoom(JXView& v, float z) { v.mZoom = z; }
  static jx::Universe* universe(const JXView& v) { return v.mUniverse; }
};

namespace apptest {

template <class T>
T* child(QObject& parent, const char* name) {
  return parent.findChild<T*>(QString::fromLatin1(name));
}

inline QAction* action(QObject& w, const char* name) { return child<QAction>(w, name); }

/* Answers the modal boxes that come up, in order, with the given buttons,
   and remembers the title and text of each. Polls from a timer so it also
   finds boxes opened inside nested event loops. */
class BoxAnswerer : public QObject {
 public:
  struct Seen {
    QString title;
    QString text;
  };
  // For a colour dialog: the colour it is given before it is accepted.
  QColor colour;

  explicit BoxAnswerer(std::initializer_list<QMessageBox::StandardButton> buttons) : mButtons(buttons) {
    connect(&mTimer, &QTimer::timeout, this, &BoxAnswerer::poll);
    mTimer.start(5);
  }
  const std::deque<Seen>& seen() const { return mSeen; }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      mSeen.push_back({box->windowTitle(), box->text()});
      QMessageBox::StandardButton b = mButtons.empty() ? QMessageBox::Cancel : mButtons.front();
      if (!mButtons.empty()) mButtons.pop_front();
      QAbstractButton* button = box->button(b);
      if (button)
        button->click();
      else
        box->reject();
    } else if (auto* dialog = qobject_cast<QColorDialog*>(modal)) {
      mSeen.push_back({dialog->windowTitle(), QString()});
      if (colour.isValid()) {
        dialog->setCurrentColor(colour);
        dialog->accept();
      } else {
        dialog->reject();
      }
    } else if (auto* other = qobject_cast<QDialog*>(modal)) {
      mSeen.push_back({other->windowTitle(), QString()});
      other->reject();
    }
  }

  QTimer mTimer;
  std::deque<QMessageBox::StandardButton> mButtons;
  std::deque<Seen> mSeen;
};

/* Runs f inside an event loop of its own and tells whether f asked the
   application to leave its event loops (QCoreApplication::exit). */
inline bool exitsEventLoop(const std::function<void()>& f) {
  QEventLoop loop;
  bool exited = false;
  QTimer::singleShot(0, [&] {
    f();
    exited = !loop.isRunning();
    loop.exit(0);
  });
  loop.exec();
  // QCoreApplication::exit also ends at once every event loop begun after it
  // (modal boxes among them) until the application's own loop has run: run
  // it once so the next test starts clean.
  if (exited) {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
  return exited;
}

/* Catches what is written to std::cerr while it lives. */
class CerrCapture {
 public:
  CerrCapture() : mOld(std::cerr.rdbuf(mBuffer.rdbuf())) {}
  ~CerrCapture() { std::cerr.rdbuf(mOld); }
  std::string text() const { return mBuffer.str(); }

 private:
  std::ostringstream mBuffer;
  std::streambuf* mOld;
};

inline void writeFile(const QString& path, const char* text) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
}

}  // namespace apptest

#endif
