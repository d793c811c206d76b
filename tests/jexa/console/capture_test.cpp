// Stream capture: the forwarding buffers in this process; the pipe that takes
// the place of stdout in a child process (the test binary run again), so this
// runner's own output is never at stake.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "jexa/qredirector.h"

namespace {

// The capture asks for 1 MB, halving to 128 KB, over the default 64 KB; a
// process without the right to exceed the system's cap gets what fits it.
int grantablePipeBytes() {
  int want = 1 << 20;
  if (::geteuid() == 0) return want;
  int cap = 0;
  if (FILE* f = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
    if (std::fscanf(f, "%d", &cap) != 1) cap = 0;
    std::fclose(f);
  }
  if (cap <= 0) return want;
  while (want > (64 << 10) && want > cap) want /= 2;
  return want;
}

std::vector<std::string> gPieces;

void collect(const char* text, int length, void*) { gPieces.emplace_back(text, length); }

TEST(StdRedirector, ForwardsEachInsertionAsOnePiece) {
  std::ostringstream before;
  std::ostream os(before.rdbuf());
  gPieces.clear();
  {
    StdRedirector<char> fwd(os, collect, nullptr);
    os << "ab" << 12 << std::endl;  // the flush of endl forwards nothing
    os.write("line\nnext", 9);
    EXPECT_EQ(gPieces, (std::vector<std::string>{"ab", "12", "\n", "line\nnext"}));
    EXPECT_EQ(fwd.sputc('z'), 'z');
    EXPECT_EQ(gPieces.back(), "z");
  }
  // The old buffer is back: nothing more is forwarded.
  size_t n = gPieces.size();
  os << "after";
  EXPECT_EQ(gPieces.size(), n);
  EXPECT_EQ(before.str(), "after");
}

TEST(StdRedirector, OverflowWithEndOfFileForwardsNothing) {
  struct Probe : StdRedirector<char> {
    using StdRedirector<char>::StdRedirector;
    int_type callOverflow(int_type c) { return overflow(c); }
  };
  std::ostringstream sink;
  std::ostream os(sink.rdbuf());
  gPieces.clear();
  Probe p(os, collect, nullptr);
  EXPECT_EQ(p.callOverflow(std::char_traits<char>::eof()), 0);
  EXPECT_TRUE(gPieces.empty());
}

// What the child saw while capturing, checked once the capture has stopped
// (a failure message written while stdout is a pipe would be lost).
struct Piece {
  bool err;
  QString text;
};

struct Collector : QObject {
  std::vector<Piece> pieces;
  void out(const QString& s) { pieces.push_back({false, s}); }
  void err(const QString& s) { pieces.push_back({true, s}); }
  int outBytes() const {
    int n = 0;
    for (const Piece& p : pieces) n += p.err ? 0 : p.text.size();
    return n;
  }
  QString outText() const {
    QString s;
    for (const Piece& p : pieces)
      if (!p.err) s += p.text;
    return s;
  }
  bool waitForOutBytes(int n, int ms) {
    QElapsedTimer t;
    t.start();
    while (outBytes() < n && t.elapsed() < ms) QTest::qWait(10);
    return outBytes() >= n;
  }
};

// Runs only inside the child that the test below starts.
TEST(CaptureChild, DISABLED_Run) {
  Collector c;
  auto* r = new QRedirector;
  QObject::connect(r, &QRedirector::out, &c, [&c](QString s) { c.out(s); });
  QObject::connect(r, &QRedirector::err, &c, [&c](QString s) { c.err(s); });
  r->start();

  // std::cout and std::cerr text arrives before the statement goes on.
  std::cout << "a" << 1 << std::endl;
  std::vector<Piece> coutPieces = c.pieces;
  c.pieces.clear();
  std::cerr << "oops";
  std::vector<Piece> cerrPieces = c.pieces;
  c.pieces.clear();

  std::fprintf(stderr, "C-STDERR-TEXT\n");

  // A poll takes all the pipe holds: one write of 250 bytes is one piece.
  std::string block(250, 'x');
  std::fwrite(block.data(), 1, block.size(), stdout);
  bool gotBlock = c.waitForOutBytes(250, 20000);
  std::vector<int> sizes;
  for (const Piece& p : c.pieces) sizes.push_back(p.err ? -1 : p.text.size());
  c.pieces.clear();

  // Room for bursts far beyond a pipe's default 64 KB, so a printing
  // script seldom waits for a poll (a timing check would be at the mercy of
  // the machine's load); such bursts all show.
  const int pipeBytes = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  const std::string burst(512 * 1024, 'y');
  for (int i = 0; i < 4; ++i) {
    std::fwrite(burst.data(), 1, burst.size(), stdout);
    QTest::qWait(50);
  }
  bool gotBursts = c.waitForOutBytes(4 * static_cast<int>(burst.size()), 20000);
  c.pieces.clear();

  // Printed text and stream text show in the order written, also when the
  // printed text was polled but not yet delivered.
  std::printf("p1\n");
  std::cerr << "e1\n";
  std::printf("p2\n");
  std::cout << "c1\n";
  std::printf("q1\n");
  QThread::msleep(250);  // a poll has taken q1; its delivery waits for this thread
  std::cerr << "e2\n";
  QTest::qWait(250);
  QString order;  // a mark where the kind of text changes
  for (size_t i = 0; i < c.pieces.size(); ++i) {
    if (i == 0 || c.pieces[i].err != c.pieces[i - 1].err) order += c.pieces[i].err ? "E:" : "O:";
    order += c.pieces[i].text;
  }
  c.pieces.clear();

  // Text is read as UTF-8 from each source, a character split between two
  // reads whole.
  struct Utf8Case {
    const char* first;
    const char* second;  // after a poll has taken the first
  };
  const Utf8Case utf8Cases[] = {
      {"caf\xc3\xa9\n", ""},
      {"clef \xf0\x9d\x84\x9e\n", ""},
      {"caf\xc3", "\xa9 \xf0\x9d\x84\x9e\n"},
      {"clef \xf0\x9d", "\x84\x9e\n"},
      {"ab\xff" "cd\n", ""},
      {"l1\nl2\r\n", ""},  // line ends as written
  };
  std::vector<std::pair<QString, QString>> utf8;  // shown, the editor's text
  for (int source = 0; source < 3; ++source) {
    for (const Utf8Case& u : utf8Cases) {
      const std::string all = std::string(u.first) + u.second;
      const QString expected = QString::fromUtf8(all.data(), static_cast<int>(all.size()));
      for (const char* part : {u.first, u.second}) {
        if (source == 0) {
          std::fputs(part, stdout);
          QTest::qWait(150);
        } else {
          (source == 1 ? std::cout : std::cerr) << part;
        }
      }
      QElapsedTimer wait;
      wait.start();
      QString shown;
      for (;;) {
        shown.clear();
        for (const Piece& p : c.pieces) shown += p.text;
        if (shown.size() >= expected.size() || wait.elapsed() > 20000) break;
        QTest::qWait(10);
      }
      utf8.emplace_back(shown, expected);
      c.pieces.clear();
    }
  }

  QTest::qWait(250);  // any stray text would show now
  std::vector<Piece> stray = c.pieces;

  QElapsedTimer t;
  t.start();
  r->stop();
  qint64 stopMs = t.elapsed();

  std::printf("AFTER-STOP-MARKER\n");
  std::fflush(stdout);
  delete r;
  std::cout << "COUT-AFTER-DESTROY" << std::endl;

  ASSERT_EQ(coutPieces.size(), 3u);
  EXPECT_EQ(coutPieces[0].text, "a");
  EXPECT_EQ(coutPieces[1].text, "1");
  EXPECT_EQ(coutPieces[2].text, "\n");
  for (const Piece& p : coutPieces) EXPECT_FALSE(p.err);
  ASSERT_EQ(cerrPieces.size(), 1u);
  EXPECT_TRUE(cerrPieces[0].err);
  EXPECT_EQ(cerrPieces[0].text, "oops");
  EXPECT_TRUE(gotBlock);
  EXPECT_EQ(sizes, (std::vector<int>{250}));
  EXPECT_GE(pipeBytes, grantablePipeBytes());
  EXPECT_TRUE(gotBursts);
  EXPECT_EQ(order, "O:p1\nE:e1\nO:p2\nc1\nq1\nE:e2\n");
  for (const auto& u : utf8) EXPECT_EQ(u.first, u.second);
  EXPECT_TRUE(stray.empty()) << stray.front().text.toStdString();
  EXPECT_LT(stopMs, 10000);  // a read left waiting on the empty pipe never returns
}

TEST(StreamCapture, PipeForStdoutInChildProcess) {
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(),
          {"--gtest_filter=CaptureChild.*", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(p.waitForFinished(240000));
  QString out = QString::fromLatin1(p.readAllStandardOutput());
  QString err = QString::fromLatin1(p.readAllStandardError());
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << err.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
  // After the stop, stdout is the real one again; C stderr was never taken.
  EXPECT_TRUE(out.contains("AFTER-STOP-MARKER\n"));
  EXPECT_TRUE(out.contains("COUT-AFTER-DESTROY\n"));
  EXPECT_TRUE(err.contains("C-STDERR-TEXT\n"));
}

}  // namespace
