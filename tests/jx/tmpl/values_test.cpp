// What the engine is made of: variables and loop values as the user
// assigns them, the fixed tables, tags and blocks, and the string functions.
#include <string>

#include "jx/tmpl/tmpl_support.h"

namespace {

using tmpl::html_template;

// Exercises the engine's building blocks directly; nothing here calls Process, so the x.tmpl given
// to the engines is never written. Variables and loops share one shape: a scalar is a single row
// with a single cell under the empty name, and the checks on text and emptiness rest on that.
// Names are upper-cased when assigned, so the tests look them up in upper case. Tags and blocks
// are given offsets by hand, without parsing, and the string functions run on literals.
TEST(TmplEngine, AnEmptyFileNameThrowsTheCharacterString) {
  for (int way = 0; way < 2; ++way) {
    try {
      if (way == 0) {
        html_template t("");
      } else {
        html_template t;
        t.Set_Template_File("");
      }
      // FAIL returns from the test, so the setter is tried only once the constructor has thrown.
      // An exception of another type would pass the handler and fail the test as well.
      FAIL() << "no throw, way " << way;
    } catch (const char* text) {
      EXPECT_STREQ(text, "Template file name not specified");
    }
  }
}

TEST(TmplEngine, TablesHoldTheSixKindsAndTheAttributeWords) {
  html_template t("x.tmpl");
  std::string names;
  for (const auto& n : t.tag_names) names += n.first + "=" + std::to_string(n.second) + " ";
  // The text is joined in iteration order, so the order of the table is checked along with its
  // content.
  EXPECT_EQ(names, "TMPL_ELSE=1 TMPL_IF=1 TMPL_INCLUDE=1 TMPL_LOOP=1 TMPL_UNLESS=1 TMPL_VAR=1 ");
  std::string attributes;
  for (const auto& n : t.attribute_names) attributes += n.first + " ";
  EXPECT_EQ(attributes, "ESC ESCAPE HTML JAVASCRIPT JS URL XML ");
  std::string kinds;
  // Each entry reads key:group/word, with a plus for kinds that are blocks; ELSE belongs to the IF
  // group but opens no block.
  for (const auto& k : t.tag_types)
    kinds += k.first + ":" + k.second.group + "/" + k.second.word + (k.second.is_block ? "+" : "") + " ";
  EXPECT_EQ(kinds, "ELSE:IF/ELSE IF:IF/IF+ INCLUDE:INCLUDE/INCLUDE LOOP:LOOP/LOOP+ SIMPLE:VAR/VAR UNLESS:IF/UNLESS+ ");
  // Kinds are equal by group: every conditional kind is one.
  EXPECT_TRUE(t.tag_types["ELSE"] == t.tag_types["UNLESS"]);
  EXPECT_TRUE(t.tag_types["LOOP"] != t.tag_types["IF"]);
}

TEST(TmplVariables, TheCallOperatorUpperCasesAndEmpties) {
  html_template t("x.tmpl");
  t("date") = "01/02/2003";
  ASSERT_EQ(t.variables.count("DATE"), 1u);
  EXPECT_EQ(t.variables["DATE"].Get_Val_String(), "01/02/2003");
  EXPECT_EQ(t.variables["DATE"].var_name, "DATE");
  // The call alone empties the variable, even with nothing assigned. Values are therefore read
  // through variables, as reading with t(name) would wipe them.
  t("DATE");
  EXPECT_TRUE(t.variables["DATE"].value_rows.empty());

  t("one") = 1;
  t("twelve") = 12u;
  for (const char* name : {"ONE", "TWELVE"}) {
    const auto& rows = t.variables[name].value_rows;
    ASSERT_EQ(rows.size(), 1u) << name;
    ASSERT_EQ(rows.front().cells.size(), 1u) << name;
    EXPECT_EQ(rows.front().cells.count(""), 1u) << name;
  }
  EXPECT_EQ(t.variables["ONE"].Get_Val_String(), "1");
  EXPECT_EQ(t.variables["TWELVE"].Get_Val_String(), "12");
}

TEST(TmplVariables, ALoopVariableHasNoTextAndAssignmentCopiesTheRows) {
  html_template t("x.tmpl");
  tmpl::loop_s loop;
  tmpl::row_s row;
  // Cell names are upper-cased like variable names, which is why FUNCTION_NAME is looked up below.
  row("Function_Name") = "noise";
  loop.push_back(row);
  t("list") = loop;
  loop.rows.clear();  // the engine holds its own copy
  ASSERT_EQ(t.variables["LIST"].value_rows.size(), 1u);
  EXPECT_EQ(t.variables["LIST"].value_rows.front().cells.count("FUNCTION_NAME"), 1u);
  EXPECT_EQ(t.variables["LIST"].Get_Val_String(), "");
}

TEST(TmplVariables, LoopEmptinessCountsTheScalarShapeAsEmpty) {
  tmpl::loop_s none;
  tmpl::loop_s scalarShape;
  tmpl::row_s scalarRow;
  scalarRow("") = "x";
  scalarShape.push_back(scalarRow);
  tmpl::loop_s named;
  tmpl::row_s namedRow;
  namedRow("name") = "x";
  named.push_back(namedRow);
  // A copy, so the second row added here leaves scalarShape with one. Two nameless rows no longer
  // look like a scalar and count as a loop, just as one named cell does.
  tmpl::loop_s two = scalarShape;
  two.push_back(scalarRow);
  EXPECT_TRUE(none.Empty());
  EXPECT_TRUE(scalarShape.Empty());
  EXPECT_FALSE(named.Empty());
  EXPECT_FALSE(two.Empty());
}

TEST(TmplVariables, CellsOwnTheirNestedLoops) {
  tmpl::loop_s first, second;
  tmpl::row_s a, b;
  a("x") = "first";
  b("x") = "second";
  // Two rows here against one in second, so the size checked below tells which loop the cell
  // holds.
  first.push_back(a);
  first.push_back(a);
  second.push_back(b);

  tmpl::row_cell_s cell;
  cell = 3.5;
  cell = first;
  cell = second;  // replaces the first loop, keeps the text
  EXPECT_EQ(cell.cell_value, "3.5");
  ASSERT_TRUE(cell.sub_loop);
  ASSERT_EQ(cell.sub_loop->size(), 1u);
  EXPECT_EQ(cell.sub_loop->front().cells.at("X").cell_value, "second");

  tmpl::row_cell_s copy = cell;
  copy.sub_loop->clear();
  EXPECT_EQ(cell.sub_loop->size(), 1u);  // a copy has rows of its own

  tmpl::row_s outer;
  outer("inner") = second;
  // Both calls reach the same cell, so a row's call operator must not empty it as the engine's
  // does, and the assignment must not drop the old loop before copying it.
  outer("inner") = outer("inner");  // self-assignment keeps the loop
  EXPECT_EQ(outer.cells.at("INNER").sub_loop->size(), 1u);
}

TEST(TmplTags, BlocksContainShiftAndCompareByOffsets) {
  html_template t("x.tmpl");
  auto tag = [](std::size_t begin, std::size_t end) {
    tmpl::tag_s s;
    s.begin = begin;
    s.end = end;
    return s;
  };
  tmpl::block_s outer(tag(0, 5));
  outer.type = t.tag_types["IF"];
  outer.close_tag = tag(40, 49);
  tmpl::block_s inner(tag(10, 15));
  inner.type = t.tag_types["LOOP"];
  inner.close_tag = tag(20, 30);
  tmpl::block_s var(tag(32, 35));
  var.type = t.tag_types["SIMPLE"];

  EXPECT_TRUE(outer.Contains(inner));
  EXPECT_FALSE(inner.Contains(outer));
  EXPECT_FALSE(outer.Contains(var));  // no closing tag: never contained
  // var begins at 32, behind inner's closing tag, which ends at 30.
  EXPECT_TRUE(var > inner);
  EXPECT_TRUE(inner == tag(20, 30));  // the closing tag's offset
  EXPECT_TRUE(inner != tag(21, 30));

  // Only tags wholly in [low, high] move; a deleted block stays.
  outer.Shift(-3, 5, 45);
  EXPECT_EQ(outer.open_tag.begin, 0u);
  EXPECT_EQ(outer.close_tag.begin, 40u);
  // The opening tag 10 to 15 lies inside 5 to 25 and moves to 7 to 12; the closing tag 20 to 30
  // reaches past 25 and stays.
  inner.Shift(-3, 5, 25);
  EXPECT_EQ(inner.open_tag.begin, 7u);
  EXPECT_EQ(inner.open_tag.end, 12u);
  EXPECT_EQ(inner.close_tag.begin, 20u);
  inner.is_deleted = true;
  inner.Shift(100, 0, 1000);
  EXPECT_EQ(inner.open_tag.begin, 7u);

  tmpl::tag_s reset = tag(1, 2);
  reset.name = "X";
  reset.is_closing = true;
  reset.escape_mode = tmpl::escape_url;
  reset.type = t.tag_types["LOOP"];
  reset.Reset();
  EXPECT_TRUE(reset.Empty());
  EXPECT_EQ(reset.begin, std::string::npos);
  EXPECT_EQ(reset.escape_mode, tmpl::escape_none);
  // Reset clears the offsets and the escape mode but leaves the type alone.
  EXPECT_EQ(reset.type.word, "LOOP");
  // npos is the largest size_t, so adding 5 would wrap round to 4 and look like a real offset.
  reset.Shift(5);  // no offsets: stays none
  EXPECT_EQ(reset.begin, std::string::npos);
}

TEST(TmplStrings, FileDirectoryKeepsTheFolderWithItsSeparator) {
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"doc/ref/page.tmpl", "doc/ref/"}, {"page.tmpl", ""},          {"/page.tmpl", "/"},
      {"  doc/ref/page.tmpl", "doc/ref/"}, {"doc\\ref\\page.tmpl", "doc\\ref\\"}, {"\\page.tmpl", "/"},
      {" \t\r\n", ""},                   {"a/b\\c", "a/b\\"},       {"dir/ \n", "dir/"},
  };
  // Blanks around the name are dropped, and the last separator of either kind ends the folder.
  // Backslashes are kept as written, except that a leading one standing alone comes back as a
  // slash.
  for (const auto& c : cases) EXPECT_EQ(tmpl::file_directory(c.name), c.folder) << c.name;
}

TEST(TmplStrings, SearchReplaceGoesOnBehindEachReplacement) {
  const struct {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* result;
  } cases[] = {
      {"a&b&", "&", "&amp;", "a&amp;b&amp;"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"abc", "", "x", "abc"},
      {"", "a", "x", ""},
      {"abab", "ab", "", ""},
      {"xyz", "q", "r", "xyz"},
  };
  // In the aaa case each replacement contains the pattern; searching it again would never end. An
  // empty pattern changes nothing.
  for (const auto& c : cases) {
    std::string text = c.text;
    tmpl::search_replace(text, c.pattern, c.replacement);
    EXPECT_EQ(text, c.result) << c.text << " / " << c.pattern;
  }
}

TEST(TmplStrings, UrlEncodingKeepsOnlyLettersAndDigits) {
  EXPECT_EQ(tmpl::rfc1738_encode("a b-c"), "a+b%2Dc");
  // The byte must be taken as unsigned, or a signed char would be extended to more than two hex
  // digits.
  EXPECT_EQ(tmpl::rfc1738_encode("\xE9"), "%E9");
  EXPECT_EQ(tmpl::rfc1738_encode("Az09._~/"), "Az09%2E%5F%7E%2F");
  // The length is passed because a plain literal would end at its null byte and give an empty
  // string.
  EXPECT_EQ(tmpl::rfc1738_encode(std::string("\0\n", 2)), "%00%0A");
}

TEST(TmplStrings, CaseAndTrimAreAsciiWhateverTheByte) {
  std::string text = "abz AZ_09 \xE9\xC3\xA9";
  tmpl::uc(text);
  EXPECT_EQ(text, "ABZ AZ_09 \xE9\xC3\xA9");
  // The expected value is a positive int: a result returned as a signed char would be -23.
  EXPECT_EQ(tmpl::char_toupper('\xE9'), 0xE9);
  EXPECT_TRUE(tmpl::bin_predicate_search_nocase('q', 'Q'));
  // These bytes are the two cases of one letter in Latin-1, yet they must not match.
  EXPECT_FALSE(tmpl::bin_predicate_search_nocase('\xE9', '\xC9'));

  EXPECT_EQ(tmpl::trim_string(" \t \t", " \t\n\r"), "");
  EXPECT_EQ(tmpl::trim_string("\n x y \r", " \t\n\r"), "x y");

  EXPECT_EQ(tmpl::find_no_case("ab tmpl_x TMPL_", "TMPL_", 0), 3u);
  // Starting at 4 skips the lower-case match at 3 and finds the one at 10; a start beyond the end
  // of the text gives npos.
  EXPECT_EQ(tmpl::find_no_case("ab tmpl_x TMPL_", "TMPL_", 4), 10u);
  EXPECT_EQ(tmpl::find_no_case("ab tmpl_x TMPL_", "TMPL_", 11), std::string::npos);
  EXPECT_EQ(tmpl::find_no_case("ab", "TMPL_", 99), std::string::npos);
}

}  // namespace
