// A main window built as at start-up, on an empty settings store.
#ifndef TESTS_JEXA_APP_FIXTURE_H
#define TESTS_JEXA_APP_FIXTURE_H

#include <QKeySequence>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "jexa/app/app_support.h"

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QSettings(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa")).clear();
    ASSERT_TRUE(mDir.isValid());
    mWindow.reset(new MainWindow());
    mView = apptest::child<JXView>(*mWindow, "jxview");
    mEditors = apptest::child<QTabWidget>(*mWindow, "editors");
    ASSERT_NE(mView, nullptr);
    ASSERT_NE(mEditors, nullptr);
  }
  void TearDown() override { mWindow.reset(); }

  MainWindow& w() { return *mWindow; }
  MainWindow::PlayState state() const { return MainWindowTestAccess::state(*mWindow); }
  jx::Universe* universe() const { return MainWindowTestAccess::universe(*mWindow); }
  QTimer* timer() const { return MainWindowTestAccess::timer(*mWindow); }
  QAction* act(const char* name) { return apptest::action(*mWindow, name); }
  double time() const { return universe() ? universe()->time() : -1.0; }
  QsciScintilla* console() { return w().findChild<QsciScintilla*>(QStringLiteral("console")); }

  // A script file in this test's folder, opened in a new tab (made current).
  QWidget* openScript(const char* module, const char* text) {
    const QString path = mDir.filePath(QString::fromLatin1(module) + QStringLiteral(".lua"));
    apptest::writeFile(path, text);
    mWindow->newEditor(new QFile(path));
    return mEditors->currentWidget();
  }
  QString scriptPath(const char* module) const {
    return mDir.filePath(QString::fromLatin1(module) + QStringLiteral(".lua"));
  }
  // A tab beside the script, notes.lua, with an edit not saved.
  QsciScintilla* unsavedTab() {
    auto* edit = qobject_cast<QsciScintilla*>(openScript("notes", "x = 1\n"));
    edit->insertAt(QStringLiteral("-- mine\n"), 0, 0);
    EXPECT_TRUE(MainWindowTestAccess::unsaved(w(), edit));
    return edit;
  }
  // Saves that tab with Ctrl+S, as a user would: its file holds the edit.
  void saveWithCtrlS(QsciScintilla* edit) {
    mEditors->setCurrentWidget(edit);
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    ASSERT_EQ(act("action_Save")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(MainWindowTestAccess::unsaved(w(), edit));
    QFile saved(scriptPath("notes"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "-- mine\nx = 1\n");
  }

  QTemporaryDir mDir;
  std::unique_ptr<MainWindow> mWindow;
  JXView* mView = nullptr;
  QTabWidget* mEditors = nullptr;
};

#endif
