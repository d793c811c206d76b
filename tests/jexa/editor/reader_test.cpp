// What a screen reader gets of a script tab: its text, count, caret,
// selection and boundaries in UTF-16 units, as Qt's own text widgets count
// them, word of every insertion and removal wherever it is made, and edits
// made through the reader; at a cost per keystroke that does not grow with
// the script.
#include <QAccessible>
#include <QCoreApplication>
#include <QTest>

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "jexa/editor/editor_fixture.h"
#include "support/accessibility.h"
#include "support/reader.h"
#include "support/timing.h"

// Failures show the text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Sci = QsciScintillaBase;
using jxtest::Reader;
using jxtest::textOf;

const QString kClef = QString::fromUtf8("\xf0\x9d\x84\x9e");  // outside the BMP: two units, four bytes

// Six clefs among characters of one to three bytes, over several lines.
const QString kScript = QStringLiteral("-- cl\u00e9s ") + kClef + kClef + QStringLiteral(" et \u20ac\n") +
                        QStringLiteral("local s = \"") + kClef + QStringLiteral(" deux ") + kClef +
                        QStringLiteral("\"\n\n") + QStringLiteral("print(s) -- ") + kClef + kClef +
                        QStringLiteral(" fin\u00e9e\nreturn {}");

long sciPos(const QString& text, int offset) { return text.left(offset).toUtf8().size(); }

int caretUnits(QsciScintilla* e) {
  const long pos = e->SendScintilla(Sci::SCI_GETCURRENTPOS);
  return QString::fromUtf8(e->bytes(0, int(pos)).left(int(pos))).size();
}

void moveTo(QsciScintilla* e, const QString& text, int offset) {
  e->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(sciPos(text, offset)));
}

void selectUnits(QsciScintilla* e, int from, int to) {
  const QString all = e->text();
  e->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(sciPos(all, from)), sciPos(all, to));
}

// Every test here starts a reader for real, which takes Qt's private API.
class TabReaderTest : public EditorTest {
 protected:
  void SetUp() override {
    JXTEST_SKIP_WITHOUT_ACCESSIBILITY_SWITCH();
    EditorTest::SetUp();
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  }
  // A new tab on a file that holds text: its editor.
  QsciScintilla* openText(const char* module, const QString& text) {
    openScript(module, text.toUtf8().constData());
    QCoreApplication::processEvents();
    return current();
  }
  // What the reader reads of e is its text, and what it heard adds up to it.
  void expectRead(QsciScintilla* e, const std::string& step) {
    SCOPED_TRACE(step);
    QAccessibleTextInterface* t = textOf(e);
    ASSERT_NE(t, nullptr);
    const QString all = e->text();
    EXPECT_EQ(t->characterCount(), all.size());
    EXPECT_EQ(t->text(0, -1), all);
    EXPECT_EQ(t->cursorPosition(), caretUnits(e));
    EXPECT_FALSE(reader.broken) << "an announcement fell outside the text, or named other text";
    if (reader.followed == e) {
      EXPECT_EQ(reader.kept, all) << "the text as the announcements tell it";
    }
  }

  Reader reader;
};

/* A reader starts once the window is built: the first script's tab, opened
   before, can be read; a tab opened afterwards is heard as it fills and is
   read in UTF-16 units. Any range reads what it holds (an offset inside a
   pair stands for the pair's start); the editor's own interface counted code
   points, gave other text for most ranges, and wrote past a buffer when a
   range ended beyond its count. */
TEST_F(TabReaderTest, ScriptTabsAreReadInUtf16Units) {
  QsciScintilla* first = current();
  Reader::start();
  ASSERT_TRUE(QAccessible::isActive());
  expectRead(first, "the first script");

  QsciScintilla* e = openText("clefs", kScript);
  const QString all = e->text();
  ASSERT_EQ(all, kScript);
  const auto opened = reader.of(e, QAccessible::TextInserted);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].position, 0);
  EXPECT_EQ(opened[0].text, all);
  QAccessibleTextInterface* t = textOf(e);
  ASSERT_NE(t, nullptr) << "the tab exposes no text";
  EXPECT_EQ(t->characterCount(), all.size());
  const int n = all.size();
  auto pairStart = [&](int i) { return i < n && all[i].isLowSurrogate() ? i - 1 : i; };
  for (int a = 0; a <= n; ++a)
    for (int b = a; b <= n; ++b) {
      const int from = pairStart(a), to = pairStart(b);
      ASSERT_EQ(t->text(a, b), all.mid(from, to - from)) << a << ".." << b;
    }

  // Caret and selection, both ways.
  const int clef = all.indexOf(kClef), afterClef = clef + 2;
  t->setCursorPosition(afterClef);
  EXPECT_EQ(e->SendScintilla(Sci::SCI_GETCURRENTPOS), sciPos(all, afterClef));
  EXPECT_EQ(t->cursorPosition(), afterClef);
  const int euro = all.indexOf(QChar(0x20ac));
  selectUnits(e, clef, euro);
  int from, to;
  EXPECT_EQ(t->selectionCount(), 1);
  t->selection(0, &from, &to);
  EXPECT_EQ(from, clef);
  EXPECT_EQ(to, euro);
  t->setSelection(0, afterClef, euro + 1);
  EXPECT_EQ(e->selectedText(), all.mid(afterClef, euro + 1 - afterClef));

  // Characters, words and lines.
  EXPECT_EQ(t->textAtOffset(clef, QAccessible::CharBoundary, &from, &to), kClef);
  EXPECT_EQ(to, clef + 2);
  const int fin = all.indexOf(QStringLiteral("fin"));
  EXPECT_EQ(t->textAtOffset(fin + 2, QAccessible::WordBoundary, &from, &to), QStringLiteral("fin\u00e9e"));
  EXPECT_EQ(from, fin);
  const int print = all.indexOf(QStringLiteral("print"));
  EXPECT_EQ(t->textAtOffset(print + 15, QAccessible::LineBoundary, &from, &to),
            all.mid(print, all.indexOf('\n', print) + 1 - print));
  EXPECT_EQ(from, print);
  EXPECT_EQ(t->textBeforeOffset(print, QAccessible::LineBoundary, &from, &to), "\n");
  EXPECT_EQ(t->textAfterOffset(print, QAccessible::LineBoundary, &from, &to), "return {}");
  EXPECT_EQ(to, n);
}

/* Typing, deleting, inserting, pasting, cutting, replacing, undo, redo and
   setText anywhere in a tab: each is heard where it was made, so the text
   as the announcements tell it stays the tab's. Once the reader leaves,
   nothing is heard, and edits still mark the tab. */
TEST_F(TabReaderTest, EditsAnywhereAreHeardWhereTheyAreMade) {
  Reader::start();
  QsciScintilla* e = openText("edits", kScript);
  reader.heard.clear();
  reader.follow(e, e->text());
  const int second = kScript.indexOf(kClef, kScript.indexOf(kClef) + 2);  // between two clefs

  moveTo(e, kScript, second);
  QTest::keyClicks(e, "ab");
  QCoreApplication::processEvents();
  const auto typed = reader.of(e, QAccessible::TextInserted);
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0].position, second);
  EXPECT_EQ(typed[0].text, "a");
  EXPECT_EQ(typed[1].position, second + 1);
  EXPECT_EQ(typed[1].caret, second + 2);
  expectRead(e, "typed");

  const QString clefs = kClef + kClef;
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"backspace after a clef",
       [&] {
         moveTo(e, e->text(), e->text().indexOf(kClef) + 2);
         QTest::keyClick(e, Qt::Key_Backspace);
       }},
      {"inserted", [&] { e->insert(kClef + QStringLiteral("\u00e9\n")); }},
      {"copied and pasted",
       [&] {
         const int at = e->text().indexOf(clefs);
         selectUnits(e, at - 1, at + 5);
         e->copy();
         moveTo(e, e->text(), e->text().indexOf(QStringLiteral("fin")));
         e->paste();
       }},
      {"cut",
       [&] {
         const int at = e->text().lastIndexOf(kClef);
         selectUnits(e, at - 3, at + 2);
         e->cut();
       }},
      {"replaced",
       [&] {
         const int at = e->text().indexOf(QStringLiteral("deux"));
         selectUnits(e, at - 1, at + 4);
         e->replaceSelectedText(QStringLiteral("x") + kClef);
       }},
      {"undone", [&] { e->undo(); }},
      {"undone again", [&] { e->undo(); }},
      {"redone", [&] { e->redo(); }},
      {"line deleted", [&] { e->SendScintilla(Sci::SCI_LINEDELETE); }},
      {"set", [&] { e->setText(clefs + QStringLiteral("\nneu ") + kClef); }},
      {"appended", [&] { e->append(QStringLiteral("\n\u00e0 la fin ") + kClef); }},
  };
  for (const auto& step : steps) {
    const size_t before = reader.heard.size();
    step.second();
    QCoreApplication::processEvents();
    EXPECT_GT(reader.heard.size(), before) << step.first << ": nothing heard";
    expectRead(e, step.first);
  }

  reader.heard.clear();
  jxtest::setAccessibilityActive(false);
  EXPECT_EQ(e->SendScintilla(Sci::SCI_GETLINECHARACTERINDEX), Sci::SC_LINECHARACTERINDEX_NONE);
  act("action_Save")->trigger();
  ASSERT_FALSE(unsaved(e));
  e->insert("unheard");
  QCoreApplication::processEvents();
  EXPECT_TRUE(reader.heard.empty());
  EXPECT_TRUE(unsaved(e));
  EXPECT_EQ(currentTitle(), "edits.lua*");
}

/* The editor's line index goes wrong where an edit makes a CR and an LF
   meet or parts them (the tab's own text has LF only, but insertions can
   bring a lone CR): an LF after a CR, text between the two, and their undo
   and redo are each read and heard right. */
TEST_F(TabReaderTest, EditsWhereACrMeetsOrLeavesAnLfCountRight) {
  Reader::start();
  QsciScintilla* e = openText("crlf", QStringLiteral("start"));
  struct Case {
    const char* name;
    const char* text;
    int at;             // byte position
    int removes;        // bytes
    const char* inserts;
  };
  const Case cases[] = {
      {"an LF after a CR", "a\rb", 2, 0, "\n"},
      {"an LF and more after a CR at the end", "x\xf0\x9d\x84\x9e\r", 6, 0, "\nmore"},
      {"text between a CR and its LF", "a\r\nb", 2, 0, "x"},
      {"text between a CR and its LF at the end", "\n\r\n", 2, 0, "x\xc3\xa9"},
      {"text between a CR and an LF removed", "a\rXYZ\nb", 2, 3, ""},
      {"the LF after a CR removed", "a\r\nb", 2, 1, ""},
      {"a CR's LF and more replaced", "\xf0\x9d\x84\x9e\r\nend", 5, 2, "\r\n"},
  };
  for (const Case& c : cases) {
    e->setText(QString::fromUtf8(c.text));
    e->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    QCoreApplication::processEvents();
    reader.follow(e, e->text());
    e->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    if (c.removes) e->SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(c.at), c.removes);
    if (*c.inserts) e->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(c.at), c.inserts);
    e->SendScintilla(Sci::SCI_ENDUNDOACTION);
    expectRead(e, std::string(c.name) + ": edited");
    e->undo();
    expectRead(e, std::string(c.name) + ": undone");
    EXPECT_EQ(e->text(), QString::fromUtf8(c.text));
    e->redo();
    expectRead(e, std::string(c.name) + ": redone");
  }
}

/* A reader edits a tab through its editable text, in UTF-16 offsets too,
   each edit one step to undo; the console, read-only, offers none. */
TEST_F(TabReaderTest, AReaderEditsATabInUtf16Units) {
  Reader::start();
  QsciScintilla* e = openText("edited", kScript);
  reader.follow(e, e->text());
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(e);
  ASSERT_NE(iface, nullptr);
  QAccessibleEditableTextInterface* et = iface->editableTextInterface();
  ASSERT_NE(et, nullptr) << "the tab cannot be edited through the reader";
  QString want = kScript;
  const int clef = want.indexOf(kClef);

  et->insertText(clef + 2, QStringLiteral("\u00fc") + kClef);
  want.insert(clef + 2, QStringLiteral("\u00fc") + kClef);
  EXPECT_EQ(e->text(), want);
  expectRead(e, "inserted");

  et->deleteText(clef, clef + 5);  // the first clef, the ü and the new clef
  want.remove(clef, 5);
  EXPECT_EQ(e->text(), want);
  expectRead(e, "deleted");

  const QString beforeReplace = want;
  const int euro = want.indexOf(QChar(0x20ac));
  et->replaceText(clef, euro + 1, QStringLiteral("neu"));
  want.replace(clef, euro + 1 - clef, QStringLiteral("neu"));
  EXPECT_EQ(e->text(), want);
  expectRead(e, "replaced");
  e->undo();
  EXPECT_EQ(e->text(), beforeReplace) << "a replacement is one step to undo";
  expectRead(e, "replacement undone");

  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  QAccessibleInterface* consoleIface = QAccessible::queryAccessibleInterface(console);
  ASSERT_NE(consoleIface, nullptr);
  EXPECT_EQ(consoleIface->editableTextInterface(), nullptr);
}

/* With no reader and with one that asks after every announcement, one
   keystroke at the end of a tab holding 4 MB, with its repaint and a turn
   of the event loop, costs what it costs at the end of a tab holding 20 kB
   of the same lines, which shows the same screenful to paint and colour
   (CPU time, the median of 15); the editor's own interface counted the text
   up to every insertion whether or not a reader ran. */
void expectKeystrokeCostsAlike(MainWindow& w, QTabWidget* tabs, const char* what) {
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  std::string fill;
  while (fill.size() + 100 <= (4 << 20)) fill += std::string(97, 'x') + "\u00e9\n";  // 100 bytes, 99 units
  QsciScintilla* tab[2];
  for (QsciScintilla*& e : tab) {
    w.newFile();
    e = qobject_cast<QsciScintilla*>(tabs->currentWidget());
    ASSERT_NE(e, nullptr);
    // Unwrapped: wrapping 4 MB in the editor's idle slices is not what is
    // measured, and takes long.
    e->setWrapMode(QsciScintilla::WrapNone);
  }
  QsciScintilla *full = tab[0], *small = tab[1];
  full->setText(QString::fromStdString(fill));
  small->setText(QString::fromStdString(fill.substr(fill.size() - 200 * 100)));
  std::vector<double> costFull, costSmall;
  for (int i = 0; i < 16; ++i) {
    for (QsciScintilla* e : {full, small}) {
      tabs->setCurrentWidget(e);
      e->SendScintilla(Sci::SCI_DOCUMENTEND);
      e->viewport()->repaint();
      QCoreApplication::processEvents();
      const double t = jxtest::threadSeconds();
      QTest::keyClick(e, Qt::Key_Y);
      e->viewport()->repaint();
      QCoreApplication::processEvents();
      // The first keystroke into each lays out and colours its end.
      if (i > 0) (e == full ? costFull : costSmall).push_back(jxtest::threadSeconds() - t);
    }
  }
  const double fullSeconds = jxtest::median(costFull), smallSeconds = jxtest::median(costSmall);
  ::testing::Test::RecordProperty(std::string("keystroke_ms_full_") + what, std::to_string(1000 * fullSeconds));
  ::testing::Test::RecordProperty(std::string("keystroke_ms_small_") + what, std::to_string(1000 * smallSeconds));
  EXPECT_LT(fullSeconds, 4 * smallSeconds + 0.001) << what << ": " << fullSeconds << " s against " << smallSeconds
                                                    << " s";
}

TEST_F(EditorTest, AKeystrokeIntoFourMegabytesCostsWhatItCostsIntoTwentyKilobytes) {
  expectKeystrokeCostsAlike(w(), mEditors, "without_reader");
}

TEST_F(TabReaderTest, AKeystrokeIntoFourMegabytesCostsWhatItCostsIntoTwentyKilobytesWhileAReaderAsks) {
  reader.asks = true;
  Reader::start();
  expectKeystrokeCostsAlike(w(), mEditors, "with_reader");
  QsciScintilla* e = tab(mEditors->count() - 2);  // the full one
  QCoreApplication::processEvents();
  ASSERT_NE(textOf(e), nullptr);
  EXPECT_EQ(textOf(e)->characterCount(), e->text().size());
}

}  // namespace
