// What a screen reader gets of the console: its text, caret and selection,
// and word of what is appended, whenever the reader starts.
#include <QAccessible>
#include <QCoreApplication>
#include <QTest>

#include <Qsci/qsciscintilla.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jexa/app/app_fixture.h"
#include "jexa/consolewidget.h"
#include "jexa/utf8decoder.h"
#include "support/accessibility.h"
#include "support/reader.h"
#include "support/timing.h"

// Failures show the text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Sci = QsciScintillaBase;

using jxtest::Reader;
using jxtest::textOf;

long sciPos(const QString& text, int offset) { return text.left(offset).toUtf8().size(); }

// Several lines, characters of one to four bytes (one outside the BMP).
const QString kHeld = QStringLiteral("premi\u00e8re ligne\n") + QStringLiteral("\u20ac et ") + QChar(0xd834) +
                      QChar(0xdd1e) + QStringLiteral(" cl\u00e9\r\n\nlast \u00fcnfinished");

// Every test here starts a reader for real, which takes Qt's private API.
struct ReaderWindowTest : WindowTest {
  Reader reader;
  ConsoleWidget* console = nullptr;
  QsciScintilla* editor = nullptr;
  void SetUp() override {
    JXTEST_SKIP_WITHOUT_ACCESSIBILITY_SWITCH();
    WindowTest::SetUp();
    console = w().findChild<ConsoleWidget*>();
    editor = w().findChild<QsciScintilla*>("console");
    ASSERT_NE(console, nullptr);
    ASSERT_NE(editor, nullptr);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  }
  void paint() {
    editor->viewport()->repaint();
    QCoreApplication::processEvents();
  }
};

/* The window is built, and only then does a reader start, as on a desktop
   where it runs: the console's text, caret and selection can be read, and
   what is appended is announced. Before and after, nothing is kept. */
TEST_F(ReaderWindowTest, ConsoleCanBeReadOnceAReaderStartsAfterTheWindowIsBuilt) {
  const QString before = editor->text();  // what start-up printed
  console->print(kHeld);
  EXPECT_EQ(editor->SendScintilla(Sci::SCI_GETLINECHARACTERINDEX), Sci::SC_LINECHARACTERINDEX_NONE);
  Reader::start();
  ASSERT_TRUE(QAccessible::isActive());
  QAccessibleTextInterface* t = textOf(editor);
  ASSERT_NE(t, nullptr) << "the console exposes no text";

  const QString all = editor->text();
  ASSERT_EQ(all, before + kHeld);
  EXPECT_EQ(t->characterCount(), all.size());
  EXPECT_EQ(t->text(0, -1), all);
  auto insidePair = [&](int i) { return i < all.size() && all[i].isLowSurrogate(); };
  for (int a = 0; a <= all.size(); ++a)
    for (int b : {a, a + 1, a + 2, a + 3, int(all.size())})
      if (b <= all.size() && !insidePair(a) && !insidePair(b)) {
        ASSERT_EQ(t->text(a, b), all.mid(a, b - a)) << a << ".." << b;
      }

  // The cursor stands at the start of the last line.
  const int last = all.lastIndexOf('\n') + 1;
  EXPECT_EQ(t->cursorPosition(), last);
  int from, to;
  const int euro = all.indexOf(QChar(0x20ac));
  EXPECT_EQ(t->textAtOffset(euro + 3, QAccessible::LineBoundary, &from, &to), all.mid(euro, all.indexOf('\n', euro) + 1 - euro));
  EXPECT_EQ(from, euro);
  const int above = all.lastIndexOf('\n', euro - 2) + 1;  // what start-up printed may end no line
  EXPECT_EQ(t->textBeforeOffset(euro + 3, QAccessible::LineBoundary, &from, &to), all.mid(above, euro - above));
  EXPECT_EQ(from, above);
  EXPECT_EQ(t->textAfterOffset(euro + 3, QAccessible::LineBoundary, &from, &to), "\n");
  EXPECT_EQ(t->textAtOffset(last + 7, QAccessible::WordBoundary, &from, &to), "\u00fcnfinished");
  EXPECT_EQ(from, last + 5);
  const int clef = all.indexOf(QChar(0xd834));
  EXPECT_EQ(t->textAtOffset(clef, QAccessible::CharBoundary, &from, &to), all.mid(clef, 2));
  EXPECT_EQ(to, clef + 2);
  EXPECT_EQ(t->textAtOffset(all.size(), QAccessible::LineBoundary, &from, &to), "last \u00fcnfinished");

  // A selection made in the editor is read and announced with its offsets;
  // one made through the interface selects the same text in the editor.
  reader.heard.clear();
  const int selFrom = clef, selTo = clef + 6;  // the clef, " cl\u00e9"
  editor->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(sciPos(all, selFrom)), sciPos(all, selTo));
  paint();
  EXPECT_EQ(t->selectionCount(), 1);
  t->selection(0, &from, &to);
  EXPECT_EQ(from, selFrom);
  EXPECT_EQ(to, selTo);
  const auto selections = reader.of(editor, QAccessible::TextSelectionChanged);
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0].from, selFrom);
  EXPECT_EQ(selections[0].to, selTo);
  const auto moves = reader.of(editor, QAccessible::TextCaretMoved);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].caret, selTo);
  t->setSelection(0, euro, euro + 4);
  EXPECT_EQ(editor->selectedText(), all.mid(euro, 4));
  t->removeSelection(0);
  EXPECT_EQ(t->selectionCount(), 0);
  t->setCursorPosition(last);
  EXPECT_EQ(t->cursorPosition(), last);

  // An append is announced where it went, and the text follows.
  reader.heard.clear();
  const QString piece = QStringLiteral("mehr \u2192 Text\nund ");
  console->print(piece);
  const auto inserted = reader.of(editor, QAccessible::TextInserted);
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].position, all.size());
  EXPECT_EQ(inserted[0].text, piece);
  EXPECT_EQ(inserted[0].caret, t->cursorPosition());
  EXPECT_EQ(t->characterCount(), all.size() + piece.size());
  EXPECT_EQ(t->text(all.size(), -1), piece);
  paint();
  EXPECT_TRUE(reader.of(editor, QAccessible::TextCaretMoved).empty()) << "the caret the insertion told of, again";

  // The reader leaves: nothing is kept or announced.
  reader.heard.clear();
  jxtest::setAccessibilityActive(false);
  EXPECT_EQ(editor->SendScintilla(Sci::SCI_GETLINECHARACTERINDEX), Sci::SC_LINECHARACTERINDEX_NONE);
  console->print("unheard\n");
  paint();
  EXPECT_TRUE(reader.heard.empty());
}

struct ConsoleReader : ::testing::Test {
  void SetUp() override { JXTEST_SKIP_WITHOUT_ACCESSIBILITY_SWITCH(); }
};

// A console built while a reader runs (a new window) is read the same way.
TEST_F(ConsoleReader, ConsoleBuiltWhileAReaderRunsCanBeRead) {
  Reader reader;
  Reader::start();
  ConsoleWidget c;
  QsciScintilla* e = c.findChild<QsciScintilla*>("console");
  c.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
  c.print(kHeld);
  QAccessibleTextInterface* t = textOf(e);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->characterCount(), kHeld.size());
  EXPECT_EQ(t->text(0, -1), kHeld);
  const auto inserted = reader.of(e, QAccessible::TextInserted);
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].position, 0);
  EXPECT_EQ(inserted[0].text, kHeld);
}

/* Texts holding CR LF pairs, printed in two pieces cut at every byte (as the
   capture decodes them) while a reader runs and asks after each piece: the
   count, the text and the place of each insertion are those of the text
   printed. A pair whose LF came in the piece after its CR was counted as one
   unit, and every later offset was one short. */
TEST_F(ConsoleReader, EveryTwoPieceCutOfCrLfTextsCountsRight) {
  Reader reader;
  reader.asks = true;
  Reader::start();
  const char* const texts[] = {
      "one\r\ntwo\r\n",
      "a\r\n\r\nb\r\rc\n\r\n\n\r",
      "caf\xc3\xa9\r\n\xe2\x82\xac \xf0\x9d\x84\x9e\r\n\r\nend",
  };
  for (const char* text : texts) {
    const QByteArray bytes(text);
    for (int cut = 1; cut < bytes.size(); ++cut) {
      SCOPED_TRACE(QString::fromUtf8(bytes).replace('\r', "\\r").replace('\n', "\\n").toStdString() + " cut at " +
                   std::to_string(cut));
      ConsoleWidget c;
      QsciScintilla* e = c.findChild<QsciScintilla*>("console");
      QAccessibleTextInterface* t = textOf(e);
      ASSERT_NE(t, nullptr);
      Utf8Decoder decoder;
      QString held;
      for (const QByteArray& piece : {bytes.left(cut), bytes.mid(cut)}) {
        const QString p = decoder.decode(piece.constData(), piece.size());
        reader.heard.clear();
        c.print(p);
        const int at = held.size();
        held += p;
        ASSERT_EQ(e->text(), held);
        EXPECT_EQ(t->characterCount(), held.size());
        EXPECT_EQ(t->text(0, -1), held);
        EXPECT_EQ(t->cursorPosition(), e->text().size() - e->text(e->lines() - 1).size());
        const auto inserted = reader.of(e, QAccessible::TextInserted);
        if (p.isEmpty()) continue;
        ASSERT_EQ(inserted.size(), 1u);
        EXPECT_EQ(inserted[0].position, at);
        EXPECT_EQ(inserted[0].text, p);
      }
    }
  }
}

// The console's text says what it is to a reader (no reader needs to run).
TEST(ConsoleName, ConsoleIsNamed) {
  ConsoleWidget c;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.findChild<QsciScintilla*>("console"));
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->text(QAccessible::Name), "Console");
}

/* With a reader that asks after every announcement, a 100-byte print into a
   console holding 6 MB costs what it costs in an empty one, give or take
   what the console alone adds there (up to twice as much); the editor's own
   interface counted the text up to every insertion, caret move and
   question: over 300 times as much. */
TEST_F(ConsoleReader, PrintIntoSixMegabytesCostsWhatItCostsEmpty) {
  Reader reader;
  reader.asks = true;
  Reader::start();
  ConsoleWidget full, empty;
  for (ConsoleWidget* c : {&full, &empty}) {
    c->resize(480, 320);
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c));
    // Unwrapped: wrapping 6 MB in the editor's idle slices is not what is
    // measured, and takes long.
    c->findChild<QsciScintilla*>("console")->setWrapMode(QsciScintilla::WrapNone);
  }
  std::string fill;
  while (fill.size() + 100 <= 64 * 1024) fill += std::string(97, 'x') + "\u00e9\n";  // 100 bytes, 99 units
  const QString fillPiece = QString::fromStdString(fill);
  for (long held = 0; held < (6 << 20); held += fill.size()) full.print(fillPiece);
  const QString line = QString::fromStdString(std::string(96, 'y') + "\u20ac\n");  // 100 bytes
  std::vector<double> costFull, costEmpty;
  for (int i = 0; i < 15; ++i) {
    for (ConsoleWidget* c : {&full, &empty}) {
      QsciScintilla* e = c->findChild<QsciScintilla*>("console");
      const double t = jxtest::threadSeconds();
      c->print(line);
      e->viewport()->repaint();
      (c == &full ? costFull : costEmpty).push_back(jxtest::threadSeconds() - t);
      QCoreApplication::processEvents();
    }
  }
  const double full_s = jxtest::median(costFull), empty_s = jxtest::median(costEmpty);
  ::testing::Test::RecordProperty("print_ms_full", std::to_string(1000 * full_s));
  ::testing::Test::RecordProperty("print_ms_empty", std::to_string(1000 * empty_s));
  EXPECT_LT(full_s, 4 * empty_s + 0.001) << full_s << " s against " << empty_s << " s";
  QsciScintilla* e = full.findChild<QsciScintilla*>("console");
  ASSERT_NE(textOf(e), nullptr);
  EXPECT_EQ(textOf(e)->characterCount(), e->text().size());
}

}  // namespace
