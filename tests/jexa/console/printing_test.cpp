// A script that prints from update, through the window's real capture: the
// console keeps up, keeps the order and does not slow the simulation.
#include <QElapsedTimer>
#include <QTest>

#include <string>
#include <vector>

#include "jexa/app/app_fixture.h"
#include "jexa/consolewidget.h"
#include "support/sanitizers.h"
#include "support/timing.h"

namespace {

QString consoleText(MainWindow& w) { return w.findChild<QsciScintilla*>("console")->text(); }

// A printing second writes several times what a pipe holds by default (64
// KiB), so a capture that does not drain the pipe makes print wait within
// the second.
const int kPipeBytes = 64 << 10;
const int kSecondBytes = 4 * kPipeBytes;

// How much longer than a silent second a printing one may take. The
// sanitizer build wraps the console's lines several times slower: there a
// printing second of 100-byte lines takes about twice a silent one, and
// more on a busy machine.
#if JXTEST_ASAN
const double kPaceBound = 4.0;
#else
const double kPaceBound = 1.5;
#endif

// Lines a printing step prints: together a hundredth of kSecondBytes.
int linesPerStep(int lineBytes) { return (kSecondBytes / 100 + lineBytes - 1) / lineBytes; }

// Line k of those the module prints at step n, lineBytes long with its line
// end.
std::string tickLine(int n, int k, int lineBytes) {
  char head[32];
  std::snprintf(head, sizeof head, "tick %06d %03d ", n, k);
  std::string line(head);
  line.append(static_cast<size_t>(lineBytes - 1) - line.size(), '=');
  return line + "\n";
}

// Steps 101 to 200, 301 to 400 and so on print a line each: every other
// simulated second prints, the seconds between are silent.
bool printsAt(int step) { return (step - 1) / 100 % 2 == 1; }

std::string printingModule(int lineBytes) {
  return "local M = {}\n"
         "local n = 0\n"
         "function M.setup() print('BEGIN') end\n"
         "function M.update(dt)\n"
         "  n = n + 1\n"
         "  if math.floor((n - 1) / 100) % 2 == 1 then\n"
         "    for k = 1, " +
         std::to_string(linesPerStep(lineBytes)) +
         " do\n"
         "      print(string.format('tick %06d %03d ', n, k) .. string.rep('=', " +
         std::to_string(lineBytes - 17) +
         "))\n"
         "    end\n"
         "  end\n"
         "end\n"
         "return M\n";
}

class PrintingModuleTest : public WindowTest {
 protected:
  /* Plays the module through the Play action for whole simulated seconds;
     the time each of them took, in ms: wall time less the time this thread
     waited for a processor held by other work, which a busy machine adds
     to the seconds that print (they use the processor) more than to the
     silent ones (they mostly sleep), and a print waiting on a full pipe
     does not. A second that takes ten times the first ends the play,
     counted as far as it got: it fails the pace bound whatever else comes,
     and a capture that makes print wait for each poll would take minutes. */
  std::vector<double> play(const char* module, int lineBytes, int seconds) {
    openScript(module, printingModule(lineBytes).c_str());
    w().makeCurrentScriptActive();
    EXPECT_EQ(state(), MainWindow::STATE_LOADED);
    QElapsedTimer wall;
    wall.start();
    const double waited = jxtest::threadWaitSeconds();
    auto now = [&] { return wall.elapsed() - 1000 * (jxtest::threadWaitSeconds() - waited); };
    std::vector<double> startOf{0.0};
    act("actionPlay")->setChecked(true);
    bool cut = false;
    while (!cut && time() < seconds - 1e-9 && wall.elapsed() < 300000) {
      QTest::qWait(5);
      while (time() >= startOf.size() - 1e-9) startOf.push_back(now());
      cut = startOf.size() >= 2 && now() - startOf.back() > 10 * (startOf[1] - startOf[0]);
    }
    act("actionPlay")->setChecked(false);
    if (cut) startOf.push_back(now());
    RecordProperty("waited_ms_" + std::to_string(lineBytes), std::to_string(wall.elapsed() - now()));
    mStopped.start();
    std::vector<double> took;
    for (size_t i = 1; i < startOf.size(); ++i) took.push_back(startOf[i] - startOf[i - 1]);
    return took;
  }
  QElapsedTimer mStopped;
};

/* Every line printed shows, in order, soon after Pause, and the seconds
   that print take about as long as the silent ones between them. Soon:
   within 5 s, 50 polls of the capture. About as long: under kPaceBound
   times the silent seconds' median; a capture that reads 99 bytes a poll
   makes the first printing second wait for the pipe after its first 64
   KiB. Silent and printing seconds alternate in one play, so that what
   other work on the machine costs beyond the wait for a processor slows
   both alike. make bench measures the figures. */
TEST_F(PrintingModuleTest, EveryLineShowsInOrderSoonAndTheStepsKeepTheirPace) {
  for (int lineBytes : {30, 100}) {
    SCOPED_TRACE(std::to_string(lineBytes) + "-byte lines");
    const std::string module = "jexa_console_print" + std::to_string(lineBytes);
    const std::vector<double> took = play(module.c_str(), lineBytes, 12);
    const int steps = static_cast<int>(time() / 0.01 + 0.5);
    std::string expected;
    for (int n = 1; n <= steps; ++n)
      for (int k = 1; printsAt(n) && k <= linesPerStep(lineBytes); ++k) expected += tickLine(n, k, lineBytes);
    const QString want = QString::fromStdString(expected);
    // Waits for the last line only: the whole text of megabytes, read at
    // every turn, would make the wait it measures.
    const QString last = want.right(lineBytes);
    QsciScintilla* console = w().findChild<QsciScintilla*>("console");
    auto endsWithLast = [&] {
      const int end = console->length();
      return end >= last.size() && console->text(end - last.size(), end) == last;
    };
    while (!endsWithLast() && mStopped.elapsed() < 30000) QTest::qWait(5);
    const qint64 late = mStopped.elapsed();
    // The view's first paint may report on the GL between setup and the
    // first line; nothing comes between two lines.
    const QString text = consoleText(w());
    EXPECT_TRUE(text.endsWith(want)) << text.right(200).toStdString();
    EXPECT_LT(text.lastIndexOf("BEGIN\n"), text.size() - want.size());
    EXPECT_LT(late, 5000);
    RecordProperty("late_ms_" + std::to_string(lineBytes), std::to_string(late));

    // The first second, silent, holds the start: it stands for the silent
    // ones only when the play ended in the first printing second.
    ASSERT_GE(took.size(), 2u);
    std::vector<double> printing, silent;
    for (size_t second = 1; second < took.size(); ++second)
      (second % 2 ? printing : silent).push_back(took[second]);
    if (silent.empty()) silent.push_back(took[0]);
    const double printingMs = jxtest::median(printing), silentMs = jxtest::median(silent);
    RecordProperty("printing_second_ms_" + std::to_string(lineBytes), std::to_string(printingMs));
    RecordProperty("silent_second_ms_" + std::to_string(lineBytes), std::to_string(silentMs));
    EXPECT_LT(printingMs, kPaceBound * silentMs)
        << "a printing second took " << printingMs << " ms, a silent one " << silentMs << " ms";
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
  while (!consoleText(w()).contains(shown + "\n") && t.elapsed() < 20000) QTest::qWait(10);
  EXPECT_TRUE(consoleText(w()).contains(shown + "\n")) << consoleText(w()).toStdString();

  w().findChild<ConsoleWidget*>()->processCommand(QStringLiteral("print('gr\u00fc\u00df')"));
  while (!consoleText(w()).contains(QStringLiteral("gr\u00fc\u00df\n")) && t.elapsed() < 40000) QTest::qWait(10);
  EXPECT_TRUE(consoleText(w()).contains(QStringLiteral("> print('gr\u00fc\u00df')\ngr\u00fc\u00df\n")));
}

}  // namespace
