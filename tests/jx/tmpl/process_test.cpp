// Filling a template: variables and their escapes, the truth of a
// condition, loops with their loop variables and scopes, and one fixture
// that puts them all together, byte for byte.
#include <string>
#include <vector>

#include "jx/tmpl/tmpl_support.h"

namespace {

using tmpl::html_template;
using tmpltest::Fill;
using tmpltest::Outcome;
using tmpltest::TmplTest;
using tmpltest::rows;

// Each test hands a template text and a Fill to the fixture's run, which writes the text into a
// fresh folder, applies the Fill to a new engine and processes it. Results are compared through
// Outcome::str, so an engine error appears as a mismatch naming its kind instead of ending the
// test. setX serves the common case of one scalar named x and captures its value by copy, so the
// Fill does not depend on the argument's lifetime. The last test keeps its own engine, to process
// it twice and then look at its state.
Fill setX(const std::string& value) {
  return [value](html_template& t) { t("x") = value; };
}

class TmplProcess : public TmplTest {};

// Escaping is applied to the value exactly once and knows nothing of earlier escapes: &lt; becomes
// &amp;lt;. In the JS case a backslash, a quote, CR, LF and a double quote become five backslash
// pairs.
TEST_F(TmplProcess, VariablesAndEscapes) {
  const struct {
    const char* text;
    std::string value;
    std::string result;
  } cases[] = {
      {"<tmpl_var name=x>", "v", "v"},
      {"<TMPL_VAR NAME=\"x\">", "v", "v"},
      {"[<TMPL_VAR x ESCAPE=HTML>]", "a<b & 'c' \"d\" >", "[a&lt;b &amp; &#39;c&#39; &quot;d&quot; &gt;]"},
      {"<TMPL_VAR x ESCAPE=HTML>", "&lt;", "&amp;lt;"},
      {"<TMPL_VAR x ESC=JS>", "\\'\r\n\"", "\\\\\\'\\r\\n\\\""},
      {"<TMPL_VAR x ESCAPE=URL>", "a b-c", "a+b%2Dc"},
      {"<TMPL_VAR x>", "<TMPL_VAR y>", "<TMPL_VAR y>"},  // inserted as it stands
      {"<TMPL_VAR x ESCAPE=HTML>", "", ""},
      {"a<TMPL_VAR y>b", "v", "ab"},  // never assigned
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text, setX(c.value)).str(), c.result) << c.text;
  // A loop variable has no text.
  EXPECT_EQ(run("[<TMPL_VAR x>]", [](html_template& t) { t("x") = rows({{{"a", "1"}}}); }).str(), "[]");
}

TEST_F(TmplProcess, ConditionsFollowTheTruthOfTheirVariable) {
  const char* ifElse = "<TMPL_IF x>y<TMPL_ELSE>n</TMPL_IF>";
  const char* unlessElse = "<TMPL_UNLESS x>y<TMPL_ELSE>n</TMPL_UNLESS>";
  const char* ifOnly = "[<TMPL_IF x>y</TMPL_IF>]";
  // False texts are blank, or made of zeros with at most one point; a lone point counts as false
  // too.
  for (const char* falseText : {"0", "00", "0.0", ".", "", "  ", " \t\r\n", "000.", ".00"}) {
    EXPECT_EQ(run(ifElse, setX(falseText)).str(), "n") << "'" << falseText << "'";
    EXPECT_EQ(run(unlessElse, setX(falseText)).str(), "y") << "'" << falseText << "'";
    EXPECT_EQ(run(ifOnly, setX(falseText)).str(), "[]") << "'" << falseText << "'";
  }
  // Truth is judged by the characters, not by a number parsed from them: the sign in -0, the
  // second point in 0.0.0 and the inner space in " 0 0 " each make the text true.
  for (const char* trueText : {"1", "abc", "-0", "0.0.0", " 0 0 ", "0x"}) {
    EXPECT_EQ(run(ifElse, setX(trueText)).str(), "y") << "'" << trueText << "'";
    EXPECT_EQ(run(unlessElse, setX(trueText)).str(), "n") << "'" << trueText << "'";
  }
  // Never assigned: false, so UNLESS keeps its first part.
  EXPECT_EQ(run(ifElse).str(), "n");
  EXPECT_EQ(run(unlessElse).str(), "y");
  EXPECT_EQ(run("[<TMPL_UNLESS x>u</TMPL_UNLESS>]").str(), "[u]");
  // A loop is true with rows, false without.
  EXPECT_EQ(run(ifElse, [](html_template& t) { t("x") = rows({{{"a", "0"}}}); }).str(), "y");
  EXPECT_EQ(run(ifElse, [](html_template& t) { t("x") = tmpl::loop_s(); }).str(), "n");
}

TEST_F(TmplProcess, ALoopRepeatsItsBodyWithALineEndPerRow) {
  const Fill two = [](html_template& t) { t("L") = rows({{}, {}}); };
  EXPECT_EQ(run("<TMPL_LOOP L>x</TMPL_LOOP>", two).str(), "x\nx\n");
  // The line end is added to whatever the body already holds: the body is LF x LF, so each row
  // yields LF x LF LF.
  EXPECT_EQ(run("<TMPL_LOOP L>\nx\n</TMPL_LOOP>", two).str(), "\nx\n\n\nx\n\n");
  // Without rows there is no line end either, whether the loop is empty or was never assigned.
  EXPECT_EQ(run("a<TMPL_LOOP L>x</TMPL_LOOP>b", [](html_template& t) { t("L") = tmpl::loop_s(); }).str(), "ab");
  EXPECT_EQ(run("a<TMPL_LOOP L>x</TMPL_LOOP>b").str(), "ab");
  EXPECT_EQ(run("<TMPL_LOOP L>x<TMPL_VAR L></TMPL_LOOP>", setX("")).str(), "");
  // A scalar is one row; its text is under the empty name.
  EXPECT_EQ(run("<TMPL_LOOP x>[<TMPL_VAR x>]</TMPL_LOOP>", setX("s")).str(), "[s]\n");
}

TEST_F(TmplProcess, LoopVariablesCountTheRows) {
  const char* all =
      "<TMPL_LOOP L><TMPL_VAR __FIRST__> <TMPL_VAR __LAST__> <TMPL_VAR __INNER__> <TMPL_VAR __ODD__> "
      "<TMPL_VAR __EVEN__> <TMPL_VAR __COUNTER__> <TMPL_VAR __COUNT__> <TMPL_VAR __TOTAL__>|</TMPL_LOOP>";
  // Counters start at 1 and __INNER__ is set only between the first and last row, so the second of
  // three rows reads 0 0 1 0 1 2 2 3.
  EXPECT_EQ(run(all, [](html_template& t) { t("L") = rows({{}, {}, {}}); }).str(),
            "1 0 0 1 0 1 1 3|\n0 0 1 0 1 2 2 3|\n0 1 0 1 0 3 3 3|\n");
  // A single row is first and last at once, and therefore not inner.
  EXPECT_EQ(run(all, [](html_template& t) { t("L") = rows({{}}); }).str(), "1 1 0 1 0 1 1 1|\n");
  // The last row's body is removed by UNLESS, but the row still gets its line end; hence the two
  // at the end.
  EXPECT_EQ(run("<TMPL_LOOP L><TMPL_UNLESS __LAST__><TMPL_VAR x>, </TMPL_UNLESS></TMPL_LOOP>",
                [](html_template& t) { t("L") = rows({{{"x", "a"}}, {{"x", "b"}}, {{"x", "c"}}}); })
                .str(),
            "a, \nb, \n\n");
}

TEST_F(TmplProcess, RowsHideWhatIsOutsideAndLoopVariablesHideCells) {
  const Fill fill = [](html_template& t) {
    t("name") = "outer";
    t("kept") = "seen";
    t("L") = rows({{{"name", "cell"}, {"__TOTAL__", "hidden"}}, {{"name", "0"}}});
  };
  // The second row's name is 0, so the condition is false although the outer name is true:
  // conditions resolve names as variables do. Behind the loop the outer name is back and __TOTAL__
  // is empty.
  EXPECT_EQ(run("<TMPL_VAR name>:<TMPL_LOOP L><TMPL_VAR name> <TMPL_VAR kept> <TMPL_VAR __TOTAL__> "
                "<TMPL_IF name>t<TMPL_ELSE>f</TMPL_IF></TMPL_LOOP>:<TMPL_VAR name> <TMPL_VAR __TOTAL__>",
                fill)
                .str(),
            "outer:cell seen 2 t\n0 seen 2 f\n:outer ");
}

TEST_F(TmplProcess, NestedLoopsComeThroughCellsAndSeeTheRowAroundThem) {
  const Fill fill = [](html_template& t) {
    tmpl::loop_s categories;
    const char* names[] = {"math", "mesh"};
    for (int i = 0; i < 2; ++i) {
      tmpl::row_s category;
      category("category") = names[i];
      // Both branches spell out the vector type because a braced list cannot be an operand of the
      // conditional operator.
      category("functions") = rows(i == 0 ? std::vector<std::vector<std::pair<const char*, std::string>>>{
                                                {{"name", "noise"}}, {{"name", "sqr"}, {"category", "own"}}}
                                          : std::vector<std::vector<std::pair<const char*, std::string>>>{});
      categories.push_back(category);
    }
    tmpl::row_s withText;  // a text beside a nested loop wins
    withText("category") = "text";
    withText("functions") = rows({{{"name", "unused"}}});
    withText("functions") = "plain";
    categories.push_back(withText);
    t("categories") = categories;
  };
  // The noise row has no category and takes math from the row around it, while sqr shows its own.
  // The outer __COUNTER__ is read after the inner loop to show that the inner count does not leak
  // out. In the last row, plain makes functions a single nameless row, so name comes out empty:
  // text./1.
  EXPECT_EQ(run("<TMPL_LOOP categories><TMPL_VAR category>(<TMPL_LOOP functions><TMPL_VAR category>."
                "<TMPL_VAR name>/<TMPL_VAR __COUNTER__> </TMPL_LOOP>)<TMPL_VAR __COUNTER__></TMPL_LOOP>",
                fill)
                .str(),
            "math(math.noise/1 \nown.sqr/2 \n)1\nmesh()2\ntext(text./1 \n)3\n");
}

TEST_F(TmplProcess, ALoopInARemovedPartIsNeverExpanded) {
  const Fill fill = [](html_template& t) {
    t("L") = rows({{{"x", "1"}}});
    t("off") = "0";
  };
  // One fill drives both halves: with off at 0, IF drops the part holding the loop, and UNLESS
  // keeps it and expands it to [1] and a line end.
  EXPECT_EQ(run("a<TMPL_IF off><TMPL_LOOP L>[<TMPL_VAR x>]</TMPL_LOOP><TMPL_ELSE><TMPL_VAR off></TMPL_IF>b", fill).str(),
            "a0b");
  EXPECT_EQ(run("a<TMPL_UNLESS off><TMPL_LOOP L>[<TMPL_VAR x>]</TMPL_LOOP></TMPL_UNLESS>b", fill).str(), "a[1]\nb");
}

TEST_F(TmplProcess, TheFixtureComesOutByteForByte) {
  // The two empty lines are what remains of the lines holding the opening and closing tags of IF
  // show. The line ends after the list items come from the loop's rows, and only the paragraph
  // keeps its CR LF.
  const std::string expected =
      "<h1>A &amp; B</h1>\n"
      "<p>a value that is a good deal longer than the tag that stood here</p>\r\n"
      "\n"
      "<ul>\n"
      "<li class=\"odd\">1 (a+b)</li>\n"
      "<li class=\"even\">22-</li>\n"
      "<li class=\"odd\">333 (%C3%A9)</li>\n"
      "</ul>\n"
      "s\n"
      "\n"
      "end s.\n";
  html_template t(writeFixture(fixtureText()));
  fillFixture(t);
  const Outcome first = tmpltest::process(t);
  EXPECT_EQ(first.str(), expected);
  // Again: the file is read anew, the variables are as they were.
  const Outcome second = tmpltest::process(t);
  EXPECT_EQ(second.str(), expected);
  // These are the five names fillFixture assigns. Neither missing, which the template reads, nor
  // the row cells may have been added by processing.
  EXPECT_EQ(t.variables.size(), 5u);
  EXPECT_EQ(t.variables["ITEMS"].value_rows.size(), 3u);
  for (const tmpl::block_s& b : t.block_map) EXPECT_TRUE(b.is_deleted);
}

}  // namespace
