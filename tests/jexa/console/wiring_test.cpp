// The main window's console: what the streams carry reaches it, and a new
// capture takes the place of the running one.
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTest>

#include <cstdio>
#include <iostream>

#include "jexa/app/app_fixture.h"
#include "jexa/consolewidget.h"
#include "jexa/qredirector.h"

namespace {

// Writes through std::cout, std::cerr, printf and Lua's print, then searches the console editor's
// whole text for it. What the C++ streams carry must show at once; printf and print output is
// waited for with the event loop running. The last test restarts the capture and counts copies, so
// a line shown twice fails too.
QString consoleText(MainWindow& w) { return w.findChild<QsciScintilla*>("console")->text(); }

bool waitFor(MainWindow& w, const QString& text) {
  QElapsedTimer t;
  t.start();
  while (!consoleText(w).contains(text) && t.elapsed() < 20000) QTest::qWait(20);
  // Read once more, so running out of the 20 s gives false.
  return consoleText(w).contains(text);
}

TEST_F(WindowTest, ConsoleShowsStreamsScriptOutputAndErrors) {
  std::cout << "via-cout\n";
  std::cerr << "via-cerr\n";
  EXPECT_TRUE(consoleText(w()).contains("via-cout\nvia-cerr\n"));  // at once
  openScript("bad", "local M = {}\nfunction M.setup() print('from-print') error('setup-failed') end\nreturn M\n");
  w().makeCurrentScriptActive();
  EXPECT_EQ(universe(), nullptr);
  EXPECT_TRUE(consoleText(w()).contains("setup-failed"));
  EXPECT_TRUE(waitFor(w(), "from-print\n"));

  // A command typed into the console's command path runs in the universe.
  openScript("good", "local M = {}\nfunction M.setup() end\nfunction M.update(dt) end\nreturn M\n");
  w().makeCurrentScriptActive();
  ASSERT_NE(universe(), nullptr);
  auto* console = w().findChild<ConsoleWidget*>();
  ASSERT_NE(console, nullptr);
  console->processCommand("print('ran-' .. 6 * 7)");
  EXPECT_TRUE(consoleText(w()).contains("> print('ran-' .. 6 * 7)\n"));
  // The echoed command holds 6 * 7 unevaluated, so ran-42 comes only from running it.
  EXPECT_TRUE(waitFor(w(), "ran-42\n"));
}

TEST_F(WindowTest, RedirectStreamsReplacesTheRunningCapture) {
  ASSERT_TRUE(QMetaObject::invokeMethod(&w(), "redirectStreams"));
  ASSERT_TRUE(QMetaObject::invokeMethod(&w(), "redirectStreams"));
  // No event loop ran since the calls: a redirector merely left to deleteLater would still count.
  EXPECT_EQ(w().findChildren<QRedirector*>().size(), 1);
  std::cerr << "cerr-after-redirect\n";
  std::printf("printf-after-redirect\n");
  EXPECT_TRUE(waitFor(w(), "printf-after-redirect\n"));
  // Time for a second copy to arrive before the counts.
  QTest::qWait(250);
  EXPECT_EQ(consoleText(w()).count("cerr-after-redirect"), 1);
  EXPECT_EQ(consoleText(w()).count("printf-after-redirect"), 1);
}

}  // namespace
