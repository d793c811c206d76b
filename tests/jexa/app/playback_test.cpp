// Start-up, settings, loading, playback and the window-level commands.
#include <QAbstractButton>
#include <QAccessible>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QSettings>
#include <QToolBar>
#include <QUrl>

#include <cstdio>

#include "jexa/app/app_fixture.h"

using apptest::BoxAnswerer;
using apptest::CerrCapture;

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

namespace {

const char* const kGoodScript =
    "local M = {}\n"
    "function M.setup() end\n"
    "function M.update(dt) end\n"
    "return M\n";

TEST_F(WindowTest, EmptyStoreStartsNormalWithoutLineNumbersAndTheFirstScriptLoaded) {
  // As main shows it with "window/maximised" unset.
  QSettings settings(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa"));
  EXPECT_FALSE(settings.value(QStringLiteral("window/maximised"), false).toBool());
  w().show();
  EXPECT_FALSE(w().isMaximized());
  EXPECT_FALSE(act("actionShowLineNumbers")->isChecked());

  ASSERT_EQ(mEditors->count(), 1);
  EXPECT_EQ(mEditors->tabText(0), QStringLiteral("intro_ex.lua"));
  EXPECT_EQ(MainWindowTestAccess::path(w(), mEditors->widget(0)),
            QCoreApplication::applicationDirPath() + QStringLiteral("/scripts/ex/basic/intro_ex.lua"));
  EXPECT_EQ(MainWindowTestAccess::active(w()), mEditors->widget(0));
  EXPECT_FALSE(mEditors->tabIcon(0).isNull());
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  ASSERT_NE(universe(), nullptr);
  EXPECT_EQ(JXViewTestAccess::universe(*mView), universe());
  EXPECT_EQ(time(), 0.0);
  EXPECT_EQ(timer(), nullptr);
  EXPECT_FALSE(act("actionPlay")->isChecked());
  EXPECT_FALSE(w().windowIcon().isNull());
}

TEST_F(WindowTest, DestructorWritesWindowModeAndLineNumbers) {
  w().showMaximized();
  act("actionShowLineNumbers")->setChecked(true);
  mWindow.reset();
  QSettings settings(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa"));
  EXPECT_TRUE(settings.value(QStringLiteral("window/maximised")).toBool());
  EXPECT_TRUE(settings.value(QStringLiteral("editor/showLineNumbers")).toBool());

  // The next window reads the line-number option back.
  mWindow.reset(new MainWindow());
  EXPECT_TRUE(act("actionShowLineNumbers")->isChecked());
  w().show();
  mWindow.reset();
  EXPECT_FALSE(QSettings(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa"))
                   .value(QStringLiteral("window/maximised"))
                   .toBool());
}

TEST_F(WindowTest, PlayPauseAndStepDriveTheStateTheTimerAndTime) {
  QAction* play = act("actionPlay");
  play->setChecked(true);
  EXPECT_EQ(state(), MainWindow::STATE_PLAYING);
  ASSERT_NE(timer(), nullptr);
  EXPECT_TRUE(timer()->isActive());
  EXPECT_EQ(timer()->interval(), 10);
  EXPECT_EQ(time(), 0.0);  // the first tick sees time 0

  for (int i = 0; i < 3; ++i) QMetaObject::invokeMethod(timer(), "timeout");
  EXPECT_NEAR(time(), 0.03, 1e-12);

  // Play again while playing changes nothing.
  w().play();
  EXPECT_EQ(state(), MainWindow::STATE_PLAYING);

  play->setChecked(false);
  EXPECT_EQ(state(), MainWindow::STATE_PAUSED);
  EXPECT_FALSE(timer()->isActive());
  EXPECT_NEAR(time(), 0.03, 1e-12);

  // Step while playing: one update, timer stopped, paused, Play unchecked.
  play->setChecked(true);
  w().step();
  EXPECT_EQ(state(), MainWindow::STATE_PAUSED);
  EXPECT_FALSE(timer()->isActive());
  EXPECT_FALSE(play->isChecked());
  EXPECT_NEAR(time(), 0.04, 1e-12);

  // play() and pause() leave the action alone.
  w().play();
  EXPECT_TRUE(timer()->isActive());
  EXPECT_FALSE(play->isChecked());
  w().pause();
  EXPECT_EQ(state(), MainWindow::STATE_PAUSED);
  EXPECT_FALSE(timer()->isActive());

  w().simulateOneStepNoViewUpdate();
  EXPECT_NEAR(time(), 0.05, 1e-12);
}

// A screen reader's Toggle on the tool bar's Play box calls the button's
// toggle(), where the mouse clicks it: both must play and pause alike.
TEST_F(WindowTest, ReaderToggleAndClickOnThePlayBoxPlayAndPause) {
  w().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  QAction* play = act("actionPlay");
  QToolBar* bar = apptest::child<QToolBar>(w(), "toolBar");
  auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(play));
  ASSERT_NE(button, nullptr);
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(face, nullptr);
  QAccessibleActionInterface* reader = face->actionInterface();
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(reader->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});

  const std::function<void()> routes[] = {
      [&] { reader->doAction(QAccessibleActionInterface::toggleAction()); },
      [&] { QTest::mouseClick(button, Qt::LeftButton); },
  };
  double before = time();
  for (const auto& press : routes) {
    press();
    EXPECT_EQ(state(), MainWindow::STATE_PLAYING);
    EXPECT_TRUE(play->isChecked());
    EXPECT_TRUE(button->isChecked());
    ASSERT_NE(timer(), nullptr);
    EXPECT_TRUE(timer()->isActive());
    QMetaObject::invokeMethod(timer(), "timeout");
    EXPECT_NEAR(time(), before + 0.01, 1e-12);
    before = time();

    press();
    EXPECT_EQ(state(), MainWindow::STATE_PAUSED);
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(timer()->isActive());
  }

  // Refused with nothing loaded: the box does not stay checked.
  {
    CerrCapture cerr;
    openScript("broken", "return nil +\n");
    w().makeCurrentScriptActive();
    EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  }
  reader->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  EXPECT_FALSE(play->isChecked());
  EXPECT_FALSE(button->isChecked());
}

TEST_F(WindowTest, ReloadWhilePlayingKeepsTheTimerAndStepsTheNewUniverse) {
  act("actionPlay")->setChecked(true);
  QMetaObject::invokeMethod(timer(), "timeout");
  jx::Universe* before = universe();
  w().reload();
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  EXPECT_NE(universe(), nullptr);
  EXPECT_EQ(time(), 0.0);
  EXPECT_TRUE(timer()->isActive());
  EXPECT_TRUE(act("actionPlay")->isChecked());
  QMetaObject::invokeMethod(timer(), "timeout");
  EXPECT_NEAR(time(), 0.01, 1e-12);
  (void)before;
}

TEST_F(WindowTest, MakeCurrentScriptActiveMovesTheIconAndLoadsOnlyAnotherTab) {
  jx::Universe* first = universe();
  w().makeCurrentScriptActive();  // the current tab is the active one
  EXPECT_EQ(universe(), first);

  QWidget* other = openScript("jexa_app_good", kGoodScript);
  EXPECT_EQ(MainWindowTestAccess::active(w()), mEditors->widget(0));
  act("actionMakeCurrentScriptActive")->trigger();
  EXPECT_EQ(MainWindowTestAccess::active(w()), other);
  EXPECT_TRUE(mEditors->tabIcon(0).isNull());
  EXPECT_FALSE(mEditors->tabIcon(1).isNull());
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  EXPECT_NE(universe(), nullptr);
}

struct BrokenScript {
  const char* module;
  const char* text;
  bool failsInSetup;  // else only when stepped
  const char* message;
};

class BrokenScriptTest : public WindowTest, public ::testing::WithParamInterface<BrokenScript> {};

TEST_P(BrokenScriptTest, EndsInTheFailedStateWithItsMessageAndReloadRecovers) {
  const BrokenScript& s = GetParam();
  QWidget* tab = openScript(s.module, s.text);
  {
    CerrCapture cerr;
    w().makeCurrentScriptActive();
    if (s.failsInSetup) {
      EXPECT_NE(cerr.text().find(s.message), std::string::npos) << cerr.text();
    } else {
      EXPECT_EQ(state(), MainWindow::STATE_LOADED);
      EXPECT_EQ(cerr.text(), "");
      // A tick while playing: the message once, no universe, Play off.
      act("actionPlay")->setChecked(true);
      QMetaObject::invokeMethod(timer(), "timeout");
      EXPECT_NE(cerr.text().find(s.message), std::string::npos) << cerr.text();
      EXPECT_EQ(cerr.text().find(s.message), cerr.text().rfind(s.message));
      EXPECT_FALSE(timer()->isActive());
      EXPECT_FALSE(act("actionPlay")->isChecked());
    }
    ASSERT_FALSE(cerr.text().empty());
    EXPECT_EQ(cerr.text().back(), '\n');
  }
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  EXPECT_EQ(universe(), nullptr);
  EXPECT_EQ(JXViewTestAccess::universe(*mView), nullptr);

  // Nothing plays or steps until the next load.
  act("actionPlay")->setChecked(true);
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  EXPECT_TRUE(timer() == nullptr || !timer()->isActive());
  w().step();
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  {
    CerrCapture cerr;
    w().runScript(QStringLiteral("x = 1"));
    EXPECT_EQ(cerr.text(), "Script must be active and universe successfully loaded to run a command.\n");
  }
  act("actionPlay")->setChecked(false);

  apptest::writeFile(scriptPath(s.module), kGoodScript);
  w().reload();
  EXPECT_EQ(MainWindowTestAccess::active(w()), tab);
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  ASSERT_NE(universe(), nullptr);
  w().step();
  EXPECT_EQ(state(), MainWindow::STATE_PAUSED);
  EXPECT_NEAR(time(), 0.01, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, BrokenScriptTest,
    ::testing::Values(
        BrokenScript{"jexa_app_bad_setup",
                     "local M = {}\nfunction M.setup() error('setup went wrong') end\n"
                     "function M.update(dt) end\nreturn M\n",
                     true, "setup went wrong"},
        BrokenScript{"jexa_app_bad_update",
                     "local M = {}\nfunction M.setup() end\n"
                     "function M.update(dt) error('update went wrong') end\nreturn M\n",
                     false, "update went wrong"},
        BrokenScript{"jexa_app_no_table", "x = 1\n", true, "is not a module"}),
    [](const ::testing::TestParamInfo<BrokenScript>& info) { return std::string(info.param.module + 9); });

// Play shows checked only while the simulation plays: a click in the failed
// state leaves it off, a failed reload turns it off, and once a fixed script
// is saved and reloaded one click plays.
TEST_F(WindowTest, PlayShowsCheckedOnlyWhilePlaying) {
  QAction* play = act("actionPlay");
  auto* tab = static_cast<QsciScintilla*>(openScript(
      "jexa_app_missing_call", "local M = {}\nfunction M.setup() end\nfunction M.update(dt) no_such_function() end\nreturn M\n"));
  w().makeCurrentScriptActive();
  {
    CerrCapture cerr;
    play->trigger();
    QMetaObject::invokeMethod(timer(), "timeout");
    EXPECT_NE(cerr.text().find("no_such_function"), std::string::npos) << cerr.text();
    EXPECT_EQ(state(), MainWindow::STATE_ERROR);
    EXPECT_FALSE(play->isChecked());

    play->trigger();  // a click: refused, and said so by the button alone
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(cerr.text().find("no_such_function"), cerr.text().rfind("no_such_function"));
  }

  tab->setText(kGoodScript);
  w().save();
  act("actionReload")->trigger();
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  EXPECT_FALSE(play->isChecked());
  play->trigger();  // one click plays
  EXPECT_TRUE(play->isChecked());
  EXPECT_EQ(state(), MainWindow::STATE_PLAYING);
  EXPECT_TRUE(timer()->isActive());
  QElapsedTimer t;
  t.start();
  while (time() <= 0.0 && t.elapsed() < 20000) QTest::qWait(10);
  EXPECT_GT(time(), 0.0);

  // A reload that fails while playing leaves nothing playing.
  tab->setText("return 1\n");
  w().save();
  {
    CerrCapture cerr;
    act("actionReload")->trigger();
  }
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  EXPECT_FALSE(play->isChecked());
  EXPECT_FALSE(timer()->isActive());
}

TEST_F(WindowTest, ScriptsLoadFromAFolderWithANonAsciiName) {
  QDir dir(mDir.path());
  const QString folder = QStringLiteral("skripte_\u00fc\u00df");
  ASSERT_TRUE(dir.mkdir(folder));
  const QString path = dir.filePath(folder + QStringLiteral("/jexa_app_umlaut.lua"));
  apptest::writeFile(path, kGoodScript);
  w().newEditor(new QFile(path));
  CerrCapture cerr;
  w().makeCurrentScriptActive();
  EXPECT_EQ(state(), MainWindow::STATE_LOADED) << cerr.text();
  EXPECT_NE(universe(), nullptr);
}

TEST_F(WindowTest, AFailingStepUnloadsAndLeavesTheFailedState) {
  openScript("jexa_app_step_fails",
             "local M = {}\nfunction M.setup() end\n"
             "function M.update(dt) error('step went wrong') end\nreturn M\n");
  w().makeCurrentScriptActive();
  CerrCapture cerr;
  act("actionStep")->trigger();
  EXPECT_NE(cerr.text().find("step went wrong"), std::string::npos);
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  EXPECT_EQ(universe(), nullptr);
}

TEST_F(WindowTest, CommandsRunInTheUniverseAndRestartARunningTimer) {
  {
    CerrCapture cerr;
    w().runScript(QStringLiteral("jexa_app_value = 5"));
    w().runScript(QStringLiteral("if jexa_app_value ~= 5 then error('value lost') end"));
    EXPECT_EQ(cerr.text(), "");
    w().runScript(QStringLiteral("error('command went wrong')"));
    EXPECT_NE(cerr.text().find("command went wrong"), std::string::npos);
  }
  w().play();
  {
    CerrCapture cerr;
    w().runScript(QStringLiteral("error('while playing')"));
    EXPECT_NE(cerr.text().find("while playing"), std::string::npos);
  }
  EXPECT_TRUE(timer()->isActive());
  EXPECT_EQ(state(), MainWindow::STATE_PLAYING);
}

TEST_F(WindowTest, LoadAsksAboutAnUnsavedActiveScript) {
  QWidget* tab = openScript("jexa_app_unsaved", kGoodScript);
  w().makeCurrentScriptActive();
  w().step();  // paused, time 0.01
  static_cast<QsciScintilla*>(tab)->setText(QStringLiteral("return 1\n"));
  ASSERT_TRUE(MainWindowTestAccess::unsaved(w(), tab));
  jx::Universe* loaded = universe();

  {
    BoxAnswerer answer{QMessageBox::Cancel};
    w().reload();
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_EQ(answer.seen()[0].title, QStringLiteral("Loading unsaved script"));
  }
  EXPECT_EQ(universe(), loaded);
  EXPECT_EQ(state(), MainWindow::STATE_PAUSED);

  {
    BoxAnswerer answer{QMessageBox::No};
    w().reload();  // the saved file, which is still good
  }
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  EXPECT_NE(universe(), nullptr);

  {
    CerrCapture cerr;
    BoxAnswerer answer{QMessageBox::Yes};
    w().reload();  // writes "return 1", which is no module
    EXPECT_NE(cerr.text().find("is not a module"), std::string::npos);
  }
  EXPECT_FALSE(MainWindowTestAccess::unsaved(w(), tab));
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
}

TEST_F(WindowTest, LoadWithoutAnActiveScriptWarns) {
  MainWindowTestAccess::setActive(w(), nullptr);
  BoxAnswerer answer{QMessageBox::Ok};
  w().reload();
  ASSERT_EQ(answer.seen().size(), 1u);
  EXPECT_EQ(answer.seen()[0].title, QStringLiteral("No Active Script"));
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
}

TEST_F(WindowTest, ChooseDrawModeByName) {
  const struct {
    const char* name;
    int mode;
  } cases[] = {{"points", JXView::DRAW_POINTS},         {"wireframe", JXView::DRAW_WIRE},
               {"flat shaded", JXView::DRAW_FLAT},     {"phong shaded", JXView::DRAW_PHONG},
               {"textured", JXView::DRAW_TEXTURED}};
  for (const auto& c : cases) {
    mView->setDrawSmooth();
    w().chooseDrawMode(QString::fromLatin1(c.name));
    EXPECT_EQ(JXViewTestAccess::drawMode(*mView), c.mode) << c.name;
  }
  for (const char* other : {"smooth", "Points", "", "flat"}) {
    mView->setDrawWire();
    w().chooseDrawMode(QString::fromLatin1(other));
    EXPECT_EQ(JXViewTestAccess::drawMode(*mView), JXView::DRAW_WIRE) << other;
  }
}

TEST_F(WindowTest, FactoryResetAsksClearsTheStoreAndQuits) {
  QSettings settings(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa"));
  settings.setValue(QStringLiteral("view/ground"), true);
  settings.sync();
  {
    BoxAnswerer answer{QMessageBox::Cancel};
    EXPECT_FALSE(apptest::exitsEventLoop([&] { act("actionReset_To_Factory_Settings")->trigger(); }));
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_EQ(answer.seen()[0].title, QStringLiteral("Reset To Factory Settings"));
  }
  settings.sync();
  EXPECT_TRUE(settings.contains(QStringLiteral("view/ground")));
  EXPECT_TRUE(mView->mSaveSettingsOnExit);

  // Unsaved work: Cancel in the second question keeps everything.
  QWidget* tab = openScript("jexa_app_reset", kGoodScript);
  static_cast<QsciScintilla*>(tab)->setText(QStringLiteral("-- edited\n"));
  {
    BoxAnswerer answer{QMessageBox::Ok, QMessageBox::Cancel};
    EXPECT_FALSE(apptest::exitsEventLoop([&] { w().resetToFactorySettings(); }));
    EXPECT_EQ(answer.seen().size(), 2u);
  }
  settings.sync();
  EXPECT_TRUE(settings.contains(QStringLiteral("view/ground")));

  {
    BoxAnswerer answer{QMessageBox::Ok, QMessageBox::Discard};
    EXPECT_TRUE(apptest::exitsEventLoop([&] { w().resetToFactorySettings(); }));
  }
  settings.sync();
  EXPECT_TRUE(settings.allKeys().isEmpty());
  EXPECT_FALSE(mView->mSaveSettingsOnExit);

  // The window's own keys come back when it goes; the view's do not.
  mWindow.reset();
  settings.sync();
  EXPECT_TRUE(settings.contains(QStringLiteral("window/maximised")));
  EXPECT_TRUE(settings.contains(QStringLiteral("editor/showLineNumbers")));
  EXPECT_FALSE(settings.contains(QStringLiteral("view/ground")));
}

TEST_F(WindowTest, ClosingAsksOnlyAboutUnsavedTabs) {
  w().show();
  {
    BoxAnswerer answer{QMessageBox::Cancel};
    EXPECT_TRUE(w().close());
    EXPECT_TRUE(answer.seen().empty());
  }
  w().show();
  QWidget* tab = openScript("jexa_app_close", kGoodScript);
  static_cast<QsciScintilla*>(tab)->setText(QStringLiteral("-- changed\n"));
  EXPECT_EQ(mEditors->tabText(1), QStringLiteral("jexa_app_close.lua*"));
  {
    BoxAnswerer answer{QMessageBox::Cancel};
    EXPECT_FALSE(w().close());
    ASSERT_EQ(answer.seen().size(), 1u);
  }
  EXPECT_TRUE(w().isVisible());
  {
    BoxAnswerer answer{QMessageBox::Save};
    EXPECT_TRUE(w().close());
  }
  QFile saved(scriptPath("jexa_app_close"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("-- changed\n"));
  EXPECT_EQ(mEditors->tabText(1), QStringLiteral("jexa_app_close.lua"));

  // Discard closes without writing.
  w().show();
  static_cast<QsciScintilla*>(tab)->setText(QStringLiteral("-- again\n"));
  {
    BoxAnswerer answer{QMessageBox::Discard};
    EXPECT_TRUE(w().close());
  }
  saved.seek(0);
  EXPECT_EQ(saved.readAll(), QByteArray("-- changed\n"));
}

TEST_F(WindowTest, ExitAsksAboutUnsavedTabsBeforeQuitting) {
  EXPECT_TRUE(apptest::exitsEventLoop([&] { act("actionExit")->trigger(); }));
  QWidget* tab = openScript("jexa_app_exit", kGoodScript);
  static_cast<QsciScintilla*>(tab)->setText(QStringLiteral("-- changed\n"));
  {
    BoxAnswerer answer{QMessageBox::Cancel};
    EXPECT_FALSE(apptest::exitsEventLoop([&] { w().quit(); }));
    EXPECT_EQ(answer.seen().size(), 1u);
  }
  BoxAnswerer answer{QMessageBox::Discard};
  EXPECT_TRUE(apptest::exitsEventLoop([&] { w().quit(); }));
}

TEST_F(WindowTest, WebsiteAndReferenceOpenTheConfiguredAddress) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
  act("actionJexa_Website")->trigger();
  act("actionJexa_Reference")->trigger();
  QSettings(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa"))
      .setValue(QStringLiteral("help/website"), QStringLiteral("https://jexa.example/"));
  act("actionJexa_Reference")->trigger();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

  ASSERT_EQ(catcher.urls.size(), 3);
  const QString docRef = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../doc/ref"));
  EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(docRef + QStringLiteral("/")));
  EXPECT_EQ(catcher.urls[1], QUrl::fromLocalFile(docRef + QStringLiteral("/reference.html")));
  EXPECT_EQ(catcher.urls[2], QUrl(QStringLiteral("https://jexa.example/reference.html")));
}

// A desktop that cannot open the page: Help still tells where it is.
TEST_F(WindowTest, AnUnopenedPageIsNamedInTheConsole) {
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  const QString docRef = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../doc/ref"));
  const struct {
    const char* action;
    QString line;
  } cases[] = {
      {"actionJexa_Reference", "Could not open a browser; the page is at " + docRef + "/reference.html\n"},
      {"actionJexa_Website", "Could not open a browser; the page is at " + docRef + "/\n"},
  };
  bool (*desktop)(const QUrl&) = MainWindow::sOpenUrl;
  MainWindow::sOpenUrl = [](const QUrl&) { return false; };
  for (const auto& c : cases) {
    const int before = console->text().size();
    act(c.action)->trigger();
    EXPECT_EQ(console->text().mid(before), c.line) << c.action;
  }
  MainWindow::sOpenUrl = desktop;
}

TEST_F(WindowTest, AboutShowsTheVersion) {
  BoxAnswerer answer{QMessageBox::Ok};
  act("action_About")->trigger();
  ASSERT_EQ(answer.seen().size(), 1u);
  EXPECT_EQ(answer.seen()[0].title, QStringLiteral("About jexa"));
  EXPECT_TRUE(answer.seen()[0].text.contains(QStringLiteral("Version: <b>0.2.2</b>")));
  EXPECT_TRUE(answer.seen()[0].text.contains(QRegularExpression(QStringLiteral("Build: <b>[0-9a-f]{12}</b>"))));
}

TEST_F(WindowTest, BackgroundColoursComeFromTheColourDialog) {
  const QColor horizon = mView->getBackgroundHorizonColour();
  {
    BoxAnswerer cancel{};
    act("actionSet_Background_Color")->trigger();
    EXPECT_EQ(cancel.seen().size(), 1u);
  }
  EXPECT_EQ(mView->getBackgroundHorizonColour(), horizon);
  {
    BoxAnswerer pick{};
    pick.colour = QColor(10, 200, 30);
    act("actionSet_Background_Color")->trigger();
  }
  EXPECT_EQ(mView->getBackgroundHorizonColour(), QColor(10, 200, 30));
  {
    BoxAnswerer pick{};
    pick.colour = QColor(40, 50, 220);
    act("actionSet_Background_Sky_Color")->trigger();
  }
  EXPECT_EQ(mView->getBackgroundSkyColour(), QColor(40, 50, 220));
}

TEST_F(WindowTest, FullScreenAndBack) {
  w().showMaximized();
  act("actionFull_Screen")->setChecked(true);
  EXPECT_TRUE(w().isFullScreen());
  act("actionFull_Screen")->setChecked(false);
  EXPECT_FALSE(w().isFullScreen());
  EXPECT_FALSE(w().isMaximized());
}

}  // namespace

#include "playback_test.moc"
