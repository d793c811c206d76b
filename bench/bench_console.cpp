/* The console's capture of what scripts print: how many bytes a second reach
   the console through the stdout pipe, and how fast a module that prints a
   line every step runs against the same module silent. The capture takes
   stdout only inside each benchmark body, so the figures print as usual. */

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>

#include <Qsci/qsciscintilla.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "jexa/consolewidget.h"
#include "jexa/qredirector.h"
#include "jx/script/universe.h"
#include "support/accessibility.h"

namespace {

// The console and a capture wired to it as the main window wires them.
struct CapturedConsole {
  ConsoleWidget console;
  QRedirector* redirector;
  CapturedConsole() : redirector(new QRedirector) {
    QObject::connect(redirector, &QRedirector::out, &console, &ConsoleWidget::print);
    QObject::connect(redirector, &QRedirector::err, &console, &ConsoleWidget::error);
    redirector->start();
  }
  ~CapturedConsole() {
    redirector->stop();
    delete redirector;
  }
  long long length() const {
    return console.findChild<QsciScintilla*>("console")->length();  // bytes in its UTF-8 text
  }
  // Runs the event loop until the console holds n bytes or ms have passed.
  bool waitFor(long long n, qint64 ms) const {
    QElapsedTimer t;
    t.start();
    while (length() < n && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return length() >= n;
  }
};

/* Lines of 100 bytes written for up to a second (or 4 MB), 1 KB between two
   turns of the event loop, as a busy GUI thread would; then the event loop
   runs until the console holds them all (at most 10 s). */
void BM_ConsoleThroughput(benchmark::State& state) {
  const std::string line = std::string(99, 'x') + "\n";
  for (auto _ : state) {
    CapturedConsole c;
    QElapsedTimer t;
    t.start();
    long long written = 0;
    while (t.elapsed() < 1000 && written < (4 << 20)) {
      for (int i = 0; i < 10; ++i) std::fwrite(line.data(), 1, line.size(), stdout);
      written += 10 * static_cast<long long>(line.size());
      QCoreApplication::processEvents();
    }
    bool all = c.waitFor(written, 10000);
    double seconds = t.elapsed() / 1000.0;
    state.SetIterationTime(seconds);
    state.counters["written"] = static_cast<double>(written);
    state.counters["shown"] = static_cast<double>(c.length());
    state.counters["all_shown"] = all ? 1 : 0;
    state.counters["bytes_per_s"] = c.length() / seconds;
  }
}
BENCHMARK(BM_ConsoleThroughput)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/* The console alone: 4 MB of 100-byte lines appended in pieces of 64 KB,
   as a poll hands them over. What the capture cannot go beyond. */
void BM_ConsoleWidgetAppend(benchmark::State& state) {
  std::string piece;
  while (piece.size() + 100 <= 64 * 1024) piece += std::string(99, 'x') + "\n";
  const QString text = QString::fromStdString(piece);
  for (auto _ : state) {
    ConsoleWidget console;
    QElapsedTimer t;
    t.start();
    long long shown = 0;
    while (shown < (4 << 20)) {
      console.print(text);
      shown += text.size();
    }
    double seconds = t.elapsed() / 1000.0;
    state.SetIterationTime(seconds);
    state.counters["bytes_per_s"] = shown / seconds;
  }
}
BENCHMARK(BM_ConsoleWidgetAppend)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The editor wraps what is out of view in slices of 10 ms while the event
// loop is idle: settled once 30 turns in a row took less than 2 ms each.
void settle() {
  QElapsedTimer all;
  all.start();
  for (int quick = 0; quick < 30 && all.elapsed() < 120000;) {
    QElapsedTimer turn;
    turn.start();
    QCoreApplication::processEvents();
    quick = turn.nsecsElapsed() < 2000000 ? quick + 1 : 0;
  }
}

/* One 1 KB piece (ten 100-byte lines) appended with its cursor move, a
   repaint and a turn of the event loop, into a shown console already holding
   arg MB of such lines. It should cost the same at every size. heap_per_MB:
   what the heap grew by (mallinfo2: in use plus mapped) for each MB put into
   the console, counted once the editor has finished its idle work. */
void BM_ConsoleAppendInto(benchmark::State& state) {
  const long long held = state.range(0) << 20;
  std::string lines, fill;
  while (lines.size() < 1024) lines += std::string(99, 'y') + "\n";
  while (fill.size() + 100 <= 64 * 1024) fill += std::string(99, 'x') + "\n";
  const QString piece = QString::fromStdString(lines);
  const QString fillPiece = QString::fromStdString(fill);
  auto heap = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };

  ConsoleWidget console;
  console.resize(400, 300);  // the 100-byte lines wrap
  console.show();
  auto* editor = console.findChild<QsciScintilla*>("console");
  settle();
  const size_t heapBefore = heap();
  for (long long n = 0; n < held; n += fillPiece.size()) console.print(fillPiece);
  settle();
  const size_t heapHeld = heap();

  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    console.print(piece);
    editor->viewport()->repaint();
    QCoreApplication::processEvents();
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
  }
  if (held > 0) state.counters["heap_per_MB"] = (double(heapHeld) - double(heapBefore)) / double(held);
}
BENCHMARK(BM_ConsoleAppendInto)
    ->Arg(0)->Arg(1)->Arg(6)->Arg(10)
    ->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

/* Stands in for a screen reader, told of every event in place of the
   platform: after each insertion or caret move it asks what a reader asks,
   the count, the caret and the caret's line. */
void readerHears(QAccessibleEvent* e) {
  if (e->type() != QAccessible::TextInserted && e->type() != QAccessible::TextCaretMoved) return;
  QAccessibleInterface* iface = e->accessibleInterface();
  if (QAccessibleTextInterface* t = iface ? iface->textInterface() : nullptr) {
    int from, to;
    benchmark::DoNotOptimize(t->textAtOffset(t->cursorPosition(), QAccessible::LineBoundary, &from, &to));
    benchmark::DoNotOptimize(t->characterCount());
  }
}

/* One 100-byte print with its cursor move, a repaint and a turn of the event
   loop, into a shown console holding arg MB of such lines, while a screen
   reader runs (it ran before the console was built). It should cost the
   same at every size. */
void BM_ConsolePrintWithReader(benchmark::State& state) {
  if (!jxtest::kAccessibilitySwitch) {
    state.SkipWithError(jxtest::kNoAccessibilitySwitch);
    return;
  }
  const long long held = state.range(0) << 20;
  std::string fill;
  while (fill.size() + 100 <= 64 * 1024) fill += std::string(99, 'x') + "\n";
  const QString fillPiece = QString::fromStdString(fill);
  const QString line = QString::fromStdString(std::string(99, 'y') + "\n");
  const QAccessible::UpdateHandler oldUpdate = QAccessible::installUpdateHandler(readerHears);
  const QAccessible::RootObjectHandler oldRoot = QAccessible::installRootObjectHandler([](QObject*) {});
  jxtest::setAccessibilityActive(true);
  {
    ConsoleWidget console;
    console.resize(400, 300);
    console.show();
    auto* editor = console.findChild<QsciScintilla*>("console");
    settle();
    for (long long n = 0; n < held; n += fillPiece.size()) console.print(fillPiece);
    settle();
    for (auto _ : state) {
      QElapsedTimer t;
      t.start();
      console.print(line);
      editor->viewport()->repaint();
      QCoreApplication::processEvents();
      state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
  }
  jxtest::setAccessibilityActive(false);
  QAccessible::installUpdateHandler(oldUpdate);
  QAccessible::installRootObjectHandler(oldRoot);
}
BENCHMARK(BM_ConsolePrintWithReader)
    ->Arg(0)->Arg(1)->Arg(6)->Arg(10)
    ->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

/* A short print ("x\n") with its cursor move, a repaint and a turn of the
   event loop, right after one print of a single line of arg MB with its line
   end (0: into a console holding one short line). A few prints only, so that the long line's
   end stays in view. */
void BM_ConsolePrintAfterLongLine(benchmark::State& state) {
  ConsoleWidget console;
  console.resize(400, 300);
  console.show();
  auto* editor = console.findChild<QsciScintilla*>("console");
  settle();
  console.print("before\n");
  settle();
  if (state.range(0) > 0) console.print(QString(int(state.range(0) << 20), QLatin1Char('z')) + "END\n");
  settle();
  console.print("x\n");
  settle();
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    console.print("x\n");
    editor->viewport()->repaint();
    QCoreApplication::processEvents();
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
  }
}
BENCHMARK(BM_ConsolePrintAfterLongLine)
    ->Arg(0)->Arg(10)
    ->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

/* Steps of a module, one turn of the event loop after each as between two
   play ticks, for a second; the printing module writes a 27-byte line a
   step. Then the event loop runs until its lines are all shown. */
void moduleSteps(benchmark::State& state, bool prints) {
  const bench::TempFolder dir;
  std::ofstream(dir.file("bench_print.lua").c_str())
      << "local M = {}\n"
         "function M.setup() end\n"
         "function M.update(dt)\n"
      << (prints ? "  print(string.format('t = %12.2f step line', M.jxu:time()))\n" : "") <<
      "end\n"
      "return M\n";
  for (auto _ : state) {
    try {
      CapturedConsole c;
      jx::Universe u(bench::programFolder());
      u.setLuaPath(dir.path() + "/?.lua");
      u.loadScript("bench_print");
      long long before = c.length();
      QElapsedTimer t;
      t.start();
      long long steps = 0;
      while (t.elapsed() < 1000) {
        u.update(0.01);
        ++steps;
        QCoreApplication::processEvents();
      }
      double stepping = t.elapsed() / 1000.0;
      bool all = c.waitFor(before + 27 * (prints ? steps : 0), 10000);
      state.SetIterationTime(stepping);
      state.counters["steps_per_s"] = steps / stepping;
      state.counters["all_shown"] = all ? 1 : 0;
      state.counters["lag_ms"] = t.elapsed() - stepping * 1000.0;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
  }
}
void BM_ModuleStepsSilent(benchmark::State& state) { moduleSteps(state, false); }
void BM_ModuleStepsPrinting(benchmark::State& state) { moduleSteps(state, true); }
BENCHMARK(BM_ModuleStepsSilent)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModuleStepsPrinting)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Widgets need a platform; without a display the offscreen one serves.
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
