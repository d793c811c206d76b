// A script that does not return: the window asks whether to stop it, a stop
// ends the call as a script error, and nothing else runs in the universe
// while the question is open. Tabs and their unsaved edits stay.
#include <QDockWidget>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPointer>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include <deque>
#include <functional>

#include "jexa/app/app_fixture.h"

namespace {

// Loops that would run long enough to be asked about; they still end on
// their own, so a fault fails the test in place of hanging it.
#define LONG_LOOP "local t0 = os.clock() while os.clock() - t0 < 20 do end"

// update loops the first time only.
const char* const kLoopsOnce =
    "local M = {}\n"
    "function M.setup() end\n"
    "function M.update(dt)\n"
    "  print('entered update')\n"
    "  if not M.looped then M.looped = true\n"
    "    " LONG_LOOP "\n"
    "  end\n"
    "end\n"
    "return M\n";

// update makes a finaliser loop the first time only, run by the collector
// step that pays for native memory once update has returned: the first
// proxy's finaliser makes a cone where no step may be taken, so the steps
// are still due then.
const char* const kFinaliserLoopsOnce =
    "local M = {}\n"
    "function M.setup() end\n"
    "function M.update(dt)\n"
    "  print('entered update')\n"
    "  if not M.looped then M.looped = true\n"
    "    local p = newproxy(true)\n"
    "    getmetatable(p).__gc = function() local c = cone(1, 1, 5000) end\n"
    "    p = nil\n"
    "    collectgarbage()\n"
    "    local q = newproxy(true)\n"
    "    getmetatable(q).__gc = function() " LONG_LOOP " end\n"
    "    q = nil\n"
    "  end\n"
    "end\n"
    "return M\n";

// update collects, the first time only, a proxy whose finaliser came with
// the table debug.setmetatable gave it.
const char* const kSetFinaliserLoopsOnce =
    "local M = {}\n"
    "function M.setup() end\n"
    "function M.update(dt)\n"
    "  print('entered update')\n"
    "  if not M.looped then M.looped = true\n"
    "    local p = newproxy(false)\n"
    "    debug.setmetatable(p, {__gc = function() " LONG_LOOP " end})\n"
    "    p = nil\n"
    "    collectgarbage()\n"
    "  end\n"
    "end\n"
    "return M\n";

// setup keeps a proxy whose finaliser loops: the universe's close runs it.
const char* const kFinaliserLoopsAtClose =
    "local m = {}\n"
    "function m.setup()\n"
    "  add_slider{var='x', value=0.5, low=0, high=1}\n"
    "  m.keep = newproxy(true)\n"
    "  getmetatable(m.keep).__gc = function() " LONG_LOOP " end\n"
    "end\n"
    "function m.update(dt) end\n"
    "return m\n";

/* Answers the question whether to stop a script as told, one answer per
   question (Stop when none is left), and remembers what it asked and
   offered. Any other modal dialog is recorded and closed. */
class StopQuestion : public QObject {
 public:
  enum Answer { STOP, WAIT, RETURN_KEY };
  // Run once inside the first question, before it is answered.
  std::function<void()> whileOpen;

  QStringList texts;
  QStringList buttons;  // of the first question
  QString defaultButton, escapeButton;
  QStringList others;  // titles of other dialogs

  // Two timers: a timer does not fire again while its own slot runs, and
  // whileOpen runs inside one.
  explicit StopQuestion(std::initializer_list<Answer> answers) : mAnswers(answers) {
    for (QTimer* t : {&mTimer, &mNestedTimer}) {
      connect(t, &QTimer::timeout, this, &StopQuestion::poll);
      t->start(5);
    }
  }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box && box->windowTitle() == QStringLiteral("Script still running")) {
      // This poll may run its own loops (whileOpen); not twice for one box.
      if (box == mAnswering) return;
      mAnswering = box;
      texts << box->text();
      if (texts.size() == 1) {
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
        if (whileOpen) whileOpen();
      }
      const Answer a = mAnswers.empty() ? STOP : mAnswers.front();
      if (!mAnswers.empty()) mAnswers.pop_front();
      if (a == RETURN_KEY) {
        QTest::keyClick(box, Qt::Key_Return);
        return;
      }
      for (QAbstractButton* b : box->buttons())
        if (b->text() == (a == STOP ? QStringLiteral("Stop") : QStringLiteral("Wait"))) b->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      others << dialog->windowTitle();
      dialog->reject();
    }
  }

  QTimer mTimer;
  QTimer mNestedTimer;
  std::deque<Answer> mAnswers;
  // A box at the address of one gone is another one.
  QPointer<QMessageBox> mAnswering;
};

class LongCallWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    MainWindow::sLongCallSeconds = 0.3;
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    MainWindow::sLongCallSeconds = 5;
  }
  // The script as the active one, loaded.
  QWidget* activeScript(const char* module, const char* text) {
    QWidget* editor = openScript(module, text);
    w().makeCurrentScriptActive();
    return editor;
  }
  // What a question of the loaded script about function says.
  QRegularExpression question(const char* file, const char* function) const {
    return QRegularExpression(QStringLiteral("^%1 has been running %2 for \\d+ seconds? without returning: stop it\\?$")
                                  .arg(QRegularExpression::escape(QString::fromLatin1(file)),
                                       QRegularExpression::escape(QString::fromLatin1(function))));
  }
  // A new window whose active script keeps a proxy with a finaliser that
  // loops as its universe closes.
  void freshWindowWithALoopAtClose() {
    TearDown();
    SetUp();
    activeScript("loop", kFinaliserLoopsAtClose);
    ASSERT_NE(universe(), nullptr) << console()->text().toStdString();
  }
  // Waits (events running) until the console holds text.
  bool consoleShows(const QString& text) {
    return QTest::qWaitFor([&] { return console()->text().contains(text); }, 30000);
  }
};

/* The slip of the report: an unsaved edit in one tab, a looping update in
   the active one, Play. The window asks, Stop (the default, taken with
   Return) ends the update as a script error, and the edit is saved with
   Ctrl+S afterwards. The same where the loop is a finaliser run once
   update has returned, and one that came with a metatable. */
TEST_F(LongCallWindowTest, AnUnsavedEditOutlivesALoopingUpdate) {
  const struct {
    const char* name;
    const char* script;
    int line;  // of the loop
    double patience;  // longer than the cone takes to make
  } cases[] = {
      {"a loop in update", kLoopsOnce, 6, 0.3},
      {"a finaliser run when update has returned", kFinaliserLoopsOnce, 11, 1.0},
      {"a finaliser given by debug.setmetatable", kSetFinaliserLoopsOnce, 7, 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MainWindow::sLongCallSeconds = c.patience;
    QWidget* loop = activeScript("loop", c.script);
    ASSERT_NE(universe(), nullptr) << console()->text().toStdString();
    QsciScintilla* edit = unsavedTab();
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));

    StopQuestion q{StopQuestion::RETURN_KEY};
    QElapsedTimer clock;
    clock.start();
    act("actionPlay")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state() == MainWindow::STATE_ERROR; }, 60000))
        << q.texts.join('\n').toStdString();
    EXPECT_GE(clock.elapsed(), c.patience * 1000);
    ASSERT_EQ(q.texts.size(), 1);
    EXPECT_TRUE(question("loop.lua", "update()").match(q.texts[0]).hasMatch()) << q.texts[0].toStdString();
    EXPECT_EQ(q.buttons, (QStringList{"Stop", "Wait"}));
    EXPECT_EQ(q.defaultButton, "Stop");
    EXPECT_EQ(q.escapeButton, "Wait");
    EXPECT_TRUE(q.others.isEmpty()) << q.others.join('\n').toStdString();

    // As after any failing update.
    EXPECT_EQ(universe(), nullptr);
    EXPECT_FALSE(act("actionPlay")->isChecked());
    EXPECT_FALSE(timer()->isActive());
    // Where the loop is (Lua may shorten the folder's part of the name).
    EXPECT_TRUE(console()->text().contains(QRegularExpression(
        QStringLiteral("Lua error: [^\n]*loop\\.lua:%1: update\\(\\) was stopped after running for").arg(c.line))))
        << console()->text().toStdString();

    // Every tab as it was.
    ASSERT_EQ(mEditors->count(), 3);
    EXPECT_EQ(qobject_cast<QsciScintilla*>(loop)->text(), c.script);
    EXPECT_EQ(edit->text(), "-- mine\nx = 1\n");
    EXPECT_TRUE(MainWindowTestAccess::unsaved(w(), edit));
    saveWithCtrlS(edit);

    // And the script loads again.
    act("actionReload")->trigger();
    EXPECT_NE(universe(), nullptr);
    EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  }
}

/* A script keeps a proxy whose finaliser loops, an unsaved tab beside it:
   Reload, or making another tab active, closes its universe, and the close
   runs the finaliser. The window asks, naming the close; nothing reaches
   the closing universe meanwhile (a tick, a paint, a slider's move); Stop
   ends the finaliser, the close goes on and the next script loads, and the
   tab's edit is then saved with Ctrl+S. */
TEST_F(LongCallWindowTest, AFinaliserThatLoopsAsTheUniverseClosesIsAskedAbout) {
  const struct {
    const char* name;
    bool reload;  // else another saved tab is made active
  } cases[] = {{"Reload", true}, {"another tab made active", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(freshWindowWithALoopAtClose());
    // Making another tab active takes the sliders away first.
    QPointer<QSlider> slider = MainWindowTestAccess::controlDock(w())->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    const int position = slider->value();
    QWidget* other = openScript("other", "local m = {}\nfunction m.setup() end\nreturn m\n");
    QsciScintilla* edit = unsavedTab();
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));

    StopQuestion q{StopQuestion::STOP};
    bool gone = false;
    q.whileOpen = [&] {
      gone = universe() == nullptr;
      w().simulateOneStep();
      mView->repaint();
      if (slider) {
        slider->setValue(position + 1);
        EXPECT_EQ(slider->value(), position);
      }
    };
    QElapsedTimer clock;
    clock.start();
    if (c.reload) {
      act("actionReload")->trigger();
    } else {
      mEditors->setCurrentWidget(other);
      w().makeCurrentScriptActive();
    }
    EXPECT_LT(clock.elapsed(), 15000);
    ASSERT_EQ(q.texts.size(), 1) << console()->text().toStdString();
    EXPECT_TRUE(question("loop.lua", "its finalisers as the universe closes").match(q.texts[0]).hasMatch())
        << q.texts[0].toStdString();
    EXPECT_TRUE(q.others.isEmpty()) << q.others.join('\n').toStdString();
    EXPECT_TRUE(gone);
    EXPECT_NE(universe(), nullptr) << console()->text().toStdString();
    EXPECT_EQ(state(), MainWindow::STATE_LOADED);

    ASSERT_EQ(mEditors->count(), 4);
    EXPECT_TRUE(MainWindowTestAccess::unsaved(w(), edit));
    saveWithCtrlS(edit);
  }
}

/* Leaving the program closes the universe while the window can still ask
   about it: File > Exit and the window's close, with no call running, ask
   about a finaliser that loops as the universe closes, and a Stop lets
   them end the program. A window deleted with its universe asks nobody:
   the finaliser is stopped after the patience. */
TEST_F(LongCallWindowTest, LeavingAsksAboutAFinaliserThatLoopsAsTheUniverseCloses) {
  const struct {
    const char* name;
    int how;  // 0: File > Exit, 1: the window's close, 2: the window deleted
  } cases[] = {{"exit", 0}, {"close", 1}, {"deleted", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(freshWindowWithALoopAtClose());
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    StopQuestion q{StopQuestion::STOP};
    QElapsedTimer clock;
    clock.start();
    if (c.how == 0) {
      EXPECT_TRUE(apptest::exitsEventLoop([&] { act("actionExit")->trigger(); }));
    } else if (c.how == 1) {
      w().close();
    } else {
      mWindow.reset();
    }
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(q.others.isEmpty()) << q.others.join('\n').toStdString();
    if (c.how == 2) {
      EXPECT_TRUE(q.texts.isEmpty());
      continue;
    }
    ASSERT_EQ(q.texts.size(), 1) << console()->text().toStdString();
    EXPECT_TRUE(question("loop.lua", "its finalisers as the universe closes").match(q.texts[0]).hasMatch())
        << q.texts[0].toStdString();
    EXPECT_EQ(universe(), nullptr);
    if (c.how == 1) {
      EXPECT_FALSE(w().isVisible());
    }
  }
}

/* Wait lets the call go on; the question comes again later, with the
   longer time, and Stop then ends it. */
TEST_F(LongCallWindowTest, WaitAsksAgainLater) {
  activeScript("loop", kLoopsOnce);
  ASSERT_NE(universe(), nullptr);
  StopQuestion q{StopQuestion::WAIT, StopQuestion::STOP};
  act("actionStep")->trigger();
  ASSERT_EQ(q.texts.size(), 2);
  for (const QString& text : q.texts)
    EXPECT_TRUE(question("loop.lua", "update()").match(text).hasMatch()) << text.toStdString();
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  EXPECT_EQ(universe(), nullptr);
}

/* While the question is open its box runs an event loop: the play timer
   ticks, and a program may call the window's slots. None of them reaches
   the universe (it is inside the call), nor deletes it; the commands a
   user asked for say why they did nothing. */
TEST_F(LongCallWindowTest, NothingReachesTheUniverseWhileTheQuestionIsOpen) {
  activeScript("loop", kLoopsOnce);
  ASSERT_NE(universe(), nullptr);
  jx::Universe* during = nullptr;
  QString said;
  StopQuestion q{StopQuestion::STOP};
  q.whileOpen = [&] {
    during = universe();
    const int before = console()->text().size();
    QTest::qWait(100);  // ticks of the play timer
    w().simulateOneStep();
    w().simulateOneStepNoViewUpdate();
    w().step();
    w().runScript(QStringLiteral("print('command ran')"));
    w().reload();
    act("actionReload")->trigger();
    w().load();
    w().makeCurrentScriptActive();
    w().exportSimulation();
    w().buildReference();
    w().unload();
    act("actionPlay")->trigger();  // Pause, refused: the button still shows playing
    EXPECT_TRUE(act("actionPlay")->isChecked());
    said = console()->text().mid(before);
    EXPECT_EQ(universe(), during);
  };
  act("actionPlay")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state() == MainWindow::STATE_ERROR; }, 60000));
  EXPECT_NE(during, nullptr);
  EXPECT_EQ(q.texts.size(), 1);
  EXPECT_TRUE(q.others.isEmpty()) << q.others.join('\n').toStdString();
  const QString refusal = QStringLiteral("The script is still running: answer whether to stop it first.\n");
  EXPECT_EQ(said.count(refusal), 9) << said.toStdString();
  ASSERT_TRUE(consoleShows("update() was stopped"));
  QTest::qWait(50);
  EXPECT_EQ(console()->text().count("entered update"), 1) << console()->text().toStdString();
  EXPECT_FALSE(console()->text().contains("command ran"));
}

/* The routes a user (or an assistive tool, which modality does not block)
   still has while the box is open: Play, Pause, Reset of the sliders, a
   slider moved, closing a tab, a factory reset. Each is refused with the
   console's sentence and leaves things as they were: the Play button
   unpressed, the slider back where the script has it, every tab there. */
TEST_F(LongCallWindowTest, OtherRoutesAreRefusedWhileTheQuestionIsOpen) {
  activeScript("tuned",
               "local M = {}\n"
               "function M.setup() add_slider{var='x', value=0.5, low=0, high=1} end\n"
               "function M.update(dt) if not M.looped then M.looped = true " LONG_LOOP " end end\n"
               "return M\n");
  ASSERT_NE(universe(), nullptr) << console()->text().toStdString();
  QSlider* slider = MainWindowTestAccess::controlDock(w())->findChild<QSlider*>();
  ASSERT_NE(slider, nullptr);
  slider->setValue(7);
  QString said;
  int tabs = 0;
  StopQuestion q{StopQuestion::STOP};
  q.whileOpen = [&] {
    const int before = console()->text().size();
    tabs = mEditors->count();
    act("actionPlay")->trigger();
    EXPECT_FALSE(act("actionPlay")->isChecked());
    w().play();
    w().pause();
    w().resetSlidersToDefaults();
    slider->setValue(2);
    EXPECT_EQ(slider->value(), 7);
    w().closeFile();
    w().resetToFactorySettings();
    EXPECT_EQ(mEditors->count(), tabs);
    said = console()->text().mid(before);
  };
  act("actionStep")->trigger();
  ASSERT_EQ(q.texts.size(), 1);
  EXPECT_TRUE(q.others.isEmpty()) << q.others.join('\n').toStdString();
  const QString refusal = QStringLiteral("The script is still running: answer whether to stop it first.\n");
  EXPECT_EQ(said.count(refusal), 7) << said.toStdString();
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  EXPECT_EQ(mEditors->count(), tabs);
  EXPECT_FALSE(timer() && timer()->isActive());
  EXPECT_EQ(slider->value(), 7);
}

/* Quitting while the box is open (the window's close, File > Exit) counts
   as Stop: the call ends first, then the window goes as it otherwise
   would, asking about unsaved tabs; with none, it closes. */
TEST_F(LongCallWindowTest, QuittingWhileTheQuestionIsOpenStopsFirst) {
  const struct {
    const char* name;
    bool exit;  // File > Exit, else the window's close
    bool unsaved;
  } cases[] = {{"close, unsaved", false, true}, {"exit, unsaved", true, true}, {"close", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    activeScript("loop", kLoopsOnce);
    ASSERT_NE(universe(), nullptr);
    if (c.unsaved) unsavedTab();
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    StopQuestion q{StopQuestion::WAIT};
    bool stoppedFirst = false;
    q.whileOpen = [&] {
      if (c.exit)
        act("actionExit")->trigger();
      else
        w().close();
    };
    act("actionStep")->trigger();
    EXPECT_EQ(state(), MainWindow::STATE_ERROR);
    EXPECT_EQ(universe(), nullptr);
    stoppedFirst = console()->text().contains("update() was stopped") && q.others.isEmpty();
    EXPECT_TRUE(stoppedFirst) << console()->text().toStdString();
    if (c.unsaved) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !q.others.isEmpty(); }, 10000));
      EXPECT_EQ(q.others, QStringList{"Unsaved scripts"});
      EXPECT_TRUE(w().isVisible());  // the question was cancelled
    } else {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !w().isVisible(); }, 10000));
    }
    EXPECT_EQ(q.texts.size(), 1);
  }
}

/* Each call into the script is asked about under its own name: setup as
   the script loads, a console command, a slider's command (here through a
   module that runs code when its fields are set). A stop ends each as its
   own script error: the load fails; a failing command leaves the script
   loaded. */
TEST_F(LongCallWindowTest, EveryCallIntoTheScriptIsAskedAbout) {
  {
    StopQuestion q{StopQuestion::STOP};
    activeScript("slowsetup", "local M = {}\nfunction M.setup() " LONG_LOOP " end\nreturn M\n");
    ASSERT_EQ(q.texts.size(), 1);
    EXPECT_TRUE(question("slowsetup.lua", "setup()").match(q.texts[0]).hasMatch()) << q.texts[0].toStdString();
    EXPECT_EQ(state(), MainWindow::STATE_ERROR);
    EXPECT_EQ(universe(), nullptr);
    EXPECT_TRUE(console()->text().contains("Lua error in slowsetup.setup()"));
  }
  activeScript("tuned",
               "local M = setmetatable({}, {__newindex = function(t, k, v)\n"
               "  if k ~= 'x' then rawset(t, k, v) return end\n"
               "  if v > 0.5 then " LONG_LOOP " end\n"
               "  rawset(t, '_x', v)\nend})\n"
               "function M.setup() add_slider{var='x', value=0.5, low=0, high=1} end\n"
               "return M\n");
  ASSERT_NE(universe(), nullptr) << console()->text().toStdString();
  QSlider* slider = MainWindowTestAccess::controlDock(w())->findChild<QSlider*>();
  ASSERT_NE(slider, nullptr) << console()->text().toStdString();
  const struct {
    const char* name;
    std::function<void()> call;
  } commands[] = {
      {"console", [&] { w().runScript(QStringLiteral(LONG_LOOP)); }},
      {"slider", [&] { slider->setValue(9); }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    const int before = console()->text().size();
    StopQuestion q{StopQuestion::STOP};
    c.call();
    ASSERT_EQ(q.texts.size(), 1);
    EXPECT_TRUE(question("tuned.lua", "a command").match(q.texts[0]).hasMatch()) << q.texts[0].toStdString();
    EXPECT_TRUE(console()->text().mid(before).contains("a command was stopped after running for"))
        << console()->text().mid(before).toStdString();
    EXPECT_NE(universe(), nullptr);
    EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  }
}

/* A script that works hard but returns in time is never asked, though its
   calls together run far longer than the question waits. */
TEST_F(LongCallWindowTest, ASlowScriptThatReturnsInTimeIsNeverAsked) {
  MainWindow::sLongCallSeconds = 1;
  activeScript("busy",
               "local M = {}\n"
               "local function work() local s = 0 for i = 1, 100000 do s = s + i end return s end\n"
               "function M.setup() work() add_slider{var='x', value=0.5, low=0, high=1} end\n"
               "function M.update(dt) work() end\n"
               "return M\n");
  ASSERT_NE(universe(), nullptr) << console()->text().toStdString();
  StopQuestion q{};
  act("actionPlay")->trigger();
  QSlider* slider = MainWindowTestAccess::controlDock(w())->findChild<QSlider*>();
  ASSERT_NE(slider, nullptr);
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; clock.elapsed() < 2500; ++i) {
    slider->setValue(i % 10);
    QTest::qWait(20);
  }
  EXPECT_TRUE(q.texts.isEmpty()) << q.texts.join('\n').toStdString();
  EXPECT_EQ(state(), MainWindow::STATE_PLAYING);
  EXPECT_GT(time(), 0.0);
}

}  // namespace
