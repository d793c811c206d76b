/*
 * Turns a command list into one HTML page by filling a template with nested loops: columns hold
 * category rows, and a row holds its functions. renderReference walks the list once and closes a
 * row whenever the category changes, so commands of one category must stand together. withCommands
 * adds extras without breaking that, and referenceGuard turns an exception into a false result.
 */
#include "jexa/reference.h"

#include <algorithm>
#include <iostream>
#include <iterator>

#include "jx/tmpl/html_template.h"

const std::vector<HTMLReplace> codes = {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}};
const std::vector<HTMLReplace> idcodes = {{".", "dot"}};

namespace {

// Entries run in turn over the whole text, so a later one also sees what an earlier one inserted:
// "<&" becomes "<&amp;", then "&lt;&amp;".
std::string encoded(const std::string& text, const std::vector<HTMLReplace>& table) {
  std::string out = text;
  // Each search goes on behind the inserted text, so "&amp;" stays whole.
  for (const HTMLReplace& r : table) tmpl::search_replace(out, r.from, r.to);
  return out;
}

tmpl::loop_s functionsLoop(const std::vector<NamedDoc>& group) {
  tmpl::loop_s loop;
  for (const NamedDoc& command : group) {
    tmpl::row_s row;
    row("FUNCTION_NAME") = command.first;
    row("FUNCTION_ID") = IDEncode(command.first);
    row("FUNCTION_DOC") = HTMLEncode(command.second);
    row("HAS_DOC") = command.second.empty() ? "has_no_doc" : "has_doc";
    loop.push_back(row);
  }
  return loop;
}

}  // namespace

std::string HTMLEncode(const std::string& text) { return encoded(text, codes); }

std::string IDEncode(const std::string& text) { return encoded(text, idcodes); }

bool sortByName(const NamedDoc& a, const NamedDoc& b) {
  // std::string compares its bytes as unsigned characters.
  return a.first < b.first;
}

jx::Universe::CommandList withCommands(jx::Universe::CommandList list, const jx::Universe::CommandList& extra) {
  for (const jx::Universe::Command& command : extra) {
    auto at = list.end();
    // No early exit, so the last match wins. Extras already inserted count too, which keeps two of
    // a new category together.
    for (auto i = list.begin(); i != list.end(); ++i)
      if (i->get<0>() == command.get<0>()) at = std::next(i);
    list.insert(at, command);
  }
  return list;
}

std::string renderReference(const jx::Universe::CommandList& commands, const std::string& date,
                            const std::string& templatePath) {
  tmpl::html_template page(templatePath);
  page("DATE") = date;

  // A category starts the next column once the column being filled holds
  // more than a third of the commands; categories stay whole and in order.
  const std::size_t limit = (commands.size() + 2) / 3;
  tmpl::loop_s columns[3];
  std::string category;
  tmpl::row_s row;
  std::vector<NamedDoc> group;
  std::size_t column = 0;
  std::size_t count = 0;
  // Works on the current row, group and column by reference, so it must run before any of them
  // moves on. Commands of equal name keep their list order.
  auto closeGroup = [&] {
    std::stable_sort(group.begin(), group.end(), sortByName);
    row("FUNCTIONS") = functionsLoop(group);
    columns[column].push_back(row);
  };
  for (const jx::Universe::Command& command : commands) {
    if (command.get<0>() != category) {
      // Commands under an empty category are dropped unless they come last.
      if (!category.empty()) closeGroup();
      group.clear();
      category = command.get<0>();
      row = tmpl::row_s();
      row("CATEGORY") = category;
      // With 10 commands the limit is 4: categories of 3, 2, 4 and 1 fill the first column with 3
      // and 2 (5 > 4), the second with 4 and 1.
      if (count > limit && column < 2) {
        ++column;
        count = 0;
      }
    }
    group.emplace_back(command.get<1>(), command.get<2>());
    ++count;
  }
  // No change of category follows the last group, so it is closed here.
  closeGroup();

  page("CATEGORIES1") = columns[0];
  page("CATEGORIES2") = columns[1];
  page("CATEGORIES3") = columns[2];
  return page.Process();
}

bool referenceGuard(const std::function<void()>& f) {
  const char* lead = "Reference not built: ";
  // Handlers are tried in order: those that can name the template file come before the general
  // ones.
  try {
    f();
    return true;
  } catch (const tmpl::syntax_ex& e) {
    std::cerr << lead << e.what() << " (" << e.template_file << ", line " << e.line << "): " << e.detail << "\n";
  } catch (const tmpl::runtime_ex& e) {
    std::cerr << lead << e.what() << " (" << e.template_file << ")\n";
  } catch (const std::exception& e) {
    std::cerr << lead << e.what() << "\n";
  } catch (const char* text) {
    std::cerr << lead << text << "\n";
  } catch (...) {
    std::cerr << lead << "Unknown C++ exception\n";
  }
  return false;
}
