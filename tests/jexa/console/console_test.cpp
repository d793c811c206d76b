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

#include <memory>

#include <gtest/gtest.h>

#include "jexa/consolewidget.h"
#include "jexa/qredirector.h"
#include "jx/script/universe.h"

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
    while (!editorOf(c)->text().contains("hello from print") && t.elapsed() < 2000) QTest::qWait(20);
    r.stop();
    text = editorOf(c)->text();
  }
  EXPECT_TRUE(text.contains("boom from a command")) << text.toStdString();
  EXPECT_TRUE(text.contains("hello from print\n")) << text.toStdString();
}

}  // namespace
