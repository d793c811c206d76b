// A script that prints from update, through the window's real capture: the
// console keeps up, keeps the order and does not slow the simulation.
#include <QElapsedTimer>
#include <QTest>

#include <string>

#include "jexa/app/app_fixture.h"
#include "jexa/consolewidget.h"

namespace {

QString consoleText(MainWindow& w) { return w.findChild<QsciScintilla*>("console")->text(); }

// The line the module prints at step n, lineBytes long with its line end.
std::string tickLine(int n, int lineBytes) {
  char head[32];
  std::snprintf(head, sizeof head, "tick %06d ", n);
  std::string line(head);
  line.append(static_cast<size_t>(lineBytes - 1) - line.size(), '=');
  return line + "\n";
}

std::string printingModule(int lineBytes) {
  std::string m =
      "local M = {}\n"
      "local n = 0\n"
      "function M.setup() print('BEGIN') end\n"
      "function M.update(dt)\n"
      "  n = n + 1\n";
  if (lineBytes > 0)
    m += "  print(string.format('tick %06d ', n) .. string.rep('=', " + std::to_string(lineBytes - 13) + "))\n";
  return m + "end\nreturn M\n";
}

class PrintingModuleTest : public WindowTest {
 protected:
  // Plays the module for simulated seconds through the Play action; the
  // steps per second of wall time.
  double play(const char* module, int lineBytes, double seconds) {
    openScript(module, printingModule(lineBytes).c_str());
    w().makeCurrentScriptActive();
    EXPECT_EQ(state(), MainWindow::STATE_LOADED);
    QElapsedTimer wall;
    wall.start();
    act("actionPlay")->setChecked(true);
    while (time() < seconds - 1e-9 && wall.elapsed() < 120000) QTest::qWait(5);
    act("actionPlay")->setChecked(false);
    mStopped.start();
    return (time() / 0.01) / (wall.elapsed() / 1000.0);
  }
  QElapsedTimer mStopped;
};

TEST_F(PrintingModuleTest, EveryLineShowsInOrderAtOnceAndTheStepsKeepTheirPace) {
  const double silent = play("jexa_console_silent", 0, 5.0);
  RecordProperty("steps_per_s_silent", std::to_string(silent));
  for (int lineBytes : {30, 100}) {
    const std::string module = "jexa_console_print" + std::to_string(lineBytes);
    const double printing = play(module.c_str(), lineBytes, 15.0);
    const int steps = static_cast<int>(time() / 0.01 + 0.5);
    std::string expected = "BEGIN\n";
    for (int n = 1; n <= steps; ++n) expected += tickLine(n, lineBytes);
    const QString want = QString::fromStdString(expected);
    while (!consoleText(w()).endsWith(want) && mStopped.elapsed() < 5000) QTest::qWait(5);
    const qint64 late = mStopped.elapsed();
    const QString text = consoleText(w());
    EXPECT_TRUE(text.endsWith(want)) << lineBytes << ": " << text.right(200).toStdString();
    EXPECT_LE(late, 200) << lineBytes;
    RecordProperty("steps_per_s_" + std::to_string(lineBytes), std::to_string(printing));
    RecordProperty("late_ms_" + std::to_string(lineBytes), std::to_string(late));
    EXPECT_GT(printing, 0.9 * silent) << lineBytes << " bytes: " << printing << " steps/s against " << silent;
  }
}

TEST_F(WindowTest, WhatUpdatePrintedShowsBeforeItsError) {
  openScript("jexa_console_breaks",
             "local M = {}\nlocal n = 0\nfunction M.setup() end\n"
             "function M.update(dt)\n  n = n + 1\n  print('before-error ' .. n)\n"
             "  if n == 3 then error('update broke') end\nend\nreturn M\n");
  w().makeCurrentScriptActive();
  act("actionPlay")->setChecked(true);
  for (int i = 0; i < 3; ++i) QMetaObject::invokeMethod(timer(), "timeout");
  ASSERT_EQ(state(), MainWindow::STATE_ERROR);
  // At once, without waiting for a poll of the pipe.
  const QString text = consoleText(w());
  const int printed = text.indexOf("before-error 3\n");
  const int error = text.indexOf("update broke");
  EXPECT_GE(printed, 0) << text.toStdString();
  EXPECT_GT(error, printed) << text.toStdString();
  EXPECT_LT(text.indexOf("before-error 1\n"), text.indexOf("before-error 2\n"));
}

// What a script prints, and a command typed into the console, look in the
// console as the same text looks in the editor.
TEST_F(WindowTest, NonAsciiTextShowsAsInTheEditor) {
  auto* tab = static_cast<QsciScintilla*>(openScript(
      "jexa_console_accents",
      "local M = {}\nfunction M.setup() print('caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e') end\n"
      "function M.update(dt) end\nreturn M\n"));
  const QString shown = QStringLiteral("caf\u00e9 \u20ac ") + QChar(0xd834) + QChar(0xdd1e);
  ASSERT_TRUE(tab->text().contains(shown));
  w().makeCurrentScriptActive();
  QElapsedTimer t;
  t.start();
  while (!consoleText(w()).contains(shown + "\n") && t.elapsed() < 3000) QTest::qWait(10);
  EXPECT_TRUE(consoleText(w()).contains(shown + "\n")) << consoleText(w()).toStdString();

  w().findChild<ConsoleWidget*>()->processCommand(QStringLiteral("print('gr\u00fc\u00df')"));
  while (!consoleText(w()).contains(QStringLiteral("gr\u00fc\u00df\n")) && t.elapsed() < 6000) QTest::qWait(10);
  EXPECT_TRUE(consoleText(w()).contains(QStringLiteral("> print('gr\u00fc\u00df')\ngr\u00fc\u00df\n")));
}

}  // namespace
