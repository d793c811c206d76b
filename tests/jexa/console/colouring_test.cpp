// The console's colours, however the text is cut into pieces.
#include <QByteArray>
#include <QTest>
#include <QWidget>

#include <Qsci/qsciscintilla.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jexa/consolewidget.h"
#include "jexa/jxlexer.h"
#include "jexa/utf8decoder.h"

namespace {

// Long strings and comments opened in one line and closed in another, over
// CR LF, lone CR and LF line ends, unfinished strings, a keyword right after
// a line end, and characters of two, three and four bytes.
const char* const kTexts[] = {
    "s = [[open\r\nmiddle\r\n]] end 1\r\n",
    "--[[ note\r\n\r\nstill ]] x = 2\r\n--[==[ a\n]==] y\n",
    "a = 'x'\rlocal b = \"open\rreturn end\rz\r",
    "t = \"caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e\" -- \xc3\xbc\r\n[[\xe2\x82\xac\r\n]] end\r\n",
    "x = 'a'\r\nreturn end\r\nz\r\n",
    // Strings carried over line ends by a backslash before them, whatever
    // the line end, or by \z and the white space after it; an escaped
    // backslash that carries nothing; a keyword right before the quote.
    "u = 'x\\\ny' end\n",
    "s = 'a\\\r\nb\\\rc\\\n' .. x\r\n",
    "d = \"p\\\nq\\\r\nr\" end\n",
    "e = 'p\\\\\nq' end\n",
    "z = 'a\\z\n\n   b' end\n",
    "w = 'a\\\nb' .. 'c\\\n\nd'\n",
    "return'x\\\ny'\n",
};

// Bytes as they read in a message: line ends and bytes past ASCII escaped.
std::string shown(const QByteArray& bytes) {
  std::string out;
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (ch == '\r') out += "\\r";
    else if (ch == '\n') out += "\\n";
    else if (b >= 0x80) out += "\\x" + std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15];
    else out += ch;
  }
  return out;
}

std::vector<int> stylesOf(QsciScintilla* e) {
  const long n = e->SendScintilla(QsciScintilla::SCI_GETLENGTH);
  std::vector<int> s(n);
  for (long i = 0; i < n; ++i) s[i] = int(e->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
  return s;
}

/* Where the console's styles differ from those of the same bytes coloured
   whole; empty where they agree. A line end may instead carry the style of
   its line's last character (the default style on an empty line): the
   console gives it that one, and it does not show. */
std::string differences(const QByteArray& bytes, const std::vector<int>& got, const std::vector<int>& want) {
  if (got.size() != want.size()) return "lengths " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  std::string out;
  int lastInLine = 0, count = 0;
  for (int i = 0; i < bytes.size(); ++i) {
    const bool lineEnd = bytes[i] == '\r' || bytes[i] == '\n';
    if (got[i] != want[i] && !(lineEnd && got[i] == lastInLine) && ++count <= 3)
      out += "at " + std::to_string(i) + " '" + shown(bytes.mid(i, 6)) + "...': " + std::to_string(got[i]) +
             " for " + std::to_string(want[i]) + "; ";
    if (!lineEnd) lastInLine = want[i];
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) lastInLine = 0;
  }
  return count > 3 ? out + std::to_string(count) + " in all" : out;
}

// A shown window that consoles come and go in, each painted at once.
struct Host : ::testing::Test {
  QWidget window;
  void SetUp() override {
    window.resize(640, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  std::vector<int> wholeStyles(const QByteArray& bytes) {
    QsciScintilla whole;
    whole.setLexer(new JXLexer(&whole));
    whole.setText(QString::fromUtf8(bytes));
    whole.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
    return stylesOf(&whole);
  }

  /* Prints the bytes cut at the given points, decoded as the capture
     decodes them, painting after the pieces marked; then paints (a paint
     colours what no line end made the console colour yet). */
  std::string printed(const QByteArray& bytes, const std::vector<int>& cuts, const std::vector<bool>& paintAfter) {
    ConsoleWidget c(&window);
    c.setGeometry(0, 0, 640, 480);
    c.show();
    QsciScintilla* e = c.findChild<QsciScintilla*>("console");
    Utf8Decoder decoder;
    int from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
      const int to = i < cuts.size() ? cuts[i] : bytes.size();
      c.print(decoder.decode(bytes.constData() + from, to - from));
      if (i < paintAfter.size() && paintAfter[i]) e->viewport()->repaint();
      from = to;
    }
    e->viewport()->repaint();
    if (e->text().toUtf8() != bytes) return "text " + shown(e->text().toUtf8());
    return differences(bytes, stylesOf(e), wholeStyles(bytes));
  }
};

// Two pieces, cut at every byte, with a paint between them or none.
TEST_F(Host, TwoPiecesCutAnywhereAreColouredAsTheWholeText) {
  for (const char* text : kTexts) {
    const QByteArray bytes(text);
    SCOPED_TRACE(shown(bytes));
    for (int cut = 1; cut < bytes.size(); ++cut)
      for (bool paint : {false, true})
        EXPECT_EQ(printed(bytes, {cut}, {paint}), "")
            << "cut at " << cut << " before '" << shown(bytes.mid(cut, 6)) << "...'"
            << (paint ? ", painted between" : "");
  }
}

// All the texts in one, cut at random points, painted after random pieces.
TEST_F(Host, ManyPiecesCutAnywhereAreColouredAsTheWholeText) {
  QByteArray bytes;
  for (const char* text : kTexts) bytes += text;
  std::mt19937 random(42);
  for (int trial = 0; trial < 300; ++trial) {
    std::set<int> points;
    const int n = std::uniform_int_distribution<int>(2, 16)(random);
    while (int(points.size()) < n) points.insert(std::uniform_int_distribution<int>(1, bytes.size() - 1)(random));
    const std::vector<int> cuts(points.begin(), points.end());
    std::vector<bool> paint;
    for (int i = 0; i < n; ++i) paint.push_back(random() % 2);
    std::string where;
    for (int c : cuts) where += std::to_string(c) + " ";
    EXPECT_EQ(printed(bytes, cuts, paint), "") << "trial " << trial << ", cuts at " << where;
  }
}

}  // namespace
