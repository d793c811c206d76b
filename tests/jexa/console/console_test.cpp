// The console and the one-line prompt.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jexa/consolewidget.h"
#include "jexa/jxlexer.h"
#include "jexa/qredirector.h"
#include "jx/script/universe.h"
#include "support/heap.h"
#include "support/timing.h"

namespace {

QsciScintilla* editorOf(ConsoleWidget& c) { return c.findChild<QsciScintilla*>("console"); }

void cursorOf(QsciScintilla* e, int* line, int* index) { e->getCursorPosition(line, index); }

TEST(Console, PiecesAppendAsTheyComeAndStayReadOnly) {
  ConsoleWidget c;
  QsciScintilla* e = editorOf(c);
  ASSERT_NE(e, nullptr);
  int line, index;

  c.print("a");
  c.print("b");  // no line end between pieces
  EXPECT_EQ(e->text(), "ab");
  c.print("c\nd");
  cursorOf(e, &line, &index);
  EXPECT_EQ(e->text(), "abc\nd");
  EXPECT_EQ(line, 1);  // at the start of the unfinished last line
  EXPECT_EQ(index, 0);
  c.error("e\n");
  cursorOf(e, &line, &index);
  EXPECT_EQ(e->text(), "abc\nde\n");
  EXPECT_EQ(line, 2);
  EXPECT_EQ(index, 0);

  // The user can select and copy but not type.
  c.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
  EXPECT_TRUE(e->isReadOnly());
  QTest::keyClicks(e->viewport(), "zz");
  QTest::keyClick(e->viewport(), Qt::Key_Backspace);
  EXPECT_EQ(e->text(), "abc\nde\n");
  e->selectAll();
  e->copy();
  EXPECT_EQ(QApplication::clipboard()->text(), "abc\nde\n");
}

/* The console's editor tells its changes as a script tab's does: after each
   piece is in, textChanged with the new text, and linesChanged when the
   piece ends a line (a CR that an LF then joins is one line end). The
   reader interface had kept both from ever firing. */
TEST(Console, TellsEachPieceAfterItIsIn) {
  ConsoleWidget c;
  QsciScintilla* e = editorOf(c);
  ASSERT_NE(e, nullptr);
  std::vector<QString> texts;
  std::vector<int> lines;
  QObject::connect(e, &QsciScintilla::textChanged, [&] { texts.push_back(e->text()); });
  QObject::connect(e, &QsciScintilla::linesChanged, [&] { lines.push_back(e->lines()); });
  struct Piece {
    const char* text;
    const char* after;
    int lines;  // 0: no linesChanged
  } pieces[] = {
      {"a", "a", 0},          {"b\n", "ab\n", 2}, {"c\r", "ab\nc\r", 3},
      {"\nd", "ab\nc\r\nd", 0}, {"", "ab\nc\r\nd", 0},
  };
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.text);
    texts.clear();
    lines.clear();
    c.print(QString::fromLatin1(p.text));
    EXPECT_EQ(e->text(), QString::fromLatin1(p.after));
    if (*p.text) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0], e->text());
    } else {
      EXPECT_TRUE(texts.empty());
    }
    if (p.lines) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], p.lines);
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

TEST(Console, ShowsCharactersBeyondLatin1) {
  ConsoleWidget c;
  const QString text = QStringLiteral("caf\u00e9 \u20ac ") + QChar(0xd834) + QChar(0xdd1e) + QStringLiteral(" \ufffd\n");
  c.print(text);
  c.error(text);
  EXPECT_EQ(editorOf(c)->text(), text + text);
}

TEST(Console, PrintAndErrorShowTheSameColours) {
  const QString text = "local s = 'txt' -- note\n";
  ConsoleWidget out, err;
  out.print(text);
  err.error(text);
  QsciScintilla* a = editorOf(out);
  QsciScintilla* b = editorOf(err);
  ASSERT_NE(a->lexer(), nullptr);
  a->SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
  b->SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
  auto styleAt = [](QsciScintilla* e, int pos) {
    return int(e->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
  };
  for (int i = 0; i < text.size(); ++i) EXPECT_EQ(styleAt(a, i), styleAt(b, i)) << i;
  // Lua colouring: keyword, string and line comment.
  const QsciLexer* lx = a->lexer();
  EXPECT_EQ(lx->color(styleAt(a, text.indexOf("local"))), QColor("#dc9d68"));
  EXPECT_EQ(lx->color(styleAt(a, text.indexOf("txt"))), QColor("#87ceeb"));
  EXPECT_EQ(lx->color(styleAt(a, text.indexOf("note"))), QColor("#959595"));
  EXPECT_EQ(lx->paper(styleAt(a, 0)), QColor("#272727"));
}

// A console on screen, as in its dock, and what its text area shows.
struct ShownConsole {
  ConsoleWidget c;
  QsciScintilla* e;
  ShownConsole() : e(editorOf(c)) {
    c.resize(480, 320);
    c.show();
  }
  bool exposed() { return QTest::qWaitForWindowExposed(&c); }
  long send(unsigned msg, unsigned long w = 0, long l = 0) { return e->SendScintilla(msg, w, l); }
  /* Prints p and lets the console paint until its end shows (a minute at
     most: a paint lays out the whole of a long line in view), and a little
     longer, so that a paint that would push the end away again has come. */
  void printAndPaint(const QString& p) {
    QSignalSpy painted(e, &QsciScintillaBase::SCN_PAINTED);
    c.print(p);
    QElapsedTimer t;
    t.start();
    do
      painted.wait(500);
    while (!shows(length()) && t.elapsed() < 60000);
    QTest::qWait(200);
  }
  // Whether the line holding the text at pos shows whole in the text area.
  bool shows(long pos) {
    const long y = send(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos);
    const long h = send(QsciScintilla::SCI_TEXTHEIGHT, 0);
    return y >= 0 && y + h <= e->viewport()->height();
  }
  long length() { return send(QsciScintilla::SCI_GETLENGTH); }
};

// Lines of 100 bytes, to n bytes.
QString hundredByteLines(int n, char c) {
  std::string s;
  for (int i = 0; static_cast<int>(s.size()) + 100 <= n; ++i) {
    char head[16];
    std::snprintf(head, sizeof head, "%c%06d ", c, i);
    s += head + std::string(99 - std::strlen(head), c) + "\n";
  }
  return QString::fromStdString(s);
}

// Turns of the event loop until the editor has wrapped what is out of view
// in its idle slices of 10 ms: 30 quick ones in a row, or a minute.
void letTheEditorIdle() {
  QElapsedTimer all;
  all.start();
  for (int quick = 0; quick < 30 && all.elapsed() < 60000;) {
    const double t = jxtest::threadSeconds();
    QCoreApplication::processEvents();
    quick = jxtest::threadSeconds() - t < 0.002 ? quick + 1 : 0;
  }
}

/* A console that holds 6 MB of wrapped lines: it takes under 4 bytes of heap
   for each byte held (the layout of every line once kept took 11); a piece
   appended and painted costs about what it costs in an empty console (the
   editor's accessible interface counted the text up to each insertion and
   caret move, 50 times as much); and it shows at the end of the text, with
   the cursor at the start of the last line and the end in view. */
TEST(ShownConsoleTest, TextAppendedToSixMegabytesCostsWhatItCostsEmptyAndShowsAtTheEnd) {
  ShownConsole full, empty;
  ASSERT_TRUE(full.exposed());
  ASSERT_TRUE(empty.exposed());
  letTheEditorIdle();
  const size_t heapBefore = jxtest::heapInUse();
  const QString fill = hundredByteLines(64 * 1024, 'x');
  long held = 0;
  for (; held < (6 << 20); held += fill.size()) full.c.print(fill);
  letTheEditorIdle();
  const double heapPerByte = double(jxtest::heapInUse() - heapBefore) / held;
  ::testing::Test::RecordProperty("heap_per_byte_held", std::to_string(heapPerByte));
  EXPECT_LT(heapPerByte, 4.0);

  const QString piece = hundredByteLines(1024, 'y');
  std::vector<double> costFull, costEmpty;
  for (int i = 0; i < 15; ++i) {
    for (ShownConsole* s : {&full, &empty}) {
      const double t = jxtest::threadSeconds();
      s->c.print(piece);
      s->e->viewport()->repaint();
      (s == &full ? costFull : costEmpty).push_back(jxtest::threadSeconds() - t);
      QCoreApplication::processEvents();
    }
  }
  const double full_s = jxtest::median(costFull), empty_s = jxtest::median(costEmpty);
  ::testing::Test::RecordProperty("append_ms_full", std::to_string(1000 * full_s));
  ::testing::Test::RecordProperty("append_ms_empty", std::to_string(1000 * empty_s));
  EXPECT_LT(full_s, 5 * empty_s + 0.001) << full_s << " s against " << empty_s << " s";

  const QString last = piece + "last";
  full.printAndPaint(last);
  const QString text = full.e->text();
  EXPECT_EQ(text.size(), held + 15 * piece.size() + last.size());
  EXPECT_TRUE(text.endsWith(last));
  int line, index;
  cursorOf(full.e, &line, &index);
  EXPECT_EQ(line, full.e->lines() - 1);
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(full.shows(full.length()));
  const long lastWhole = full.send(QsciScintilla::SCI_POSITIONFROMLINE, full.e->lines() - 2);
  EXPECT_TRUE(full.shows(lastWhole));  // the piece's last whole line too
}

/* One print of a single 10 MB line, with its line end or without: the end
   shows, although the line wraps over many screens. */
TEST(ShownConsoleTest, OneTenMegabyteLineShowsItsEnd) {
  for (const char* lineEnd : {"\n", ""}) {
    SCOPED_TRACE(*lineEnd ? "with its line end" : "unfinished");
    ShownConsole s;
    ASSERT_TRUE(s.exposed());
    s.printAndPaint("before\n");
    const QString line = QString(10 << 20, QLatin1Char('z')) + "END";
    s.printAndPaint(line + lineEnd);
    EXPECT_EQ(s.length(), 7 + line.size() + static_cast<long>(std::strlen(lineEnd)));
    const long endOfLine = 7 + line.size();
    EXPECT_TRUE(s.shows(endOfLine - 3))
        << "at y " << s.send(QsciScintilla::SCI_POINTYFROMPOSITION, 0, endOfLine - 3);
    EXPECT_TRUE(s.shows(s.length()));
  }
}

/* Short prints after one print of a single 10 MB line, while the line is in
   view: each costs a small part of what laying the line out cost (every
   print measured the whole line again, as much as that). Also once the line
   has been laid out anew, as when it left the editor's page of layouts and
   came back, after a print that went on from its line end. */
TEST(ShownConsoleTest, ShortPrintsAfterATenMegabyteLineDoNotLayItOutAgain) {
  ShownConsole s;
  ASSERT_TRUE(s.exposed());
  s.printAndPaint("before\n");
  s.printAndPaint(QString(10 << 20, QLatin1Char('z')) + "END\n");
  s.printAndPaint("x\n");
  s.send(QsciScintilla::SCI_SETLAYOUTCACHE, QsciScintilla::SC_CACHE_NONE);
  s.send(QsciScintilla::SCI_SETLAYOUTCACHE, QsciScintilla::SC_CACHE_PAGE);
  const double start = jxtest::threadSeconds();
  s.e->viewport()->repaint();
  const double layout = jxtest::threadSeconds() - start;
  std::vector<double> costs;
  for (int i = 0; i < 5; ++i) {  // the long line fills the view above them
    const double t = jxtest::threadSeconds();
    s.c.print("x\n");
    s.e->viewport()->repaint();
    costs.push_back(jxtest::threadSeconds() - t);
    QCoreApplication::processEvents();
  }
  const double print_s = jxtest::median(costs);
  ::testing::Test::RecordProperty("layout_ms", std::to_string(1000 * layout));
  ::testing::Test::RecordProperty("short_print_ms", std::to_string(1000 * print_s));
  EXPECT_LT(print_s, layout / 4) << print_s << " s a print against " << layout << " s for the line";
  EXPECT_TRUE(s.shows(s.length()));
  EXPECT_TRUE(s.shows(s.send(QsciScintilla::SCI_POSITIONFROMLINE, s.e->lines() - 2)));  // the last "x"
}

/* Text printed in pieces is coloured as the whole text is by the lexer in
   one go, however the pieces end: the lexer goes on from the line end before
   the last line, whose style the console changes (a line end's own style does
   not show, so it is left out). */
TEST(ShownConsoleTest, PiecesAreColouredAsTheWholeText) {
  const std::vector<std::vector<QString>> cases = {
      {"local s = 'txt'\n", "end\n"},         // a string, then a keyword
      {"x = 1\n", "end 2\n"},                 // a number, then a word it could go on into
      {"return\n", "abc", "def end\n", "1"},  // unfinished lines
      {"--[[ open\n", "\n", "still ]] end\n"},  // a long comment over an empty line
      {"t = \"ab", "c\" end\n", "-- note\n", "x"},
      {"x = 'a'\r", "\nend\r\n", "y\r\n"},  // a line end over two pieces
  };
  for (const auto& pieces : cases) {
    QString all;
    for (const QString& p : pieces) all += p;
    SCOPED_TRACE(all.toStdString());
    ShownConsole s;
    ASSERT_TRUE(s.exposed());
    for (const QString& p : pieces) {
      s.c.print(p);
      s.e->viewport()->repaint();  // a paint colours what is not coloured yet
    }
    QsciScintilla whole;
    whole.setLexer(new JXLexer(&whole));
    whole.setText(all);
    whole.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
    ASSERT_EQ(s.e->text(), all);
    const QByteArray bytes = all.toUtf8();
    for (int i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' || bytes[i] == '\r') continue;
      EXPECT_EQ(s.send(QsciScintilla::SCI_GETSTYLEAT, i), whole.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, i))
          << "at " << i;
    }
  }
}

TEST(Console, ProcessCommandEchoesAndEmits) {
  ConsoleWidget c;
  QSignalSpy spy(&c, &ConsoleWidget::emitCommand);
  c.print("x");
  c.processCommand("y = 2");
  EXPECT_EQ(editorOf(c)->text(), "x> y = 2\n");
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toString(), "y = 2");
}

struct CommandLine : ::testing::Test {
  CommandLineWidget w;
  std::unique_ptr<QSignalSpy> spy;
  void SetUp() override {
    spy.reset(new QSignalSpy(&w, &CommandLineWidget::emitCommand));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.setFocus();
  }
  void cursor(int* line, int* index) { w.getCursorPosition(line, index); }
};

TEST_F(CommandLine, TypedLineIsEmittedAsCommand) {
  int line, index;
  QTest::keyClicks(w.viewport(), "x=1");
  EXPECT_EQ(w.text(), "> x=1");
  QTest::keyClick(w.viewport(), Qt::Key_Return);
  ASSERT_EQ(spy->count(), 1);
  EXPECT_EQ(spy->at(0).at(0).toString(), "x=1");
  EXPECT_EQ(w.text(), "> ");
  cursor(&line, &index);
  EXPECT_EQ(index, 2);

  // Return on the bare prompt emits nothing.
  QTest::keyClick(w.viewport(), Qt::Key_Enter);
  EXPECT_EQ(spy->count(), 1);
  EXPECT_EQ(w.text(), "> ");
}

TEST_F(CommandLine, PromptCannotBeEditedOrEntered) {
  int line, index;
  QTest::keyClick(w.viewport(), Qt::Key_Backspace);
  QTest::keyClick(w.viewport(), Qt::Key_Left);
  EXPECT_EQ(w.text(), "> ");
  cursor(&line, &index);
  EXPECT_EQ(index, 2);

  QTest::keyClicks(w.viewport(), "ab");
  QTest::keyClick(w.viewport(), Qt::Key_Up);
  QTest::keyClick(w.viewport(), Qt::Key_Backspace);
  EXPECT_EQ(w.text(), "> a");

  // A move into the prompt puts the cursor back behind it. (The editor
  // reports moves when it repaints; the slot is called as it would be.)
  w.setCursorPosition(0, 1);
  w.cursorPositionChanged(0, 1);
  cursor(&line, &index);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(index, 2);

  // A selection that reaches into the prompt is cut to the typed text.
  w.setSelection(0, 0, 0, 3);
  w.selectionChanged();
  int lf, i_f, lt, it;
  w.getSelection(&lf, &i_f, &lt, &it);
  EXPECT_EQ(lf, 0);
  EXPECT_EQ(i_f, 2);
  EXPECT_EQ(it, 3);
}

// What a failing command writes to std::cerr reaches the console through the
// capture, before the command returns.
TEST(Console, ScriptErrorShowsInConsole) {
  ConsoleWidget c;
  QRedirector r;
  QObject::connect(&r, &QRedirector::out, &c, &ConsoleWidget::print);
  QObject::connect(&r, &QRedirector::err, &c, &ConsoleWidget::error);
  QString text;
  {
    std::unique_ptr<jx::Universe> u;
    r.start();
    try {
      u.reset(new jx::Universe(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/"));
      u->runScript("error('boom from a command')");
      u->runScript("print('hello from print')");
    } catch (...) {
    }
    QElapsedTimer t;
    t.start();
    while (!editorOf(c)->text().contains("hello from print") && t.elapsed() < 20000) QTest::qWait(20);
    r.stop();
    text = editorOf(c)->text();
  }
  EXPECT_TRUE(text.contains("boom from a command")) << text.toStdString();
  EXPECT_TRUE(text.contains("hello from print\n")) << text.toStdString();
}

}  // namespace
