// From template text to tags and blocks: what a tag reads as, where lines
// are, what breaks the syntax (with message, detail and line), includes.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "jx/tmpl/tmpl_support.h"
#include "support/sanitizers.h"
#include "support/timing.h"

namespace {

using tmpl::html_template;
using tmpltest::Outcome;
using tmpltest::TmplTest;

// A second of this thread's CPU time in the optimised build, which other
// work on the machine does not lengthen; the sanitizer build runs several
// times slower.
#if JXTEST_ASAN
const double kSecond = 5.0;
#else
const double kSecond = 1.0;
#endif

// The standard library's own words for a checked access to an empty text.
std::string emptyAccessMessage() {
  try {
    (void)std::string().at(0);
  } catch (const std::out_of_range& e) {
    // The wording belongs to the standard library and differs between implementations, so tests
    // take it from here at run time instead of spelling it out.
    return e.what();
  }
  // Matches no real message, so a comparison built on it fails visibly.
  return "<no throw>";
}

// What this process has read from files so far, by the kernel's count.
std::uint64_t bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  // The file holds pairs such as "rchar: 1234". Extraction stops at blanks, so the colon stays
  // part of the key and has to be in the comparison. The count covers what read calls returned,
  // whether it came from the disc or from the page cache.
  while (io >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

/* "word name escape flags" of what parse_tag reads, or "error: message". */
std::string parsed(const std::string& text) {
  // No file of this name is needed: the tag's text goes straight to parse_tag, and the constructor
  // does not fail on a path that does not exist.
  html_template t("x.tmpl");
  try {
    const tmpl::tag_s tag = t.parse_tag(text);
    // Empty parts keep their separators. A tag of no known kind starts with a blank (" X 0"), and
    // one without a name has two blanks in a row ("ELSE  0 split").
    return tag.type.word + " " + tag.name + " " + std::to_string(tag.escape_mode) + (tag.is_closing ? " closing" : "") +
           (tag.is_split ? " split" : "");
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(TmplParseTag, WordsNamesAndEscapes) {
  // Escape numbers: 0 for none, 1 for JavaScript, 2 for html and xml, 3 for url. Names come back
  // in upper case, except an include's, which is a file name and keeps its case. For the same
  // reason an include knows NAME= in capitals alone, and lower-case name= is itself taken as the
  // name.
  const struct {
    const char* tag;
    const char* reads;
  } cases[] = {
      {"<TMPL_VAR title>", "VAR TITLE 0"},
      {"<TMPL_VAR NAME=title>", "VAR TITLE 0"},
      {"<TMPL_VAR NAME=\"title\">", "VAR TITLE 0"},
      {"<tmpl_var name=title>", "VAR TITLE 0"},
      {"<TMPL_VAR \n\tNAME = 'ti tle' >", "VAR TI TLE 0"},
      {"<TMPL_VAR\nx>", " TMPL_VARX 0"},  // breaks are removed, not read as blanks
      {"<TMPL_VAR NAME=\"123\">", "VAR 123 0"},
      {"<TMPL_VAR x ESCAPE=html>", "VAR X 2"},
      {"<TMPL_VAR x ESC=url>", "VAR X 3"},
      {"<TMPL_VAR x ESCAPE=JavaScript>", "VAR X 1"},
      {"<TMPL_VAR x ESC=\"xml\">", "VAR X 2"},
      {"<TMPL_VAR ESCAPE=HTML x>", "VAR X 2"},
      {"<TMPL_VAR ESCAPE=HTML>", "VAR HTML 2"},
      {"<TMPL_IF>", "IF TMPL_IF 0"},
      {"<TMPL_VAR \"a  \">", "VAR A 0"},
      {"<TMPL_ELSE>", "ELSE  0 split"},
      {"<TMPL_ELSE x>", "ELSE X 0"},
      {"</TMPL_IF>", "IF  0 closing"},
      {"< / tmpl_loop whatever follows>", "LOOP  0 closing"},
      {"</TMPL_UNLESS x", "UNLESS  0 closing"},
      {"<TMPL_INCLUDE NAME=\"Header.html\">", "INCLUDE Header.html 0"},
      {"<TMPL_INCLUDE name=\"Header.html\">", "INCLUDE name 0"},
      {"<TMPL_VARIABLE x>", " X 0"},  // only starts with the prefix: no kind
      {"<TMPL_VAR NAME=123>", "error: Could not parse tag"},
      {"<TMPL_VAR NAME=-x>", "error: Could not parse tag"},
      {"<!-- TMPL_VAR x -->", "error: Could not parse tag"},
      {"<TMPL_VAR NAME=\"x>", "error: Could not parse tag"},
      {"<TMPL_VAR / x>", "error: Improper tag termination"},
      {"<TMPL_VAR x ESCAPE=foo>", "error: Escape mode 'FOO' is not supported"},
      {"<TMPL_INCLUDE x ESCAPE=foo>", "error: Escape mode 'foo' is not supported"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.tag), c.reads) << c.tag;
  // Blanks at the end of a quoted name are dropped, so ' ' comes to the same as an empty name.
  // Both surface as the library's exception for a checked access to an empty string.
  for (const char* empty : {"<TMPL_VAR NAME=\"\">", "<TMPL_VAR ' '>"})
    EXPECT_EQ(parsed(empty), "error: " + emptyAccessMessage()) << empty;
}

TEST(TmplLines, EachBreakEndsALineAndEmptyLinesHoldNothing) {
  html_template t("x.tmpl");
  // Offsets: 0 is the first break, 1 and 2 are "ab", 3 is \r, 4 is \n, 5 and 6 are "cd".
  t.template_text = "\nab\r\ncd";
  t.build_line_map();
  std::string lines;
  for (const auto& l : t.line_map)
    lines += std::to_string(l.first) + ":" + std::to_string(l.second.first) + "-" +
             std::to_string(static_cast<long long>(l.second.second)) + " ";
  EXPECT_EQ(lines, "1:0--1 2:1-2 3:4-3 ");
  // 0 means "on no line": the breaks themselves (0, 3, 4), the unfinished last line (5, 6) and an
  // offset past the text (7).
  const unsigned expected[] = {0, 2, 2, 0, 0, 0, 0, 0};  // offsets 0 to 7
  for (std::size_t pos = 0; pos < 8; ++pos) EXPECT_EQ(t.get_line_from_pos(pos), expected[pos]) << pos;
}

class TmplSyntax : public TmplTest {};

TEST_F(TmplSyntax, ErrorsSayWhatWhereAndInWhichFile) {
  // An error's outcome reads "kind: message / detail / line". The line follows the rule of the
  // line map: \r\n counts twice, so a tag on the third visible line reports 5, and a tag with no
  // break after it reports 0.
  const struct {
    const char* text;
    const char* outcome;
  } cases[] = {
      {"a\n<TMPL_VAR NAME=123>\n", "syntax: Malformed tag / Could not parse tag / 2"},
      {"<TMPL_VAR x ESCAPE=foo>\n", "syntax: Malformed tag / Escape mode 'FOO' is not supported / 1"},
      {"\n\n</TMPL_VAR_X>\n", "syntax: Malformed tag / Improper tag termination / 3"},
      {"<!-- TMPL_VAR x -->\n", "syntax: Malformed tag / Could not parse tag / 1"},
      {"x\nTMPL_VAR x>\n", "syntax: Malformed tag / Could not locate opening bracket / 2"},
      {"TMPL_VAR\n", "syntax: Malformed tag / Could not locate opening bracket / 1"},
      {"<\n<TMPL_VAR x\n", "syntax: Malformed tag / Could not locate closing bracket / 2"},
      {"<TMPL_VAR x> TMPL_VAR y>\n", "syntax: Malformed tag / Could not parse tag / 1"},
      {"<TMPL_VAR \"a>b\">\n", "syntax: Malformed tag / Could not parse tag / 1"},
      {"\n<TMPL_IF a>\n</TMPL_LOOP>\n", "syntax: Block not properly terminated / 'A' not terminated properly / 2"},
      {"<TMPL_LOOP rows>\n<TMPL_VAR x>\n", "syntax: Block not terminated / 'ROWS' not terminated / 1"},
      {"<TMPL_IF a><TMPL_ELSE b></TMPL_IF>\n", "syntax: Block not terminated / 'A' not terminated / 1"},
      {"<TMPL_IF a><TMPL_INCLUDE x></TMPL_IF>\n", "syntax: Block not terminated / 'A' not terminated / 1"},
      {"<TMPL_FOO>\n", "syntax: Block not terminated / '' not terminated / 0"},
      {"\n\n</TMPL_IF>\n", "syntax: Unmatched tag / Unmatched 'IF' tag / 3"},
      {"<TMPL_IF a>x<TMPL_ELSE>y<TMPL_ELSE>z</TMPL_IF>\n", "syntax: Unmatched tag / Unmatched 'ELSE' tag / 1"},
      {"<TMPL_ELSE>\n", "syntax: Unmatched tag / Unmatched 'ELSE' tag / 1"},
      {"</TMPL_VAR>\n", "syntax: Unmatched tag / Unmatched 'VAR' tag / 1"},
      {"a\r\nb\r\n<TMPL_VAR 1>\r\n", "syntax: Malformed tag / Could not parse tag / 5"},
      {"a\n<TMPL_VAR 1>", "syntax: Malformed tag / Could not parse tag / 0"},  // no line end after it
  };
  for (const auto& c : cases) {
    const Outcome o = run(c.text);
    EXPECT_EQ(o.str(), c.outcome) << c.text;
    // An empty kind means the template rendered, and then there is no file to compare.
    if (!o.kind.empty()) {
      EXPECT_EQ(o.file, path("main.tmpl")) << c.text;
    }
  }
  // The library's exception does not escape as it is: it is reported as a malformed tag with its
  // text as the detail. The line is 0 because no break follows the tag.
  Outcome empty = run("<TMPL_VAR NAME=\"\">");
  EXPECT_EQ(empty.str(), "syntax: Malformed tag / " + emptyAccessMessage() + " / 0");
}

TEST_F(TmplSyntax, ClosingTagsOfTheSameGroupCloseEachOther) {
  // Nothing sets a, so the IF gives nothing and the UNLESS gives its body.
  EXPECT_EQ(run("<TMPL_IF a>y</TMPL_UNLESS>|<TMPL_UNLESS a>u</TMPL_IF>").str(), "|u");
}

TEST_F(TmplSyntax, TheLaterOfTwoElseTagsSplitsTheBlock) {
  html_template t("x.tmpl");
  t.template_text = "<TMPL_IF a>x<TMPL_ELSE>y<TMPL_ELSE>z</TMPL_IF>";
  // Building the map does not throw for the extra ELSE. Rendering the same text does, with
  // "Unmatched 'ELSE' tag", so that check belongs to a later step.
  t.build_block_map();
  ASSERT_EQ(t.block_map.size(), 1u);
  // The opening tag takes 0 to 10, x is 11, the first ELSE 12 to 22, y is 23, the second ELSE 24
  // to 34, z is 35, and the closing tag begins at 36.
  EXPECT_EQ(t.block_map[0].split_tag.begin, 24u);
  EXPECT_EQ(t.block_map[0].close_tag.begin, 36u);
}

TEST_F(TmplSyntax, BlocksNestOneThousandDeepButNoDeeper) {
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<TMPL_LOOP l>";
    text += "<TMPL_VAR x>";
    for (int i = 0; i < depth; ++i) text += "</TMPL_LOOP>";
    return text;
  };
  // A scalar loops once: every level gives its body once.
  tmpltest::Fill oneRow = [](html_template& t) {
    t("l") = "1";
    t("x") = "x";
  };
  const Outcome deep = run(nested(1000), oneRow);
  EXPECT_EQ(deep.kind, "") << deep.str();
  // The template has no line breaks of its own: every loop level adds one after its body, which
  // makes 1000 behind the single x.
  EXPECT_EQ(deep.text, "x" + std::string(1000, '\n'));
  const Outcome tooDeep = run(nested(1001), oneRow);
  EXPECT_EQ(tooDeep.kind, "syntax");
  EXPECT_EQ(tooDeep.what, "Blocks nested too deeply");
}

TEST_F(TmplSyntax, TagsAreCountedByKindAndDumped) {
  html_template t("x.tmpl");
  t.template_text = "<TMPL_IF a>\n<TMPL_VAR b>\n<TMPL_ELSE></TMPL_UNLESS>\n";
  t.build_block_map();
  // Tags are counted by group, not by word, so </TMPL_UNLESS> counts with IF, and the VAR below
  // counts under SIMPLE.
  EXPECT_EQ(t.Get_Tag_Type_Count(t.tag_types["IF"]), 3u);  // IF, ELSE and the closing tag
  EXPECT_EQ(t.Get_Tag_Type_Count(t.tag_types["SIMPLE"]), 1u);
  EXPECT_EQ(t.Get_Tag_Type_Count(t.tag_types["LOOP"]), 0u);

  const std::string stars(49, '*');
  testing::internal::CaptureStdout();
  t.print_tag_map();
  // The numbers in brackets are the offsets of a tag's first and last characters, both included:
  // <TMPL_IF a> is 11 characters long and shows as (0, 10).
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n" + stars + "\nTAG MAP\n" + stars +
                "\nL 1\t<IF>\t= A (0, 10)\nL 2\t<VAR>\t= B (12, 23)\nL 3\t<ELSE>\t (25, 35)\nL 3\t</UNLESS>\t (36, 49)\n");
  testing::internal::CaptureStdout();
  // Block 1 is the VAR inside the IF. The flag is set by hand so that the dump has a deleted block
  // to mark.
  t.block_map[1].is_deleted = true;
  t.print_block_map(t.block_map);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n" + stars + "\nBLOCK MAP\n" + stars +
                "\nIF\tA\nOpen\tL 1 (0, 10)\nSplit\tL 3 (25, 35)\nClose\tL 3 (36, 49)\n-------------\n"
                "VAR\tB [DELETED]\nOpen\tL 2 (12, 23)\n-------------\n");
}

TEST_F(TmplSyntax, FindTagSaysNoneAfterTheLast) {
  html_template t("x.tmpl");
  t.template_text = "a <TMPL_VAR b> c";
  t.build_line_map();
  tmpl::tag_s first = t.find_tag();
  EXPECT_EQ(first.begin, 2u);
  EXPECT_EQ(first.end, 13u);
  // find_tag takes no position and works from the template's own state, so the found tag has to be
  // recorded here before the second search can go past it.
  t.tag_map.insert(first);
  EXPECT_TRUE(t.find_tag().Empty());
}

class TmplInclude : public TmplTest {};

TEST_F(TmplInclude, IncludesExpandFirstAndResolveAgainstTheMainFolder) {
  // The folder has to exist before write puts files into it. The quotes keep a path with blanks in
  // one piece.
  ASSERT_EQ(std::system(("mkdir -p '" + path("sub") + "'").c_str()), 0);
  write("Header.html", "[head <TMPL_VAR t> <TMPL_INCLUDE NAME=\"sub/inner.tmpl\">]");
  write("sub/inner.tmpl", "(inner <TMPL_INCLUDE NAME=\"leaf.tmpl\">)");
  write("leaf.tmpl", "leaf");  // beside the main template, not in sub/
  const std::string absolute = write("sub/abs.tmpl", "abs");
  const Outcome o = run("<TMPL_INCLUDE NAME=\"Header.html\">|<TMPL_INCLUDE NAME=\"" + absolute + "\">|",
                        [](html_template& t) { t("t") = "T"; });
  // The variable inside Header.html is filled from the main template's data, since its text has
  // become part of the page by then.
  EXPECT_EQ(o.str(), "[head T (inner leaf)]|abs|");
}

TEST_F(TmplInclude, AMissingFileNamesTheMainTemplate) {
  const Outcome o = run("a <TMPL_INCLUDE NAME=\"nowhere.tmpl\">");
  EXPECT_EQ(o.str(), "runtime: Could not open file for reading /  / 0");
  EXPECT_EQ(o.file, path("main.tmpl"));
  EXPECT_EQ(run("<TMPL_INCLUDE NAME=\"sub/\">").what, "Could not open file for reading");  // no such folder
  ASSERT_EQ(std::system(("mkdir -p '" + path("dir") + "'").c_str()), 0);
  EXPECT_EQ(run("<TMPL_INCLUDE NAME=\"dir\">").what, "Could not open file for reading");  // a folder

  // Constructing with a bad path succeeds; the error comes when the template is processed, and its
  // message differs from that of a failed include.
  tmpl::html_template missing(path("none.tmpl"));
  EXPECT_EQ(tmpltest::process(missing).str(), "runtime: Could not open template file /  / 0");
  tmpl::html_template folder(mDir);
  EXPECT_EQ(tmpltest::process(folder).what, "Could not open template file");
  // Files that never end, or never come.
  tmpl::html_template device("/dev/zero");
  EXPECT_EQ(tmpltest::process(device).what, "Could not open template file");
  // A pipe with no writer: opening it would wait for ever.
  const std::string pipe = path("pipe");
  // If the reader opened this pipe in the ordinary blocking way, the test would hang instead of
  // failing.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& endless : {std::string("/dev/zero"), std::string("/dev/urandom"), pipe})
    EXPECT_EQ(run("<TMPL_INCLUDE NAME=\"" + endless + "\">").what, "Could not open file for reading") << endless;
}

TEST_F(TmplInclude, CyclesReachTheBoundQuickly) {
  write("self.tmpl", "s<TMPL_INCLUDE NAME=\"self.tmpl\">");
  write("a.tmpl", "a<TMPL_INCLUDE NAME=\"b.tmpl\">");
  write("b.tmpl", "b<TMPL_INCLUDE NAME=\"a.tmpl\">");
  // A part of a page, doubling itself: the text bound ends it.
  write("double.tmpl", "<div>" + std::string(500, '.') + "</div>\n<TMPL_INCLUDE NAME=\"double.tmpl\">\n" +
                           "<div>" + std::string(500, '.') + "</div>\n<TMPL_INCLUDE NAME=\"double.tmpl\">\n");
  // The first two add a byte or so a round and end at the nesting bound. double.tmpl carries about
  // 1 KiB of its own text and doubles its copies each round, so it passes 1 MiB after roughly ten
  // rounds. Both bounds give the same message.
  for (const char* start : {"self.tmpl", "a.tmpl", "double.tmpl"}) {
    const double t0 = jxtest::threadSeconds();
    tmpl::html_template t(path(start));
    const Outcome o = tmpltest::process(t);
    const double seconds = jxtest::threadSeconds() - t0;
    EXPECT_EQ(o.str(), "runtime: Include nesting too deep /  / 0") << start;
    EXPECT_EQ(o.file, path(start)) << start;
    EXPECT_LT(seconds, kSecond) << start;
  }
}

/* The text may grow to 1 MiB through includes, no further: every pass reads
   the whole text again, and a few bytes that include themselves twice would
   otherwise cost seconds at each of the last passes. */
TEST_F(TmplInclude, ExpandedTextEndsAtOneMebibyte) {
  // With its line break the file is exactly 64 KiB, so fifteen make 960 KiB, below the bound, and
  // seventeen make 1088 KiB, above it.
  write("block.tmpl", std::string(64 * 1024 - 1, '.') + "\n");
  std::string fifteen, seventeen;
  for (int i = 0; i < 15; ++i) fifteen += "<TMPL_INCLUDE NAME=\"block.tmpl\">";
  seventeen = fifteen + "<TMPL_INCLUDE NAME=\"block.tmpl\"><TMPL_INCLUDE NAME=\"block.tmpl\">";
  EXPECT_EQ(run(fifteen).text.size(), 15u * 64 * 1024);
  EXPECT_EQ(run(seventeen).str(), "runtime: Include nesting too deep /  / 0");
  // A larger file fails the bound unread (sparse: it costs no disc).
  std::filesystem::resize_file(write("huge.tmpl", ""), 64u << 20);
  const std::uint64_t before = bytesRead();
  EXPECT_EQ(run("<TMPL_INCLUDE NAME=\"huge.tmpl\">").str(), "runtime: Include nesting too deep /  / 0");
  // Reading the file would add 64 MiB to the count. The 4 MiB allowed leave room for the small
  // reads of the run and of bytesRead itself.
  EXPECT_LT(bytesRead() - before, 4u << 20);
}

TEST_F(TmplInclude, ThirtyTwoLevelsExpand) {
  // Each file holds its number and includes the next, up to level31, which includes nothing. With
  // the include in the main text, that makes 32 nested includes.
  for (int i = 0; i < 32; ++i)
    write("level" + std::to_string(i) + ".tmpl",
          std::to_string(i) + (i < 31 ? "<TMPL_INCLUDE NAME=\"level" + std::to_string(i + 1) + ".tmpl\">" : ""));
  const Outcome o = run("<TMPL_INCLUDE NAME=\"level0.tmpl\">");
  EXPECT_EQ(o.str(), "012345678910111213141516171819202122232425262728293031");
  // Rewriting the last file adds a 33rd level. The text stays tiny, so it is the depth that is
  // refused here, not the size.
  write("level31.tmpl", "31<TMPL_INCLUDE NAME=\"level32.tmpl\">");
  write("level32.tmpl", "32");
  EXPECT_EQ(run("<TMPL_INCLUDE NAME=\"level0.tmpl\">").what, "Include nesting too deep");
}

}  // namespace
