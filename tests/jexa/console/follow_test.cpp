// Reading the console back while text keeps arriving: what the user selects
// and where the user scrolled stay; the end is followed again from the end.
// Mouse events go through the window system interface, as a user's do.
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "jexa/consolewidget.h"

namespace {

// A shown console holding 200 lines, far more than it shows, at its end.
struct Reading : ::testing::Test {
  ConsoleWidget c;
  QsciScintilla* e = nullptr;
  int printed = 0;

  void SetUp() override {
    e = c.findChild<QsciScintilla*>("console");
    c.resize(480, 320);
    c.show();
    c.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
    e->setFocus();
    printLines(200);
    ASSERT_TRUE(showsEnd());
  }
  long send(unsigned msg, unsigned long w = 0, long l = 0) { return e->SendScintilla(msg, w, l); }
  long top() { return send(QsciScintilla::SCI_GETFIRSTVISIBLELINE); }
  bool shows(long pos) {
    const long y = send(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos);
    return y >= 0 && y + send(QsciScintilla::SCI_TEXTHEIGHT, 0) <= e->viewport()->height();
  }
  bool showsEnd() { return shows(send(QsciScintilla::SCI_GETLENGTH)); }
  // As a script printing a line a tick: each line printed, then painted.
  void printLines(int n) {
    for (int i = 0; i < n; ++i) {
      c.print(QString("printed line %1\n").arg(++printed));
      QCoreApplication::processEvents();
    }
  }
  // A point on the character at index of line, on screen.
  QPoint at(int line, int index) {
    const long pos = e->positionFromLineIndex(line, index);
    return QPoint(int(send(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
                  int(send(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos) + send(QsciScintilla::SCI_TEXTHEIGHT, 0) / 2));
  }
  int lineOnScreen(int row) { return int(send(QsciScintilla::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top() + row))); }
  void wheel(int clicks) {  // > 0: up
    const QPoint p = e->viewport()->rect().center();
    for (int i = 0; i < clicks || i < -clicks; ++i) {
      QWheelEvent ev(p, e->viewport()->mapToGlobal(p), QPoint(), QPoint(0, clicks > 0 ? 120 : -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(e->viewport(), &ev);
    }
  }
  QRect scrollBarPart(QStyle::SubControl part) {
    QScrollBar* sb = e->verticalScrollBar();
    QStyleOptionSlider opt;
    opt.initFrom(sb);
    opt.orientation = Qt::Vertical;
    opt.minimum = sb->minimum();
    opt.maximum = sb->maximum();
    opt.sliderPosition = opt.sliderValue = sb->value();
    opt.singleStep = sb->singleStep();
    opt.pageStep = sb->pageStep();
    opt.subControls = QStyle::SC_All;
    return sb->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, sb);
  }
  void expectFollowing() {
    printLines(1);
    EXPECT_TRUE(showsEnd());
    int line, index;
    e->getCursorPosition(&line, &index);
    EXPECT_EQ(line, e->lines() - 1);
    EXPECT_EQ(index, 0);
  }
};

/* A drag over three lines while lines arrive, and its copy: the selection
   is what was dragged over, and later lines change neither it, nor the
   view, nor the copy. Clicked away with the end out of view, the view
   stays; scrolled back to the end, it follows again. */
TEST_F(Reading, ADragWhileLinesArriveSelectsWhatWasDraggedOver) {
  const int first = lineOnScreen(3);
  const long topBefore = top();
  QTest::mousePress(e->viewport(), Qt::LeftButton, Qt::NoModifier, at(first, 0));
  printLines(3);
  QTest::mouseMove(e->viewport(), at(first + 1, 4));
  printLines(3);
  QTest::mouseMove(e->viewport(), at(first + 2, 7));
  printLines(3);
  QTest::mouseRelease(e->viewport(), Qt::LeftButton, Qt::NoModifier, at(first + 2, 7));
  const std::string dragged = (e->text(first) + e->text(first + 1) + e->text(first + 2).left(7)).toStdString();
  EXPECT_EQ(e->selectedText().toStdString(), dragged);
  QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), dragged);
  printLines(5);
  EXPECT_EQ(e->selectedText().toStdString(), dragged);
  int lf, inf, lt, it;
  e->getSelection(&lf, &inf, &lt, &it);
  EXPECT_EQ(lf, first);
  EXPECT_EQ(inf, 0);
  EXPECT_EQ(lt, first + 2);
  EXPECT_EQ(it, 7);
  EXPECT_EQ(top(), topBefore);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), dragged);

  QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, at(first, 2));
  ASSERT_TRUE(e->selectedText().isEmpty());
  printLines(5);
  EXPECT_EQ(top(), topBefore);
  EXPECT_FALSE(showsEnd());
  QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
  expectFollowing();
}

// A selection cleared with the end in view: the next lines are followed.
TEST_F(Reading, ASelectionClearedAtTheEndIsFollowedAgain) {
  const int line = lineOnScreen(2);
  QTest::mousePress(e->viewport(), Qt::LeftButton, Qt::NoModifier, at(line, 0));
  QTest::mouseMove(e->viewport(), at(line, 6));
  QTest::mouseRelease(e->viewport(), Qt::LeftButton, Qt::NoModifier, at(line, 6));
  ASSERT_FALSE(e->selectedText().isEmpty());
  c.print("no line end");
  QCoreApplication::processEvents();
  EXPECT_EQ(e->selectedText().toStdString(), e->text(line).left(6).toStdString());
  QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, at(line, 3));
  ASSERT_TRUE(e->selectedText().isEmpty());
  c.print("\n");
  expectFollowing();
}

/* A selection that ends, or starts, where a lone CR ends the text selects
   the same when the next piece begins with the CR's line feed. */
TEST_F(Reading, ASelectionToALoneCrAtTheEndStaysWhenItsLineFeedComes) {
  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "selected backwards" : "selected forwards");
    c.print("last\r");
    const long end = send(QsciScintilla::SCI_GETLENGTH);
    if (backwards)
      send(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(end), end - 5);
    else
      send(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(end - 5), end);
    ASSERT_EQ(e->selectedText().toStdString(), "last\r");
    c.print("\nmore\n");
    EXPECT_EQ(e->selectedText().toStdString(), "last\r");
    e->selectAll(false);
  }
}

/* A click that moves neither the view nor a selection keeps the console
   following, also while the end is out of view because the console was just
   made smaller; so does a press whose release went to another window. The
   editor took the button for held after such a press: a line printed, a
   tick of its drag scroll (every 100 ms, sooner or later on a busy machine)
   or a move of the mouse selected from the cursor to the press. */
TEST_F(Reading, AClickThatMovesNothingKeepsFollowing) {
  c.resize(480, 200);
  QCoreApplication::processEvents();
  ASSERT_FALSE(showsEnd());
  QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, at(lineOnScreen(1), 2));
  {
    SCOPED_TRACE("a click after the console was made smaller");
    expectFollowing();
  }

  QTest::mousePress(e->viewport(), Qt::LeftButton, Qt::NoModifier, at(lineOnScreen(1), 2));
  {
    QWidget box;  // a box that shows up and takes the input meanwhile
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::mouseRelease(e->viewport(), Qt::LeftButton, Qt::NoModifier, at(lineOnScreen(1), 2));
  }
  SCOPED_TRACE("a press released while a modal box was up");
  expectFollowing();
  QTest::qWait(250);
  EXPECT_TRUE(e->selectedText().isEmpty()) << "selected after a print";
  QTest::mouseMove(e->viewport(), at(lineOnScreen(3), 6));
  EXPECT_TRUE(e->selectedText().isEmpty()) << "selected by a move";
  expectFollowing();
}

/* Scrolled away from the end by the wheel, the scroll bar held down or the
   keys, right after a print that was not painted yet: later lines leave the
   view and the cursor where they are; scrolled back to the end the same
   way, the console follows again. */
TEST_F(Reading, ScrolledAwayTheViewStaysUntilScrolledBackToTheEnd) {
  struct Way {
    const char* name;
    std::function<void(Reading&)> away, back;
  };
  const Way ways[] = {
      {"wheel", [](Reading& r) { r.wheel(8); }, [](Reading& r) { r.wheel(-200); }},
      {"scroll bar",
       [](Reading& r) {
         // The up arrow held down for a while, lines arriving meanwhile.
         QScrollBar* sb = r.e->verticalScrollBar();
         const QPoint arrow = r.scrollBarPart(QStyle::SC_ScrollBarSubLine).center();
         QTest::mousePress(sb, Qt::LeftButton, Qt::NoModifier, arrow);
         for (int i = 0; i < 12; ++i) {
           const long before = r.top();
           QTest::qWait(50);
           r.printLines(1);
           EXPECT_LE(r.top(), before);
         }
         QTest::mouseRelease(sb, Qt::LeftButton, Qt::NoModifier, arrow);
       },
       [](Reading& r) {  // the handle dragged to the bottom
         QScrollBar* sb = r.e->verticalScrollBar();
         const QPoint handle = r.scrollBarPart(QStyle::SC_ScrollBarSlider).center();
         QTest::mousePress(sb, Qt::LeftButton, Qt::NoModifier, handle);
         QTest::mouseMove(sb, QPoint(handle.x(), sb->height() / 2));
         QTest::mouseMove(sb, QPoint(handle.x(), sb->height() + 50));
         QTest::mouseRelease(sb, Qt::LeftButton, Qt::NoModifier, QPoint(handle.x(), sb->height() + 50));
       }},
      {"keys",
       [](Reading& r) {
         QTest::keyClick(r.e, Qt::Key_PageUp);
         QTest::keyClick(r.e, Qt::Key_PageUp);
       },
       [](Reading& r) { QTest::keyClick(r.e, Qt::Key_End, Qt::ControlModifier); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(showsEnd());
    c.print("printed, not painted yet\n");
    way.away(*this);
    const long away = top();
    int line, index, l, i;
    e->getCursorPosition(&line, &index);
    EXPECT_FALSE(showsEnd());
    printLines(20);
    EXPECT_EQ(top(), away);
    e->getCursorPosition(&l, &i);
    EXPECT_EQ(l, line);
    EXPECT_EQ(i, index);
    EXPECT_FALSE(showsEnd());
    way.back(*this);
    expectFollowing();
    printLines(20);
    EXPECT_TRUE(showsEnd());
  }
}

}  // namespace
