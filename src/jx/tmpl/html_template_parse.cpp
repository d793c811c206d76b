// From the template text to its maps: lines (for error reports), tags, and
// blocks that pair opening, ELSE and closing tags; and include expansion.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "jx/tmpl/html_template.h"

namespace tmpl {

namespace {

const std::string::size_type none = std::string::npos;

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool html_template::_read_file(const std::string& path, bool binary, std::string& text, offset limit) {
  // Only a plain file ends: a device or a pipe (NAME="/dev/zero") would be
  // read for ever, or wait for ever.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) return false;
  std::ifstream in(path.c_str(), binary ? std::ios::in | std::ios::binary : std::ios::in);
  if (!in) return false;
  // read(), unlike a stream buffer iterator, turns a failing read (a
  // folder, say) into the bad bit instead of an exception.
  text.clear();
  char buffer[65536];
  while (text.size() <= limit && (in.read(buffer, sizeof buffer) || in.gcount() > 0))
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

// Lines ----------------------------------------------------------------------------

void html_template::build_line_map() {
  line_map.clear();
  unsigned line = 1;
  offset start = 0;
  for (offset p = template_text.find_first_of("\r\n"); p != none; p = template_text.find_first_of("\r\n", start)) {
    line_map[line++] = std::make_pair(start, p - 1);  // an empty line: last + 1 == first
    start = p + 1;
  }
}

unsigned html_template::get_line_from_pos(offset pos) const {
  for (const auto& line : line_map) {
    const auto& r = line.second;
    if (r.second + 1 != r.first && r.first <= pos && pos <= r.second) return line.first;
  }
  return 0;
}

// Tags -------------------------------------------------------------------------------

std::string html_template::truncate(const std::string& text) const {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

tag_s html_template::parse_tag(const std::string& text) const {
  const std::string t = truncate(text);
  if (t.size() < 2) throw std::runtime_error("Could not parse tag");
  const offset n = t.size() - 1;  // the ">"
  const std::string include_word = tag_prefix + "INCLUDE";
  std::string last_word, tag_word, name, escape;
  bool closing = false;

  offset i = 1;
  while (i < n) {
    const char c = t[i];
    if (c == ' ' || c == '=' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '/') {
      last_word = "/";
      closing = true;
      ++i;
      continue;
    }
    std::string word;
    offset next;
    if (isAsciiLetter(c) || c == '_') {
      const offset stop = t.find_first_of(">='\"\t\r\n ", i + 1);
      if (stop == none) throw std::runtime_error("Could not parse tag");
      word = t.substr(i, stop - i);
      next = stop;
    } else if (c == '"' || c == '\'') {
      const offset stop = t.find(c, i + 1);
      if (stop == none) throw std::runtime_error("Could not parse tag");
      word = t.substr(i + 1, stop - i - 1);
      next = stop + 1;
    } else {
      throw std::runtime_error("Could not parse tag");
    }
    const offset kept = word.find_last_not_of(' ');
    word.erase(kept == none ? 0 : kept + 1);
    // An empty value: the checked access says what is wrong, in the
    // standard library's words.
    (void)word.at(0);
    if (tag_word != include_word) uc(word);
    if (tag_names.count(word)) tag_word = word;
    if (!last_word.empty()) {
      if (tag_names.count(last_word)) {
        tag_word = last_word;
        if (!attribute_names.count(word)) name = word;
      }
      if (last_word == "ESCAPE" || last_word == "ESC") escape = word;
      if (last_word == "NAME") name = word;
      if (last_word == "/") {
        if (!tag_names.count(word)) throw std::runtime_error("Improper tag termination");
        tag_word = word;
        break;
      }
    }
    last_word = word;
    i = next;
  }

  if (name.empty() && last_word != "/" && tag_word != tag_prefix + "ELSE") name = last_word;

  tag_s tag;
  for (const auto& kind : tag_types)
    if (tag_prefix + kind.second.word == tag_word) tag.type = kind.second;
  tag.is_split = !closing && !tag_word.empty() && name.empty();
  tag.is_closing = closing;
  tag.name = name;
  if (escape == "JS" || escape == "JAVASCRIPT")
    tag.escape_mode = escape_js;
  else if (escape == "HTML" || escape == "XML")
    tag.escape_mode = escape_html;
  else if (escape == "URL")
    tag.escape_mode = escape_url;
  else if (!escape.empty())
    throw std::runtime_error("Escape mode '" + escape + "' is not supported");
  return tag;
}

bool html_template::_next_tag(tag_s& tag) {
  const offset start = tag_map.empty() ? 0 : tag_map.rbegin()->end + 1;
  const offset p = find_no_case(template_text, tag_prefix, start);
  if (p == none) return false;
  const offset lt = p == 0 ? none : template_text.rfind('<', p - 1);
  if (lt == none) _syntax_error("Malformed tag", "Could not locate opening bracket", get_line_from_pos(p));
  const offset gt = template_text.find('>', p + 1);
  if (gt == none) _syntax_error("Malformed tag", "Could not locate closing bracket", get_line_from_pos(p));
  try {
    // A "<" inside the tag before would make two tags overlap.
    if (!tag_map.empty() && lt < start) throw std::runtime_error("Could not parse tag");
    tag = parse_tag(template_text.substr(lt, gt - lt + 1));
  } catch (const std::exception& e) {
    _syntax_error("Malformed tag", e.what(), get_line_from_pos(lt));
  }
  tag.begin = lt;
  tag.end = gt;
  return true;
}

tag_s html_template::find_tag() {
  tag_s tag;
  return _next_tag(tag) ? tag : tag_s();
}

void html_template::build_tag_map() {
  build_line_map();
  tag_map.clear();
  // Ends when the search finds no prefix, never on what a tag parses to.
  for (tag_s tag; _next_tag(tag); tag = tag_s()) tag_map.insert(tag_map.end(), tag);
}

// Blocks -----------------------------------------------------------------------------

void html_template::build_block_map() {
  build_tag_map();
  _match_blocks(true);
}

void html_template::_match_blocks(bool keep) {
  block_map.clear();
  if (keep) block_map.reserve(tag_map.size());
  const tag_type_s& var = _kind("SIMPLE");
  const tag_type_s& include = _kind("INCLUDE");
  for (auto t = tag_map.begin(); t != tag_map.end(); ++t) {
    if (t->name.empty()) continue;
    if (t->type == var || t->type == include) {
      if (keep) block_map.emplace_back(*t);
      continue;
    }
    // A named ELSE, or a word that only begins with the prefix, opens no
    // block of its own kind: its block keeps the default opening tag.
    const tag_s* open = t->type.is_block ? &*t : nullptr;
    const tag_s* split = nullptr;
    const tag_s* close = nullptr;
    unsigned depth = 0;
    for (auto u = std::next(t); u != tag_map.end() && !close; ++u) {
      if (u->type == var) continue;
      if (!u->name.empty()) {
        // The processor recurses once per nested loop: bound it here.
        if (++depth >= kMaxBlockDepth)
          _syntax_error("Blocks nested too deeply",
                        "'" + t->name + "' holds blocks nested more than " + std::to_string(kMaxBlockDepth) + " deep",
                        get_line_from_pos(t->begin));
      } else if (u->is_closing && depth > 0) {
        --depth;
      } else if (u->is_split) {
        if (depth == 0) split = &*u;
      } else if (u->is_closing) {
        if (u->type != t->type)
          _syntax_error("Block not properly terminated", "'" + t->name + "' not terminated properly",
                        get_line_from_pos(t->begin));
        close = &*u;
      }
    }
    if (!close) {
      const tag_s none_open;
      const tag_s& o = open ? *open : none_open;
      _syntax_error("Block not terminated", "'" + o.name + "' not terminated", get_line_from_pos(o.begin));
    }
    if (!keep) continue;
    block_s block;
    if (open) block.Set_Open_Tag(*open);
    if (split) block.split_tag = *split;
    block.close_tag = *close;
    block_map.push_back(std::move(block));
  }
}

// Includes ----------------------------------------------------------------------------

void html_template::expand_includes() {
  const tag_type_s& include = _kind("INCLUDE");
  const std::string folder = file_directory(template_file);
  for (int pass = 0;; ++pass) {
    build_tag_map();
    std::vector<const tag_s*> includes;
    for (const tag_s& t : tag_map)
      if (t.type == include && !t.name.empty()) includes.push_back(&t);
    // Blocks are matched on every pass, so that what is wrong shows before
    // any file is read; only the last pass, with no includes, keeps them.
    _match_blocks(includes.empty());
    if (includes.empty()) return;
    if (pass == kMaxIncludePasses) {
      runtime_ex e("Include nesting too deep");
      throw_exception(e);
    }
    // Every include of this pass is put in at once: the text is built anew
    // from left to right, which leaves each the place that shifting the
    // later ones after every replacement would give it. A file included
    // many times is read once a pass.
    std::map<std::string, std::string> files;
    std::vector<std::pair<const tag_s*, const std::string*>> parts;
    offset size = template_text.size();
    for (const tag_s* tag : includes) {
      const std::string& name = tag->name;
      const std::string path = name[0] == '/' ? name : folder + name;
      auto known = files.find(path);
      if (known == files.end()) {
        // No further than the bound: a larger file fails it below unread.
        std::string read;
        if (_read_file(path, false, read, kMaxExpandedSize)) known = files.emplace(path, std::move(read)).first;
      }
      if (known == files.end()) {
        // As far as expansion got: the earlier includes of this pass are in.
        template_text = _joined(parts, size);
        runtime_ex e("Could not open file for reading");
        throw_exception(e);
      }
      parts.emplace_back(tag, &known->second);
      size = size - tag->Length() + known->second.size();
      if (size > kMaxExpandedSize) {
        runtime_ex e("Include nesting too deep");
        throw_exception(e);
      }
    }
    template_text = _joined(parts, size);
  }
}

std::string html_template::_joined(const std::vector<std::pair<const tag_s*, const std::string*>>& parts,
                                   offset size) const {
  std::string text;
  text.reserve(size);
  offset from = 0;
  for (const auto& part : parts) {
    text.append(template_text, from, part.first->begin - from);
    text += *part.second;
    from = part.first->end + 1;
  }
  text.append(template_text, from, none);
  return text;
}

}  // namespace tmpl
