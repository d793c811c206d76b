// A main window built as at start-up, on an empty settings store.
#ifndef TESTS_JEXA_APP_FIXTURE_H
#define TESTS_JEXA_APP_FIXTURE_H

#include <QSettings>
#include <QTemporaryDir>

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

  QTemporaryDir mDir;
  std::unique_ptr<MainWindow> mWindow;
  JXView* mView = nullptr;
  QTabWidget* mEditors = nullptr;
};

#endif
