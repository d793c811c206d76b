// Filling the template: conditions outside loops, then loops (each row in a
// scope of its own, nested loops recursively), then variable tags. Every
// pass edits the text in place and moves the recorded offsets of the blocks
// still to come instead of parsing again.

#include <algorithm>
#include <iostream>

#include "jx/tmpl/html_template.h"

namespace tmpl {

namespace {

typedef std::string::size_type offset;
const offset none = std::string::npos;

// Offsets are unsigned, so a move to the left has to be computed in signed numbers: 10 - 20 - 1 is
// -11 here and would be a huge positive value otherwise.
std::ptrdiff_t signedOf(offset o) { return static_cast<std::ptrdiff_t>(o); }

// For an empty text this wraps to npos, which as an upper bound leaves nothing out.
offset lastOffset(const std::string& text) { return text.size() - 1; }

// Handled, or in removed text: no later step finds or moves it.
void markDeleted(block_s& b) {
  b.is_deleted = true;
  b.open_tag.Reset();
  b.split_tag.Reset();
  b.close_tag.Reset();
}

// Assigning a text appends a row, so v has to be fresh: it then holds exactly the one row that
// Get_Val_String reads.
cls_variable scalar(const std::string& name, const std::string& text) {
  cls_variable v(name);
  v = text;
  return v;
}

}  // namespace

// Expansion leaves template_text and block_map in step, and output_text starts as a copy, so the
// recorded offsets hold in it too. The three passes then change output_text and block_map
// together, while template_text, tag_map and the line map stay as parsed.
std::string& html_template::Process() {
  if (!_read_file(template_file, true, template_text)) {
    runtime_ex e("Could not open template file");
    throw_exception(e);
  }
  expand_includes();
  output_text = template_text;

  // A tag that is part of no block is an error: a stray closing tag, or an ELSE outside a
  // condition. Of two ELSE tags in one block _match_blocks keeps the later as split_tag, so the
  // earlier one is reported here.
  std::set<offset> starts;
  for (const block_s& b : block_map)
    for (const tag_s* t : {&b.open_tag, &b.split_tag, &b.close_tag})
      if (t->begin != none) starts.insert(t->begin);
  for (const tag_s& tag : tag_map)
    if (!starts.count(tag.begin))
      _syntax_error("Unmatched tag", "Unmatched '" + tag.type.word + "' tag", get_line_from_pos(tag.begin));

  // The order matters: process_loop takes the blocks of a loop body out of block_map, so the
  // variable pass finds only tags outside loops. Run earlier, it would fill the tags in a body
  // from the outer scope instead of from each row.
  const var_scope scope(variables);
  process_conditionals(block_map, output_text, scope);
  process_loops(block_map, output_text, scope);
  process_simple_vars(block_map, output_text, scope);
  return output_text;
}

// Conditions --------------------------------------------------------------------------

void html_template::process_conditionals(std::vector<block_s>& blocks, std::string& text,
                                         const var_scope& variables) {
  const tag_type_s& condition = _kind("IF");
  const tag_type_s& loop = _kind("LOOP");
  // Blocks are in the order of their opening tags, so an outer condition is decided before those
  // inside it, and what stands in a dropped part is never evaluated.
  for (block_s& b : blocks) {
    if (b.type != condition || b.is_deleted) continue;
    bool inLoop = false;
    for (const block_s& l : blocks)
      if (l.type == loop && l.Contains(b)) inLoop = true;
    if (inLoop) continue;  // decided per row

    const bool unless = b.type.word == "UNLESS";
    const cls_variable* v = variables.find(b.open_tag.name);
    // An unknown variable counts as false: IF drops its part, UNLESS keeps it.
    const bool truth = v ? evaluate(*v) != unless : unless;
    const bool split = b.split_tag.begin != none;

    // The tags around the part that is kept; nothing is kept of a false
    // condition without ELSE.
    const offset beforeEnd = (split && !truth ? b.split_tag : b.open_tag).end;
    // With an ELSE, a true condition keeps the text from the opening tag to the ELSE, a false one
    // the text from the ELSE to the closing tag. Without ELSE the bounds are the opening and
    // closing tags.
    const offset afterBegin = (split && truth ? b.split_tag : b.close_tag).begin;
    std::string kept;
    if (truth || split) kept = text.substr(beforeEnd + 1, afterBegin - beforeEnd - 1);

    if (!split && !truth)
      delete_blocks(b.open_tag, b.close_tag, blocks);
    else if (split && truth)
      delete_blocks(b.split_tag, b.close_tag, blocks);
    else if (split)
      delete_blocks(b.open_tag, b.split_tag, blocks);

    // Copied before the shifts, because b is itself in blocks and the second shift can move its
    // closing tag.
    const offset open = b.open_tag.begin;
    const offset close = b.close_tag.end;
    // Blocks in the kept part move left by what is cut in front of them: with open at 10 and
    // beforeEnd at 20, the text from 21 on lands at 10, a shift of -11.
    for (block_s& o : blocks)
      o.Shift(signedOf(open) - signedOf(beforeEnd) - 1, beforeEnd, afterBegin == none ? lastOffset(text) : afterBegin);
    // Everything behind the kept part moves by the change in length: 40 characters replaced by 15
    // give -25. Kept blocks lie before start and are not moved twice. Both shifts must precede the
    // replacement, since their ranges are offsets into the old text.
    const offset start = !split ? b.close_tag.begin : truth ? b.split_tag.end : b.close_tag.end;
    const std::ptrdiff_t grow = signedOf(kept.size()) - signedOf(close + 1 - open);
    for (block_s& o : blocks) o.Shift(grow, start, lastOffset(text));

    text.replace(open, close + 1 - open, kept);
    markDeleted(b);
  }
}

// False are the empty text and zeros with at most one point, such as "0" or "0.00"; "0.5" loses
// its point and zeros, leaves "5" and is true. A second point makes any text true, so "0.0.0" is.
// A loop value that has rows is true whatever its text.
bool html_template::evaluate(const cls_variable& variable) const {
  std::string s = variable.Get_Val_String();
  const bool scalarLike = rows_empty(variable.Get_Val_Table());
  if (scalarLike && s.empty()) return false;
  s = trim_string(s, " \t\n\r");
  const offset point = s.find('.');
  if (point != none) s.erase(point, 1);
  if (s.find('.') != none) return true;
  s.erase(std::remove(s.begin(), s.end(), '0'), s.end());
  return !s.empty() || !scalarLike;
}

// Loops -----------------------------------------------------------------------------------

void html_template::process_loops(std::vector<block_s>& blocks, std::string& text, const var_scope& variables) {
  const tag_type_s& loop = _kind("LOOP");
  // By index, because process_loop erases elements behind i and may reallocate the vector; element
  // i itself keeps its place.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].type != loop || blocks[i].is_deleted) continue;
    const block_s l = blocks[i];
    process_loop(l, text, blocks, variables);
    markDeleted(blocks[i]);
  }
}

void html_template::process_loop(const block_s& loop, std::string& text, std::vector<block_s>& blocks,
                                 const var_scope& variables) {
  // Copies: loop may be one of blocks, which changes below.
  const tag_s open = loop.open_tag;
  const tag_s close = loop.close_tag;
  // An unknown name gives no rows, so the result is empty and the whole loop disappears from the
  // text.
  static const std::list<row_s> noRows;
  const cls_variable* v = variables.find(open.name);
  const std::list<row_s>& rows = v ? v->Get_Val_Table() : noRows;
  const std::string body = text.substr(open.end + 1, close.begin - open.end - 1);

  // The blocks inside, with offsets into the body. They are taken out of
  // blocks, where they would only be deleted: nested loops then hold one
  // list of blocks per level, not one per level and every level around it.
  std::vector<block_s> inner;
  // Relies on blocks being sorted by opening tag: those inside the loop follow it directly, up to
  // the first that opens behind its closing tag.
  std::size_t at = 0;
  while (at < blocks.size() && blocks[at] != loop) ++at;
  std::size_t stop = at + 1;
  for (; stop < blocks.size(); ++stop) {
    // Must come before the comparison: a deleted block begins at npos, which would look like a
    // block behind the loop and end the scan too early.
    if (blocks[stop].is_deleted) continue;
    if (blocks[stop].open_tag.begin > close.begin) break;
    inner.push_back(std::move(blocks[stop]));
    // Offset 0 is the first character after the opening tag: with open.end at 19, a tag at 25
    // comes to 5.
    inner.back().Shift(-signedOf(open.end + 1), open.begin, close.end);
  }
  if (at < blocks.size()) {
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(at + 1), blocks.begin() + static_cast<std::ptrdiff_t>(stop));
    // Erasing keeps the capacity, which would stay allocated throughout the recursion below.
    if (blocks.capacity() > 2 * blocks.size() + 16) blocks.shrink_to_fit();
  }

  std::string result;
  const unsigned n = static_cast<unsigned>(rows.size());
  unsigned c = 0;
  for (const row_s& row : rows) {
    ++c;
    // The row's cells, then the loop variables over them, in front of all
    // that is visible where the loop stands.
    variable_map own;
    for (const auto& cell : row.cells) {
      // A text wins over a nested loop; a cell with neither becomes an empty scalar.
      if (cell.second.cell_value.empty() && cell.second.sub_loop) {
        cls_variable nested(cell.first);
        nested.value_rows = *cell.second.sub_loop;
        own[cell.first] = nested;
      } else {
        own[cell.first] = scalar(cell.first, cell.second.cell_value);
      }
    }
    // The flags are "1" and "0" because evaluate takes "0" as false. In row 2 of 3, __INNER__ and
    // __EVEN__ are "1" and __FIRST__, __LAST__ and __ODD__ are "0"; a single row is both first and
    // last, but not inner.
    own["__FIRST__"] = scalar("__FIRST__", c == 1 ? "1" : "0");
    own["__LAST__"] = scalar("__LAST__", c == n ? "1" : "0");
    own["__INNER__"] = scalar("__INNER__", c > 1 && c < n ? "1" : "0");
    own["__ODD__"] = scalar("__ODD__", c % 2 == 1 ? "1" : "0");
    own["__EVEN__"] = scalar("__EVEN__", c % 2 == 0 ? "1" : "0");
    own["__COUNTER__"] = scalar("__COUNTER__", std::to_string(c));
    own["__COUNT__"] = scalar("__COUNT__", std::to_string(c));
    own["__TOTAL__"] = scalar("__TOTAL__", std::to_string(n));
    const var_scope scope(own, &variables);

    std::string copy = body;
    std::vector<block_s> copyBlocks;
    // The passes move and delete blocks, so each row needs a list of its own. The last row can
    // take the original, as no later row reads it.
    if (c == n)
      copyBlocks.swap(inner);
    else
      copyBlocks = inner;
    // The same order as in Process, now on the body. Conditions in a loop nested here are again
    // left until that loop's own rows are visible.
    process_conditionals(copyBlocks, copy, scope);
    process_loops(copyBlocks, copy, scope);
    process_simple_vars(copyBlocks, copy, scope);
    result += copy;
    // Each row ends with a line break, even when the body is empty.
    result += '\n';
  }

  delete_blocks(open, close, blocks);
  const offset openBegin = open.begin, openEnd = open.end, closeBegin = close.begin, closeEnd = close.end;
  const std::ptrdiff_t length = signedOf(closeEnd + 1 - openBegin);
  for (block_s& b : blocks) b.Shift(signedOf(openBegin) - signedOf(openEnd) - 1, openEnd, closeBegin);
  // Tags behind the loop move by the difference in length: 50 characters replaced by 80 give +30,
  // and without rows the shift is -50.
  for (block_s& b : blocks) b.Shift(signedOf(result.size()) - length, closeEnd, lastOffset(text));
  text.replace(openBegin, static_cast<offset>(length), result);
}

// Variables -------------------------------------------------------------------------------

void html_template::process_simple_vars(std::vector<block_s>& blocks, std::string& text,
                                        const var_scope& variables) {
  const tag_type_s& var = _kind("SIMPLE");
  for (block_s& b : blocks) {
    if (b.type != var || b.is_deleted) continue;
    // Stays empty for an unknown variable, so its tag simply vanishes.
    std::string value;
    if (const cls_variable* v = variables.find(b.open_tag.name)) {
      value = v->Get_Val_String();
      escape_var(value, b.open_tag.escape_mode);
    }
    const offset begin = b.open_tag.begin, end = b.open_tag.end;
    const offset length = end + 1 - begin;
    for (block_s& o : blocks) o.Shift(signedOf(value.size()) - signedOf(length), end, lastOffset(text));
    // The value goes in as plain text: nothing is parsed again, so tags inside a value are output
    // as they are.
    text.replace(begin, length, value);
    markDeleted(b);
  }
}

// With escape_none the value stays unchanged.
void html_template::escape_var(std::string& value, en_escape_mode mode) const {
  // In this order: backslash and ampersand first, so that what the later
  // steps insert is not escaped again.
  typedef std::pair<const char*, const char*> step;
  // Both kinds of quote are covered, so the value fits a string literal in either; a raw line
  // break would end such a literal.
  static const step js[] = {{"\\", "\\\\"}, {"'", "\\'"}, {"\"", "\\\""}, {"\n", "\\n"}, {"\r", "\\r"}};
  static const step html[] = {{"&", "&amp;"}, {"\"", "&quot;"}, {"'", "&#39;"}, {"<", "&lt;"}, {">", "&gt;"}};
  if (mode == escape_js)
    for (const step& s : js) search_replace(value, s.first, s.second);
  else if (mode == escape_html)
    for (const step& s : html) search_replace(value, s.first, s.second);
  else if (mode == escape_url)
    value = rfc1738_encode(value);
}

// Offered helpers -------------------------------------------------------------------------

void html_template::delete_blocks(const tag_s& from, const tag_s& to, std::vector<block_s>& blocks) const {
  // Looking at the opening tag is enough, as blocks nest. The bounds are strict, so the block that
  // from and to belong to is spared and its caller marks it.
  for (block_s& b : blocks) {
    if (b.open_tag.begin > from.end && b.open_tag.begin < to.begin) markDeleted(b);
  }
}

void html_template::shift_tags(const std::string& text, std::vector<block_s>& blocks, std::ptrdiff_t d, offset low,
                               offset high) const {
  if (high == none) high = lastOffset(text);
  for (block_s& b : blocks) b.Shift(d, low, high);
}

// The number of characters from n to the end: 6 for n = 4 in a text of 10, and negative when n
// lies beyond the end.
std::ptrdiff_t html_template::get_offset(offset n, const std::string& text) const {
  return signedOf(text.length()) - signedOf(n);
}

// Compares by group and counts closing tags too: an IF with ELSE and closing tag counts as three.
std::size_t html_template::Get_Tag_Type_Count(const tag_type_s& kind) const {
  return static_cast<std::size_t>(std::count_if(tag_map.begin(), tag_map.end(), un_predicate_count_tag_type(kind)));
}

// Debug dumps -------------------------------------------------------------------------------

namespace {

void heading(const char* title) {
  const std::string stars(49, '*');
  std::cout << "\n" << stars << "\n" << title << "\n" << stars << "\n";
}

}  // namespace

// Line numbers come from the line map of the expanded template, so they fit only offsets into that
// text, not those moved by the passes.
void html_template::print_block_map(const std::vector<block_s>& blocks) const {
  heading("BLOCK MAP");
  for (const block_s& b : blocks) {
    std::cout << b.type.group << "\t" << b.open_tag.name << (b.is_deleted ? " [DELETED]" : "");
    const std::pair<const char*, const tag_s*> tags[] = {
        {"Open", &b.open_tag}, {"Split", &b.split_tag}, {"Close", &b.close_tag}};
    for (const auto& t : tags) {
      if (t.second != &b.open_tag && t.second->begin == none) continue;
      std::cout << "\n"
                << t.first << "\tL " << get_line_from_pos(t.second->begin) << " (" << t.second->begin << ", "
                << t.second->end << ")";
    }
    std::cout << "\n" << std::string(13, '-') << "\n";
  }
}

void html_template::print_tag_map() const {
  heading("TAG MAP");
  for (const tag_s& t : tag_map)
    std::cout << "L " << get_line_from_pos(t.begin) << "\t" << (t.is_closing ? "</" : "<") << t.type.word << ">\t"
              << (t.name.empty() ? "" : "= ") << t.name << " (" << t.begin << ", " << t.end << ")\n";
}

}  // namespace tmpl
