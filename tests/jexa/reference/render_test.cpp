// The reference page as text: encoders, order, columns and rows (through a
// small outline template), then the shipped template with the real core
// list and with a hostile one, checked by tidy.
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include "jexa/reference/reference_support.h"

namespace {

using reftest::commands;

// HTMLEncode turns &, < and > into entities and leaves quotes alone, while IDEncode changes just
// the dots, each into the word dot, so an id can still hold < or &. Neither spares text that is
// already encoded: the & of "&lt;" becomes "&amp;", which gives "&amp;lt;", so a text may pass
// through HTMLEncode once only.
TEST(ReferenceEncoding, EntitiesAndIdentifiers) {
  const struct {
    const char* text;
    const char* html;
    const char* id;
  } cases[] = {
      {"a<b>&c", "a&lt;b&gt;&amp;c", "a<b>&c"},
      {"&lt; &&", "&amp;lt; &amp;&amp;", "&lt; &&"},
      {"\"q\" 'a'", "\"q\" 'a'", "\"q\" 'a'"},
      {"jx.mesh.load", "jx.mesh.load", "jxdotmeshdotload"},
      {"..", "..", "dotdot"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HTMLEncode(c.text), c.html) << c.text;
    EXPECT_EQ(IDEncode(c.text), c.id) << c.text;
  }
  ASSERT_EQ(codes.size(), 3u);
  // The ampersand pair has to stay first. With the pairs applied in turn, a later one would also
  // hit the & of an entity just made, and "<" would end as "&amp;lt;".
  EXPECT_EQ(codes[0].from + codes[0].to, "&&amp;");
  ASSERT_EQ(idcodes.size(), 1u);
}

// The second fields run against the expected order ("2" before "1"), so the cases that expect true
// pass only when the name decides. The é starts with byte C3, which as a signed char is negative
// and would sort before z. Equal names must give false, as a sort's comparison has to be strict.
TEST(ReferenceEncoding, NamesSortByUnsignedBytesAlone) {
  const struct {
    const char* a;
    const char* b;
    bool before;
  } cases[] = {
      {"B", "a", true},          {"a", "B", false}, {"a", "ab", true}, {"ab", "a", false},
      {"z", "\xC3\xA9", true},   {"\xC3\xA9", "z", false}, {"a", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sortByName({c.a, "2"}, {c.b, "1"}), c.before) << c.a << " / " << c.b;
}

// Extra commands join the last run of their category, else the end, so
// every category stays one group on the page.
TEST(ReferenceCommands, ExtraRowsJoinTheirCategory) {
  // Flattens a list to "category:name " per row, in list order; the docs are left out of the
  // comparison.
  auto names = [](const jx::Universe::CommandList& list) {
    std::string text;
    for (const auto& c : list) text += c.get<0>() + ":" + c.get<1>() + " ";
    return text;
  };
  const jx::Universe::CommandList list = commands({{"a", "1", ""}, {"b", "2", ""}, {"b", "3", ""}, {"c", "4", ""}});
  const struct {
    jx::Universe::CommandList extra;
    const char* result;
  } cases[] = {
      {commands({{"b", "x", "d"}}), "a:1 b:2 b:3 b:x c:4 "},
      {commands({{"c", "x", "d"}}), "a:1 b:2 b:3 c:4 c:x "},
      {commands({{"a", "x", "d"}, {"a", "y", "d"}}), "a:1 a:x a:y b:2 b:3 c:4 "},
      {commands({{"new", "x", "d"}}), "a:1 b:2 b:3 c:4 new:x "},
      {commands({}), "a:1 b:2 b:3 c:4 "},
  };
  // Extra rows keep their own order: with two for "a", x goes in after a:1, then y after x, now
  // the last row of that run. An unknown category goes to the end.
  for (const auto& c : cases) EXPECT_EQ(names(withCommands(list, c.extra)), c.result);
  EXPECT_EQ(names(withCommands(commands({}), commands({{"u", "x", "d"}}))), "u:x ");
}

class ReferenceRender : public ::testing::Test {
 protected:
  /* "1:[category name name]...2:...3:..." of what the commands give. */
  std::string outline(const jx::Universe::CommandList& list, const char* row = "<TMPL_VAR FUNCTION_NAME>") {
    // One loop per column, brackets around each category and a blank before each row. The row text
    // is pasted in as template source, so a test can choose which row variables it sees.
    std::string text;
    for (int c = 1; c <= 3; ++c) {
      const std::string loop = "CATEGORIES" + std::to_string(c);
      text += std::to_string(c) + ":<TMPL_LOOP " + loop + ">[<TMPL_VAR CATEGORY ESCAPE=HTML><TMPL_LOOP FUNCTIONS> " +
              row + "</TMPL_LOOP>]</TMPL_LOOP>";
    }
    const QString path = mDir.filePath(QStringLiteral("outline.tmpl"));
    EXPECT_TRUE(reftest::writeBytes(path, QByteArray::fromStdString(text)));
    std::string out = renderReference(list, "01/02/2003", QFile::encodeName(path).toStdString());
    // Line ends are dropped so that the expected outlines can be written as one line.
    out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    return out;
  }
  QTemporaryDir mDir;
};

// The results fit a column that closes once it holds more than a third of all rows, rounded up.
// Seven rows give 3, so the first column closes at its fourth row and the second takes the other
// three. A category is not split: with nine rows the limit is also 3, yet "a" keeps all 4 of its
// rows.
TEST_F(ReferenceRender, CategoriesFillThreeColumnsWholeAndInOrder) {
  const struct {
    const char* what;
    jx::Universe::CommandList list;
    const char* outline;
  } cases[] = {
      {"seven of one", commands({{"a", "1", ""}, {"b", "2", ""}, {"c", "3", ""}, {"d", "4", ""}, {"e", "5", ""},
                                 {"f", "6", ""}, {"g", "7", ""}}),
       "1:[a 1][b 2][c 3][d 4]2:[e 5][f 6][g 7]3:"},
      {"three of one", commands({{"a", "1", ""}, {"b", "2", ""}, {"c", "3", ""}}), "1:[a 1][b 2]2:[c 3]3:"},
      {"big categories stay whole",
       commands({{"a", "1", ""}, {"a", "2", ""}, {"a", "3", ""}, {"a", "4", ""}, {"b", "5", ""}, {"b", "6", ""},
                 {"b", "7", ""}, {"b", "8", ""}, {"c", "9", ""}}),
       "1:[a 1 2 3 4]2:[b 5 6 7 8]3:[c 9]"},
      {"empty list", commands({}), "1:[]2:3:"},
      {"empty categories", commands({{"", "lost", ""}, {"a", "y", ""}, {"", "z", ""}}), "1:[a y]2:[ z]3:"},
      {"a category listed twice", commands({{"a", "1", ""}, {"b", "2", ""}, {"a", "3", ""}}), "1:[a 1][b 2]2:[a 3]3:"},
  };
  // Edge cases to keep: an empty list still gives one untitled category in the first column, a
  // leading row without a category is dropped, a later one is kept under a blank title, and runs
  // of the same category that are apart are not merged.
  for (const auto& c : cases) EXPECT_EQ(outline(c.list), c.outline) << c.what;
}

TEST_F(ReferenceRender, RowsAreSortedStablyAndCarryIdDocAndClass) {
  // The rows come out in byte order: B, b, b, ba, jx.node, é. The two b rows keep their input
  // order, shown by docs 1 and 2. HAS_DOC holds a class name, has_no_doc when the doc is empty.
  const char* row = "<TMPL_VAR FUNCTION_NAME>|<TMPL_VAR FUNCTION_ID>|<TMPL_VAR FUNCTION_DOC>|<TMPL_VAR HAS_DOC>";
  EXPECT_EQ(outline(commands({{"m", "b", "1"},
                              {"m", "jx.node", "d<&>"},
                              {"m", "B", ""},
                              {"m", "b", "2"},
                              {"m", "\xC3\xA9", "3"},
                              {"m", "ba", "4"}}),
                    row),
            "1:[m B|B||has_no_doc b|b|1|has_doc b|b|2|has_doc ba|ba|4|has_doc jx.node|jxdotnode|d&lt;&amp;&gt;|has_doc "
            "\xC3\xA9|\xC3\xA9|3|has_doc]2:3:");
}

TEST_F(ReferenceRender, TheDateAndTemplateErrorsPassThrough) {
  const QString path = mDir.filePath(QStringLiteral("date.tmpl"));
  ASSERT_TRUE(reftest::writeBytes(path, "<TMPL_VAR DATE>"));
  EXPECT_EQ(renderReference(commands({}), "31/12/1999", QFile::encodeName(path).toStdString()), "31/12/1999");
  EXPECT_THROW(renderReference(commands({}), "", QFile::encodeName(mDir.filePath("none")).toStdString()),
               tmpl::runtime_ex);
  // An empty path throws a plain C string, which a handler for tmpl::runtime_ex alone does not
  // catch; callers need both.
  EXPECT_THROW(renderReference(commands({}), "", ""), const char*);
}

/* The shipped template, written to a file and read by tidy. */
class ReferencePage : public ReferenceRender {
 protected:
  // Gives the page twice: in *text for searching, and as a file whose path is returned, since tidy
  // reads from disk.
  QString writePage(const jx::Universe::CommandList& list, std::string* text) {
    *text = renderReference(list, "01/02/2003", reftest::shippedTemplate());
    const QString path = mDir.filePath(QStringLiteral("reference.html"));
    EXPECT_TRUE(reftest::writeBytes(path, QByteArray::fromStdString(*text)));
    return path;
  }
};

TEST_F(ReferencePage, TheCoreListGivesACleanPageNamingEveryCommand) {
  const std::string folder = QFile::encodeName(QCoreApplication::applicationDirPath() + "/").toStdString();
  // Built without a window, so the list lacks what the window registers itself, such as
  // add_slider.
  jx::Universe universe(folder);
  const jx::Universe::CommandList list = universe.commandListByCategory();
  // Without this, an empty list would pass the loop below unchecked.
  ASSERT_GT(list.size(), 50u);
  std::string text;
  const QString path = writePage(list, &text);
  // An id is category, hyphen, name, with dots replaced before the URL encoding: math and x.y give
  // "math-xdoty".
  for (const jx::Universe::Command& c : list) {
    EXPECT_NE(text.find("<code>" + HTMLEncode(c.get<1>()) + "</code>"), std::string::npos) << c.get<1>();
    // Ids are URL-encoded: categories hold blanks, which an id may not.
    EXPECT_NE(text.find("id=\"" + tmpl::rfc1738_encode(c.get<0>()) + "-" +
                        tmpl::rfc1738_encode(IDEncode(c.get<1>())) + "\""),
              std::string::npos)
        << c.get<1>();
  }
  EXPECT_NE(text.find("01/02/2003"), std::string::npos);
  EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(text.find("by category \xC2\xB7 built"), std::string::npos);  // the template's UTF-8, unchanged
  // A tag the template engine did not consume would still show its TMPL_ prefix.
  EXPECT_EQ(text.find("TMPL_"), std::string::npos);
  const reftest::Tidy verdict = reftest::tidy(path);
  // Stricter than the test below: even a warning, code 1, fails here.
  EXPECT_EQ(verdict.code, 0) << verdict.output.toStdString();
  EXPECT_TRUE(verdict.output.isEmpty()) << verdict.output.toStdString();
}

TEST_F(ReferencePage, AHostileListBringsNoMarkup) {
  std::string text;
  const QString path = writePage(reftest::hostileCommands(), &text);
  reftest::expectNoHostileMarkup(QByteArray::fromStdString(text));
  // The doc encoded once, its quotes left as text.
  EXPECT_NE(text.find(">&lt;/p&gt;&lt;script&gt;\"q\" 'a' &amp; b</div>"), std::string::npos) << text;
  EXPECT_NE(text.find("<code>&lt;script&gt;alert(1)&lt;/script&gt;</code>"), std::string::npos);
  // The category's quote becomes &quot;, while names and docs keep theirs, so it does not go
  // through HTMLEncode. The words onerror=alert(1) may stay as text, as the > after them is
  // encoded.
  EXPECT_NE(text.find("<h2>&quot;&gt;&lt;img src=x onerror=alert(1)&gt;</h2>"), std::string::npos);
  EXPECT_NE(text.find("caf\xC3\xA9 \xE2\x86\x92 ok"), std::string::npos);
  const reftest::Tidy verdict = reftest::tidy(path);
  // A code of -1 means tidy did not run or did not exit normally, so it must not count as a pass.
  // Warnings are accepted here, errors are not.
  EXPECT_GE(verdict.code, 0) << verdict.output.toStdString();
  EXPECT_LT(verdict.code, 2) << verdict.output.toStdString();
}

}  // namespace
