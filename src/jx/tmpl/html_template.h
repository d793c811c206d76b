#ifndef JX_TMPL_HTML_TEMPLATE_H
#define JX_TMPL_HTML_TEMPLATE_H

// A small template engine: a text (an HTML page as a rule) with tags whose
// words begin "TMPL_" is filled with named values. Variables, conditions
// (IF, UNLESS, ELSE), loops over rows with nested loops in their cells, and
// included files. Nothing but the standard library.
//
//   html_template t("page.tmpl");
//   t("title") = "Hello";
//   tmpl::loop_s rows; tmpl::row_s r; r("item") = 1; rows.push_back(r);
//   t("items") = rows;
//   std::string& page = t.Process();
//
// Units: html_template_values.cpp (value types, tables, string functions),
// html_template_parse.cpp (lines, tags, blocks, includes),
// html_template_process.cpp (conditions, loops, variables, escapes, dumps).
//
// Every offset into a text is a std::string::size_type; npos means none.

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tmpl {

enum en_escape_mode : std::int32_t { escape_none = 0, escape_js = 1, escape_html = 2, escape_url = 3 };

/* The kind of a tag. Kinds compare by group alone, so IF, ELSE and UNLESS
   are one kind to whoever asks for "the IF group". */
struct tag_type_s {
  std::string group;  // "VAR", "LOOP", "IF", "INCLUDE"; empty for an unknown word
  std::string word;   // the tag word without the prefix
  bool is_block = false;

  tag_type_s() = default;
  tag_type_s(const std::string& word, const std::string& group, bool is_block);

  bool operator==(const tag_type_s& other) const { return group == other.group; }
  bool operator!=(const tag_type_s& other) const { return group != other.group; }
};

/* One tag as found in the text: from its "<" (begin) to its ">" (end). */
struct tag_s {
  tag_type_s type;
  std::string name;
  std::string::size_type begin = std::string::npos;
  std::string::size_type end = std::string::npos;
  bool is_closing = false;
  bool is_split = false;  // an ELSE without name
  en_escape_mode escape_mode = escape_none;

  tag_s() = default;
  explicit tag_s(const tag_type_s& kind) : type(kind) {}

  // Back to defaults, keeping the kind.
  void Reset();
  // Moves both offsets by d, unless there are none.
  void Shift(std::ptrdiff_t d);
  // No name and no flag: what a search without result gives.
  bool Empty() const { return name.empty() && !is_closing && !is_split; }
  std::string::size_type Length() const { return end - begin + 1; }

  bool operator<(const tag_s& other) const { return begin < other.begin; }
  bool operator>(const tag_s& other) const { return begin > other.begin; }
  bool operator==(const tag_s& other) const { return begin == other.begin; }
};

/* A VAR or INCLUDE tag, or an opening tag with its ELSE and closing tag. */
struct block_s {
  tag_type_s type;
  tag_s open_tag;
  tag_s split_tag;  // begin npos: none
  tag_s close_tag;  // begin npos for VAR and INCLUDE
  bool is_deleted = false;

  block_s() = default;
  explicit block_s(const tag_s& open) : type(open.type), open_tag(open) {}
  void Set_Open_Tag(const tag_s& open);

  // b lies inside this block (a block without closing tag holds nothing).
  bool Contains(const block_s& b) const;
  // Moves every tag with low <= begin and end <= high by d; nothing once deleted.
  void Shift(std::ptrdiff_t d, std::string::size_type low, std::string::size_type high);

  // The tag is one of this block's three.
  bool operator==(const tag_s& tag) const;
  bool operator!=(const tag_s& tag) const { return !(*this == tag); }
  bool operator==(const block_s& other) const { return open_tag.begin == other.open_tag.begin; }
  bool operator!=(const block_s& other) const { return !(*this == other); }
  // other lies wholly before this block.
  bool operator>(const block_s& other) const { return other.close_tag.begin < open_tag.begin; }
};

struct un_predicate_count_tag_type {
  tag_type_s kind;
  explicit un_predicate_count_tag_type(const tag_type_s& k) : kind(k) {}
  bool operator()(const tag_s& tag) const { return tag.type == kind; }
};

struct un_predicate_count_tag {
  tag_s tag;
  explicit un_predicate_count_tag(const tag_s& t) : tag(t) {}
  bool operator()(const block_s& block) const { return block == tag; }
};

struct row_s;
struct loop_s;

/* One cell of a row: a text, or (when the text is empty) a nested loop. */
struct row_cell_s {
  std::string cell_value;
  std::unique_ptr<std::list<row_s>> sub_loop;  // owned; null: no nested loop

  row_cell_s();
  row_cell_s(const row_cell_s& other);
  row_cell_s& operator=(const row_cell_s& other);
  ~row_cell_s();

  // A nested loop: the cell gets its own copy of the rows; the text stays.
  row_cell_s& operator=(const loop_s& loop);
  // Any other value: its text as an output string stream writes it.
  template <class T>
  row_cell_s& operator=(const T& value) {
    std::ostringstream out;
    out << value;
    cell_value = out.str();
    return *this;
  }
};

/* One row of a loop: cells by upper-case name. */
struct row_s {
  std::map<std::string, row_cell_s> cells;

  // The cell of that name (upper-cased), made empty when missing.
  row_cell_s& operator()(std::string name);
};

/* No rows, or the one row of a scalar (a cell under the empty name). */
bool rows_empty(const std::list<row_s>& rows);

/* A loop value: rows in the order they are appended. */
struct loop_s {
  std::list<row_s> rows;

  void push_back(const row_s& row) { rows.push_back(row); }
  bool Empty() const { return rows_empty(rows); }
};

/* A named value: a scalar is one row whose only cell has the empty name. */
class cls_variable {
 public:
  std::list<row_s> value_rows;
  std::string var_name;

  cls_variable() = default;
  explicit cls_variable(const std::string& name) : var_name(name) {}
  virtual ~cls_variable() = default;
  cls_variable(const cls_variable&) = default;
  cls_variable& operator=(const cls_variable&) = default;

  // The rows become a copy of the loop's.
  cls_variable& operator=(const loop_s& loop);
  // A scalar row is appended (the engine hands out emptied variables).
  cls_variable& operator=(const std::string& value);
  cls_variable& operator=(const char* value) { return *this = std::string(value); }
  cls_variable& operator=(int value);
  cls_variable& operator=(unsigned int value);

  // The text under the empty name in the first row, or the empty string.
  std::string Get_Val_String() const;
  const std::list<row_s>& Get_Val_Table() const { return value_rows; }

 private:
  void _appendScalar(const std::string& text);
};

typedef std::map<std::string, cls_variable> variable_map;

/* The variables visible at one place: a map, and the scope around it whose
   names it hides. A loop row's cells and loop variables sit in front of
   everything visible where the loop stands. */
class var_scope {
 public:
  // Implicit on purpose: a map is the outermost scope.
  var_scope(const variable_map& vars, const var_scope* outer = nullptr) : mVars(vars), mOuter(outer) {}
  const cls_variable* find(const std::string& name) const;

 private:
  const variable_map& mVars;
  const var_scope* mOuter;
};

/* A template that breaks the syntax. */
class syntax_ex : public std::runtime_error {
 public:
  explicit syntax_ex(const std::string& message) : std::runtime_error(message) {}
  ~syntax_ex() override = default;

  std::string template_file;
  unsigned line = 0;
  std::string detail;
};

/* A file that cannot be read, or includes that do not end. */
class runtime_ex : public std::runtime_error {
 public:
  explicit runtime_ex(const std::string& message) : std::runtime_error(message) {}
  ~runtime_ex() override = default;

  std::string template_file;
};

class html_template {
 public:
  typedef std::string::size_type offset;

  // Include expansion stops with runtime_ex "Include nesting too deep" after
  // this many passes, or when the text would grow beyond the size.
  static constexpr int kMaxIncludePasses = 32;
  // Every pass rebuilds the line and tag maps of the whole text, so a few
  // bytes that include themselves twice cost the sum of the passes up to this
  // size: at 1 MiB some milliseconds (a page template is some kilobytes).
  static constexpr offset kMaxExpandedSize = 1024u * 1024u;
  // Deeper nesting of blocks is a syntax_ex "Blocks nested too deeply".
  static constexpr unsigned kMaxBlockDepth = 1000;

  /* An empty name throws the character string "Template file name not
     specified". */
  explicit html_template(const std::string& template_file);
  html_template();
  virtual ~html_template() = default;
  void Set_Template_File(const std::string& name);

  /* The variable of that name (upper-cased), emptied, for assignment. */
  cls_variable& operator()(std::string name);

  /* Reads the file, expands includes, resolves conditions, loops and
     variables. The text lives until the next Process or destruction. */
  std::string& Process();

  // Parsing (html_template_parse.cpp).
  void build_line_map();
  unsigned get_line_from_pos(offset pos) const;
  std::string truncate(const std::string& text) const;
  tag_s parse_tag(const std::string& text) const;
  tag_s find_tag();
  void build_tag_map();
  void build_block_map();
  void expand_includes();

  // Processing (html_template_process.cpp).
  void process_conditionals(std::vector<block_s>& blocks, std::string& text, const var_scope& variables);
  void process_loops(std::vector<block_s>& blocks, std::string& text, const var_scope& variables);
  void process_simple_vars(std::vector<block_s>& blocks, std::string& text, const var_scope& variables);
  void process_loop(const block_s& loop, std::string& text, std::vector<block_s>& blocks,
                    const var_scope& variables);
  bool evaluate(const cls_variable& variable) const;
  void escape_var(std::string& value, en_escape_mode mode) const;
  void delete_blocks(const tag_s& from, const tag_s& to, std::vector<block_s>& blocks) const;
  void shift_tags(const std::string& text, std::vector<block_s>& blocks, std::ptrdiff_t d, offset low,
                  offset high) const;
  std::ptrdiff_t get_offset(offset n, const std::string& text) const;
  std::size_t Get_Tag_Type_Count(const tag_type_s& kind) const;
  void print_block_map(const std::vector<block_s>& blocks) const;
  void print_tag_map() const;

  // Stamp the engine's file name into the error and throw a copy.
  [[noreturn]] void throw_exception(syntax_ex& e) const;
  [[noreturn]] void throw_exception(runtime_ex& e) const;

  std::string template_file;
  std::string template_text;
  std::string output_text;
  std::map<std::string, tag_type_s> tag_types;
  std::map<std::string, std::uint16_t> tag_names;
  std::map<std::string, std::uint16_t> attribute_names;
  std::string tag_prefix;
  variable_map variables;
  std::map<unsigned, std::pair<offset, offset>> line_map;
  std::set<tag_s> tag_map;
  std::vector<block_s> block_map;

 private:
  void init();
  // The whole file, or its first limit bytes and one more; false when it is
  // no regular file (a folder, a device, a pipe) or cannot be opened or read.
  static bool _read_file(const std::string& path, bool binary, std::string& text, offset limit = std::string::npos);
  // The next tag after those in tag_map; false when there is none.
  bool _next_tag(tag_s& tag);
  // Pairs the tags of tag_map into blocks and raises what is wrong; keep
  // puts the blocks into block_map.
  void _match_blocks(bool keep);
  // The text with each include tag replaced by its file's text.
  std::string _joined(const std::vector<std::pair<const tag_s*, const std::string*>>& parts, offset size) const;
  [[noreturn]] void _syntax_error(const std::string& message, const std::string& detail, unsigned line) const;
  const tag_type_s& _kind(const char* key) const { return tag_types.at(key); }
};

// String functions shared by the parser and the processor. Case and
// character classes are ASCII's, whatever locale the program runs in.
void uc(std::string& text);
int char_toupper(char c);
bool bin_predicate_search_nocase(char a, char b);
std::string::size_type find_no_case(const std::string& text, const std::string& pattern,
                                    std::string::size_type start);
std::string trim_string(const std::string& text, const std::string& set);
std::string file_directory(const std::string& name);
void search_replace(std::string& text, const std::string& pattern, const std::string& replacement);
std::string rfc1738_encode(const std::string& text);

}  // namespace tmpl

#endif
