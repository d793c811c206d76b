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

#include <gtest/gtest.h>

#include "jexa/qredirector.h"

namespace {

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

  // One write of 250 bytes: three polls, 99 + 99 + 52.
  std::string block(250, 'x');
  std::fwrite(block.data(), 1, block.size(), stdout);
  bool gotBlock = c.waitForOutBytes(250, 3000);
  std::vector<int> sizes;
  for (const Piece& p : c.pieces) sizes.push_back(p.err ? -1 : p.text.size());
  c.pieces.clear();

  // Line ends as written; bytes above 127 are Latin-1 characters.
  std::printf("l1\nl2\xe9\n");
  bool gotLines = c.waitForOutBytes(7, 3000);
  QString lines = c.outText();
  c.pieces.clear();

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
  EXPECT_EQ(sizes, (std::vector<int>{99, 99, 52}));
  EXPECT_TRUE(gotLines);
  EXPECT_EQ(lines, QString("l1\nl2") + QChar(0xe9) + "\n");
  EXPECT_TRUE(stray.empty()) << stray.front().text.toStdString();
  EXPECT_LT(stopMs, 1000);
}

TEST(StreamCapture, PipeForStdoutInChildProcess) {
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(),
          {"--gtest_filter=CaptureChild.*", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(p.waitForFinished(30000));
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
