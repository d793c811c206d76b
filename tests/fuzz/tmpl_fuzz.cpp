/* Fuzz target: the template engine. The input is the template file, filled
   with a few variables and a loop of rows (one cell a nested loop) and
   processed. Beside it lies one more template, part.tmpl, for includes to
   find. A failure must be one of the engine's own exceptions; any other
   escapes, and the fuzzer reports it. */

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzfile.h"
#include "jx/tmpl/html_template.h"

namespace {

tmpl::loop_s rows() {
  tmpl::loop_s items;
  for (const char* item : {"one", "two & <three>"}) {
    tmpl::row_s r;
    r("item") = item;
    items.push_back(r);
  }
  tmpl::loop_s loop;
  const char* labels[] = {"alpha", "b\"e t'a", ""};
  for (int i = 0; i < 3; ++i) {
    tmpl::row_s r;
    r("label") = labels[i];
    r("n") = i;
    if (i != 1) r("flag") = "yes";
    if (i == 0) r("items") = items;
    loop.push_back(r);
  }
  return loop;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string part = [] {
    const std::string text = "<h1><TMPL_VAR title ESCAPE=HTML></h1><TMPL_IF rows>rows</TMPL_IF>\n";
    return jxfuzz::writeFile("part.tmpl", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }();
  static const tmpl::loop_s loop = rows();
  tmpl::html_template t(jxfuzz::writeInput("tmpl", data, size));
  t("title") = "A & B <c> \"d\" 'e'";
  t("count") = 3;
  t("empty") = "";
  t("url") = "a b/c?d=e&f";
  t("rows") = loop;
  try {
    const std::string& out = t.Process();
    volatile char sink = out.empty() ? 0 : out[out.size() - 1];
    (void)sink;
  } catch (const tmpl::syntax_ex&) {
  } catch (const tmpl::runtime_ex&) {
  }
  return 0;
}
