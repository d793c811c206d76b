// Edits by every route a user, a screen reader or a dictation tool has: each
// marks the tab it was made in, which need not be the one in front, and the
// editor's change signals come once the change is in, with or without a
// reader.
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

// Failures show the text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using editortest::Dialogs;
using Sci = QsciScintillaBase;

QAccessibleEditableTextInterface* editableOf(QsciScintilla* e) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(e);
  return iface ? iface->editableTextInterface() : nullptr;
}

// One way of editing: what it does first with the tab in front (and saved
// after), then what it does to the tab once another is in front.
struct Route {
  const char* name;
  std::function<void(QsciScintilla*)> before;
  std::function<void(QsciScintilla*)> edit;
};

// Closing the tab of e asks, and No keeps it.
void expectClosingAsks(MainWindow& w, QTabWidget* tabs, QsciScintilla* e) {
  tabs->setCurrentWidget(e);
  Dialogs d;
  d.press(QMessageBox::No);
  apptest::action(w, "actionClose")->trigger();
  EXPECT_EQ(d.log(), "box: Close / Script hasn't been saved, are you sure you want to close it?\n");
  EXPECT_EQ(tabs->currentWidget(), e);
}

std::vector<Route> routes() {
  auto none = [](QsciScintilla*) {};
  auto typeAtEnd = [](QsciScintilla* e) {
    e->SendScintilla(Sci::SCI_DOCUMENTEND);
    e->insert("typed");
  };
  return {
      {"typed", none, [](QsciScintilla* e) { QTest::keyClicks(e, "ab"); }},
      {"return", none, [](QsciScintilla* e) { QTest::keyClick(e, Qt::Key_Return); }},
      {"backspace",
       [](QsciScintilla* e) { e->SendScintilla(Sci::SCI_DOCUMENTEND); },
       [](QsciScintilla* e) { QTest::keyClick(e, Qt::Key_Backspace); }},
      {"pasted",
       [](QsciScintilla* e) {
         e->selectAll();
         e->copy();
         e->SendScintilla(Sci::SCI_DOCUMENTEND);
       },
       [](QsciScintilla* e) { e->paste(); }},
      {"undone", typeAtEnd, [](QsciScintilla* e) { e->undo(); }},
      {"redone",
       [=](QsciScintilla* e) {
         typeAtEnd(e);
         e->undo();
       },
       [](QsciScintilla* e) { e->redo(); }},
      {"inserted through the editable text", none,
       [](QsciScintilla* e) { editableOf(e)->insertText(1, QStringLiteral("\u00e9\n")); }},
      {"deleted through the editable text", none, [](QsciScintilla* e) { editableOf(e)->deleteText(0, 2); }},
      {"set", none, [](QsciScintilla* e) { e->setText(QStringLiteral("set\nanew")); }},
  };
}

/* Each route edits a tab that is not in front: that tab, and only that one,
   is marked as the edit returns, and closing it asks. The tab in front used
   to be marked in its place, and the edited one closed without a word. */
TEST_F(EditorTest, EveryEditMarksTheTabItWasMadeIn) {
  int n = 0;
  for (const Route& r : routes()) {
    SCOPED_TRACE(r.name);
    const std::string back = "back" + std::to_string(n), front = "front" + std::to_string(n);
    ++n;
    w().openFile(file((back + ".lua").c_str(), "local x = 1\nreturn {}\n"));
    QsciScintilla* e = current();
    r.before(e);
    act("action_Save")->trigger();
    ASSERT_FALSE(unsaved(e));
    w().openFile(file((front + ".lua").c_str(), "return {}\n"));
    QsciScintilla* f = current();
    ASSERT_NE(f, e);
    ASSERT_NE(editableOf(e), nullptr);
    const QString was = e->text();

    r.edit(e);
    ASSERT_NE(e->text(), was) << "the route changed nothing";
    EXPECT_TRUE(unsaved(e));
    EXPECT_EQ(title(mEditors->indexOf(e)), QString::fromStdString(back + ".lua*"));
    EXPECT_FALSE(unsaved(f));
    EXPECT_EQ(currentTitle(), QString::fromStdString(front + ".lua"));
    QCoreApplication::processEvents();  // the change signals, once told
    EXPECT_FALSE(unsaved(f));

    expectClosingAsks(w(), mEditors, e);
  }
}

/* Slots connected to the editor's textChanged() read the text the change
   made, and linesChanged() comes when a change adds or removes lines, by
   every route; the signals used to come before each change (textChanged,
   with the old text) or never (linesChanged). */
void expectSignalsAfterTheChange(MainWindow& w, QTabWidget* tabs, const char* what) {
  SCOPED_TRACE(what);
  for (const Route& r : routes()) {
    SCOPED_TRACE(r.name);
    w.newFile();
    auto* e = qobject_cast<QsciScintilla*>(tabs->currentWidget());
    ASSERT_NE(e, nullptr);
    e->setText(QStringLiteral("local x = 1\nreturn {}\n"));
    r.before(e);
    QCoreApplication::processEvents();
    const QString was = e->text();
    const int linesWere = e->lines();
    std::vector<QString> texts;
    std::vector<int> lines;
    QObject::connect(e, &QsciScintilla::textChanged, [&] { texts.push_back(e->text()); });
    QObject::connect(e, &QsciScintilla::linesChanged, [&] { lines.push_back(e->lines()); });

    r.edit(e);
    QCoreApplication::processEvents();
    ASSERT_NE(e->text(), was) << "the route changed nothing";
    ASSERT_FALSE(texts.empty()) << "no textChanged";
    EXPECT_EQ(texts.back(), e->text());
    for (const QString& t : texts) EXPECT_NE(t, was) << "a slot read the text as it was before the change";
    if (e->lines() != linesWere) {
      ASSERT_FALSE(lines.empty()) << "no linesChanged";
      EXPECT_EQ(lines.back(), e->lines());
    } else {
      EXPECT_TRUE(lines.empty()) << "linesChanged with as many lines as before";
    }
    QObject::disconnect(e, nullptr, nullptr, nullptr);
  }
}

TEST_F(EditorTest, ChangeSignalsComeAfterTheChange) { expectSignalsAfterTheChange(w(), mEditors, "without a reader"); }

// These start a reader for real, which takes Qt's private API.
class ChangeReaderTest : public EditorTest {
 protected:
  void SetUp() override {
    JXTEST_SKIP_WITHOUT_ACCESSIBILITY_SWITCH();
    EditorTest::SetUp();
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    jxtest::Reader::start();
    ASSERT_TRUE(QAccessible::isActive());
  }
  jxtest::Reader reader;
};

TEST_F(ChangeReaderTest, ChangeSignalsComeAfterTheChangeWhileAReaderAsks) {
  reader.asks = true;
  expectSignalsAfterTheChange(w(), mEditors, "with a reader");
}

/* What a reader or a dictation tool edits in a tab behind another is that
   tab's change: marked there, closing it asks, and the reader hears it. */
TEST_F(ChangeReaderTest, AReaderEditingATabBehindAnotherMarksThatTab) {
  w().openFile(file("hidden.lua", "return {}\n"));
  QsciScintilla* hidden = current();
  w().openFile(file("shown.lua", "return {}\n"));
  QsciScintilla* shown = current();
  QCoreApplication::processEvents();
  reader.heard.clear();
  reader.follow(hidden, hidden->text());

  ASSERT_NE(editableOf(hidden), nullptr);
  editableOf(hidden)->insertText(0, QStringLiteral("-- dictated\n"));
  EXPECT_EQ(hidden->text(), "-- dictated\nreturn {}\n");
  EXPECT_TRUE(unsaved(hidden));
  EXPECT_EQ(title(mEditors->indexOf(hidden)), "hidden.lua*");
  EXPECT_FALSE(unsaved(shown));
  EXPECT_EQ(title(mEditors->indexOf(shown)), "shown.lua");
  EXPECT_EQ(reader.kept, hidden->text()) << "the reader heard the insertion as the call returned";

  expectClosingAsks(w(), mEditors, hidden);
}

}  // namespace
