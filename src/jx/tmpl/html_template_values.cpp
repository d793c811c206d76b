// Value types of the engine, its fixed tables, variables and the string
// functions shared by parser and processor.

#include <algorithm>

#include "jx/tmpl/html_template.h"

namespace tmpl {

// Tags and blocks ------------------------------------------------------------

tag_type_s::tag_type_s(const std::string& w, const std::string& g, bool block) : group(g), word(w), is_block(block) {}

void tag_s::Reset() {
  name.clear();
  begin = end = std::string::npos;
  is_closing = is_split = false;
  escape_mode = escape_none;
}

// Moves the tag by d after the text before it grew or shrank. A begin of npos marks a tag with no
// place in the text, and such a tag stays unplaced.
void tag_s::Shift(std::ptrdiff_t d) {
  if (begin == std::string::npos) return;
  // Unsigned wrap-around is the intended arithmetic for negative d.
  begin += static_cast<std::string::size_type>(d);
  end += static_cast<std::string::size_type>(d);
}

void block_s::Set_Open_Tag(const tag_s& open) {
  open_tag = open;
  type = open.type;
}

// Both comparisons are strict, so a block does not contain itself. With an outer block opening at
// 10 and closing at 90, an inner one at 20 and 50 is contained. Tags of non-block types contain
// nothing.
bool block_s::Contains(const block_s& b) const {
  return type.is_block && open_tag.begin < b.open_tag.begin && b.close_tag.begin < close_tag.begin;
}

// Moves just the tags lying wholly within low..high, each on its own, so a block around an edit
// can keep its opening tag while its closing tag moves. Shift(-5, 100, 200) takes a tag at
// 120..130 to 115..125 and leaves one at 40 alone.
void block_s::Shift(std::ptrdiff_t d, std::string::size_type low, std::string::size_type high) {
  if (is_deleted) return;
  for (tag_s* t : {&open_tag, &split_tag, &close_tag})
    if (t->begin != std::string::npos && t->begin >= low && t->end <= high) t->Shift(d);
}

// Compares start offsets alone, so the tag and the block must both refer to the same state of the
// text.
bool block_s::operator==(const tag_s& tag) const {
  return tag.begin == open_tag.begin || tag.begin == split_tag.begin || tag.begin == close_tag.begin;
}

// Loop values ------------------------------------------------------------------

row_cell_s::row_cell_s() = default;
// Destroying sub_loop deletes a list of row_s, which needs the complete row_s type.
row_cell_s::~row_cell_s() = default;

// Deep copy: the nested rows are duplicated, so later changes to one cell's loop don't show in the
// other.
row_cell_s::row_cell_s(const row_cell_s& other)
    : cell_value(other.cell_value), sub_loop(other.sub_loop ? new std::list<row_s>(*other.sub_loop) : nullptr) {}

row_cell_s& row_cell_s::operator=(const row_cell_s& other) {
  if (this != &other) {
    cell_value = other.cell_value;
    // The new list is built before reset frees the old one, so other may itself lie inside this
    // cell's sub_loop.
    sub_loop.reset(other.sub_loop ? new std::list<row_s>(*other.sub_loop) : nullptr);
  }
  return *this;
}

// Replaces the nested rows and leaves cell_value as it was.
row_cell_s& row_cell_s::operator=(const loop_s& loop) {
  // Copy first: the loop may hold this very cell.
  std::unique_ptr<std::list<row_s>> rows(new std::list<row_s>(loop.rows));
  sub_loop = std::move(rows);
  return *this;
}

// Creates the cell when the name is new. Names are stored in upper case, so r("item") and
// r("ITEM") reach the same cell.
row_cell_s& row_s::operator()(std::string name) {
  uc(name);
  return cells[name];
}

// A single row with a cell under the empty name is how a scalar is stored, so a variable holding
// just "x" counts as having no rows. One row with a named cell does not.
bool rows_empty(const std::list<row_s>& rows) {
  return rows.empty() || (rows.size() == 1 && rows.front().cells.count(std::string()) != 0);
}

// Variables --------------------------------------------------------------------

cls_variable& cls_variable::operator=(const loop_s& loop) {
  value_rows = loop.rows;
  return *this;
}

// Stores a scalar as a row whose one cell has the empty name. It appends to the rows already
// there, whereas assigning a loop replaces them.
void cls_variable::_appendScalar(const std::string& text) {
  row_s row;
  row.cells[std::string()].cell_value = text;
  value_rows.push_back(row);
}

cls_variable& cls_variable::operator=(const std::string& value) {
  _appendScalar(value);
  return *this;
}

cls_variable& cls_variable::operator=(int value) {
  _appendScalar(std::to_string(value));
  return *this;
}

cls_variable& cls_variable::operator=(unsigned int value) {
  _appendScalar(std::to_string(value));
  return *this;
}

// Reads the first row only. A loop whose first row has no empty-named cell gives an empty string.
std::string cls_variable::Get_Val_String() const {
  if (value_rows.empty()) return std::string();
  const auto& cells = value_rows.front().cells;
  auto it = cells.find(std::string());
  return it == cells.end() ? std::string() : it->second.cell_value;
}

// Searches from this scope outwards, so an inner variable hides an outer one of the same name. The
// name is compared as given, without upper-casing. The result points into the scope's own map and
// is null when no scope has the name.
const cls_variable* var_scope::find(const std::string& name) const {
  for (const var_scope* s = this; s; s = s->mOuter) {
    auto it = s->mVars.find(name);
    if (it != s->mVars.end()) return &it->second;
  }
  return nullptr;
}

// The engine's tables and variables ---------------------------------------------

html_template::html_template(const std::string& file) : tag_prefix("TMPL_") {
  init();
  Set_Template_File(file);
}

html_template::html_template() : tag_prefix("TMPL_") { init(); }

void html_template::Set_Template_File(const std::string& name) {
  // This throws a string literal, so a handler for syntax_ex or runtime_ex does not catch it.
  if (name.empty()) throw "Template file name not specified";
  template_file = name;
}

// Needs tag_prefix set beforehand, as both constructors do. ELSE and UNLESS share the group IF,
// which ties them to the same construct, but ELSE opens no block of its own.
void html_template::init() {
  tag_types["SIMPLE"] = tag_type_s("VAR", "VAR", false);
  tag_types["LOOP"] = tag_type_s("LOOP", "LOOP", true);
  tag_types["IF"] = tag_type_s("IF", "IF", true);
  tag_types["ELSE"] = tag_type_s("ELSE", "IF", false);
  tag_types["UNLESS"] = tag_type_s("UNLESS", "IF", true);
  tag_types["INCLUDE"] = tag_type_s("INCLUDE", "INCLUDE", false);
  // Built from the word, not the table key: the SIMPLE entry yields TMPL_VAR. This must follow the
  // filling of tag_types.
  for (const auto& kind : tag_types) tag_names[tag_prefix + kind.second.word] = 1;
  for (const char* word : {"ESCAPE", "ESC", "HTML", "JS", "JAVASCRIPT", "URL", "XML"}) attribute_names[word] = 1;
}

// Each call discards the variable's former value and hands out a fresh one, so t("count") = 3
// starts with no rows and ends with one. It is for setting, not for reading.
cls_variable& html_template::operator()(std::string name) {
  uc(name);
  cls_variable& v = variables[name];
  v = cls_variable(name);
  return v;
}

// Adds the template's file name to the caller's object, then throws a copy of it; control does not
// return.
void html_template::throw_exception(syntax_ex& e) const {
  e.template_file = template_file;
  throw syntax_ex(e);
}

void html_template::throw_exception(runtime_ex& e) const {
  e.template_file = template_file;
  throw runtime_ex(e);
}

void html_template::_syntax_error(const std::string& message, const std::string& detail, unsigned line) const {
  syntax_ex e(message);
  e.detail = detail;
  e.line = line;
  throw_exception(e);
}

// String functions ---------------------------------------------------------------

int char_toupper(char c) {
  // Bytes from 0x80 up would be negative where char is signed; the cast keeps results in 0..255.
  // Only ASCII letters change, whatever the locale, so UTF-8 sequences pass through intact.
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 'a' && b <= 'z' ? b - ('a' - 'A') : b;
}

void uc(std::string& text) {
  for (char& c : text) c = static_cast<char>(char_toupper(c));
}

bool bin_predicate_search_nocase(char a, char b) { return char_toupper(a) == char_toupper(b); }

std::string::size_type find_no_case(const std::string& text, const std::string& pattern,
                                    std::string::size_type start) {
  if (start > text.size()) return std::string::npos;
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), pattern.begin(),
                        pattern.end(), bin_predicate_search_nocase);
  // An empty pattern matches at start itself, even at the end of the text: in "ab" with start 2
  // the result is 2, not npos.
  return it == text.end() && !pattern.empty() ? std::string::npos
                                              : static_cast<std::string::size_type>(it - text.begin());
}

std::string trim_string(const std::string& text, const std::string& set) {
  const auto first = text.find_first_not_of(set);
  if (first == std::string::npos) return std::string();
  // For "  ab " with a blank as the set, first is 2 and the last kept index is 3, giving length 2.
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

std::string file_directory(const std::string& name) {
  const std::string trimmed = trim_string(name, " \t\n\r");
  if (trimmed.empty()) return std::string();
  const auto sep = trimmed.find_last_of("\\/");
  if (sep == std::string::npos) return std::string();
  if (sep == 0) return "/";
  // The separator is kept so that a file name can be appended directly: "a/b.html" gives "a/". A
  // bare name gives an empty string.
  return trimmed.substr(0, sep + 1);
}

void search_replace(std::string& text, const std::string& pattern, const std::string& replacement) {
  if (text.empty() || pattern.empty()) return;
  // One pass into a new text: the search goes on behind each replacement.
  std::string out;
  std::string::size_type from = 0;
  for (auto at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from)) {
    out.append(text, from, at - from);
    out += replacement;
    from = at + pattern.size();
  }
  // The pattern is not empty, so any match moves from past 0; a zero here means no match, and the
  // text stays untouched. Replacing "aa" by "b" in "aaa" gives "ba".
  if (from == 0) return;
  out.append(text, from, std::string::npos);
  text.swap(out);
}

std::string rfc1738_encode(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
      out += c;
    } else if (b == ' ') {
      out += '+';
    } else {
      // Everything but ASCII letters, digits and the space is escaped byte by byte: '/' is 0x2F,
      // so its halves 2 and 15 give "%2F". The unsigned b keeps both indexes within the 16 digits.
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

}  // namespace tmpl
