// Engine tests write their templates into a folder of their own and run
// them; an outcome is the text or what the engine raised.
#ifndef TESTS_JX_TMPL_SUPPORT_H
#define TESTS_JX_TMPL_SUPPORT_H

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "jx/tmpl/html_template.h"

namespace tmpltest {

struct Outcome {
  std::string text;  // the output, when nothing was raised
  std::string kind;  // "", "syntax", "runtime", "string" or "other"
  std::string what;
  std::string detail;
  unsigned line = 0;
  std::string file;

  // "text" or "kind: what / detail / line", for readable comparisons.
  std::string str() const {
    if (kind.empty()) return text;
    return kind + ": " + what + " / " + detail + " / " + std::to_string(line);
  }
};

typedef std::function<void(tmpl::html_template&)> Fill;

/* A loop of rows, each given as name/text pairs. */
inline tmpl::loop_s rows(const std::vector<std::vector<std::pair<const char*, std::string>>>& cells) {
  tmpl::loop_s loop;
  for (const auto& r : cells) {
    tmpl::row_s row;
    for (const auto& c : r) row(c.first) = c.second;
    loop.push_back(row);
  }
  return loop;
}

/* Runs Process on the engine and catches what it raises. */
inline Outcome process(tmpl::html_template& t) {
  Outcome o;
  try {
    o.text = t.Process();
  } catch (const tmpl::syntax_ex& e) {
    o.kind = "syntax";
    o.what = e.what();
    o.detail = e.detail;
    o.line = e.line;
    o.file = e.template_file;
  } catch (const tmpl::runtime_ex& e) {
    o.kind = "runtime";
    o.what = e.what();
    o.file = e.template_file;
  } catch (const char* s) {
    o.kind = "string";
    o.what = s;
  } catch (const std::exception& e) {
    o.kind = "other";
    o.what = e.what();
  }
  return o;
}

class TmplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/jx_tmpl_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = pattern;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + mDir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string path(const std::string& name) const { return mDir + "/" + name; }

  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string p = path(name);
    std::ofstream out(p.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
    return p;
  }

  /* The template text written as main.tmpl, filled and processed. */
  Outcome run(const std::string& text, const Fill& fill = Fill()) const {
    tmpl::html_template t(write("main.tmpl", text));
    if (fill) fill(t);
    return process(t);
  }

  /* Everything at once: an include, IF around LOOP around IF/ELSE,
     variables before, between and after the blocks, values shorter and
     longer than their tags, on CR LF and LF lines. */
  static std::string fixtureText() {
    return "<TMPL_INCLUDE NAME=\"head.tmpl\">"
           "<p><TMPL_VAR long></p>\r\n"
           "<TMPL_IF show>\n"
           "<ul>\n"
           "<TMPL_LOOP items><li class=\"<TMPL_IF __ODD__>odd<TMPL_ELSE>even</TMPL_IF>\"><TMPL_VAR n>"
           "<TMPL_IF note> (<TMPL_VAR note ESCAPE=URL>)<TMPL_ELSE>-</TMPL_IF></li></TMPL_LOOP>"
           "</ul>\n"
           "<TMPL_VAR s>\n"
           "<TMPL_ELSE>\n"
           "hidden <TMPL_VAR s>\n"
           "</TMPL_IF>\n"
           "end <TMPL_VAR s><TMPL_VAR missing>.\n";
  }
  /* The fixture's main template, with the file it includes beside it. */
  std::string writeFixture(const std::string& text) const {
    write("head.tmpl", "<h1><TMPL_VAR title ESCAPE=HTML></h1>\n");
    return write("main.tmpl", text);
  }
  static void fillFixture(tmpl::html_template& t) {
    t("title") = "A & B";
    t("long") = "a value that is a good deal longer than the tag that stood here";
    t("show") = 1;
    t("s") = "s";
    t("items") = rows({{{"n", "1"}, {"note", "a b"}}, {{"n", "22"}}, {{"n", "333"}, {"note", "\xC3\xA9"}}});
  }

  std::string mDir;
};

}  // namespace tmpltest

#endif
