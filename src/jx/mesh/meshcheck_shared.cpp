/* The helpers that the format checks share. */

#include "jx/mesh/meshcheck_detail.h"
#include "jx/mesh/meshcheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "jx/common/error.h"

namespace jx {

const char* const kCountsDoNotFit = "the counts in its header do not fit the file";

namespace meshcheck {

/* A whole token that is an integer: sign, then 1 to 18 digits. */
bool intToken(const std::string& s, long long& v) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = s.size() - i;
  if (digits == 0 || digits > 18) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  v = std::strtoll(s.c_str(), 0, 10);
  return true;
}

/* A whole token that is a number as strtod (and so scanf's %f) reads it. */
bool floatToken(const std::string& s) {
  if (s.empty()) return false;
  char* end = 0;
  std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

/* atoi's value, without its overflow: leading blanks, a sign, digits. */
long long atoiValue(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
    if (v < (1LL << 40)) v = v * 10 + (s[i] - '0');
  return neg ? -v : v;
}

/* A colour token of 0..1 as the importers read it: atof, then float, then
   scaled by 255 in float. */
bool unitColourToken(const std::string& s) {
  return fitsByte(static_cast<float>(std::atof(s.c_str())) * 255.0f);
}

namespace {

/* " at line 3: "text"", the text cut to a readable length and its
   control characters (zero bytes too, in a malformed token) shown as
   "?", so that the warning stays one printable line. */
std::string atLine(std::size_t line, const std::string& text) {
  const std::size_t kShown = 40;
  std::string shown = text.size() > kShown ? text.substr(0, kShown) + "..." : text;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return " at line " + std::to_string(line) + ": \"" + shown + "\"";
}

}  // namespace

namespace {

/* What is wrong with a number that is not finite once stored: it is not
   finite at all, or it is, but too large for the float it is kept in. */
std::string notFinite(const std::string& what, bool finiteAsWritten) {
  if (finiteAsWritten) return what + " beyond the single-precision range the reader keeps (3.4e38)";
  return "non-finite " + what;
}

/* A text that strtod reads as a finite number, however large: digits
   (maybe after a sign and a point) begin it, where "inf" and "nan" and
   their kin begin with letters. */
bool writtenFinite(const std::string& text) {
  std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

}  // namespace

std::string nonFiniteAtLine(const std::string& what, std::size_t line, const std::string& text) {
  return notFinite(what, writtenFinite(text)) + atLine(line, text);
}

std::string outOfRangeAtLine(const std::string& what, std::size_t line, const std::string& text) {
  return what + " out of range" + atLine(line, text);
}

std::string malformedAtLine(const std::string& what, std::size_t line, const std::string& text) {
  return "a malformed number for " + what + atLine(line, text);
}

std::string nonFiniteAt(const std::string& what, const std::string& element, std::size_t index, double value) {
  return notFinite(what, std::isfinite(value)) + " at " + element + " " + std::to_string(index) + ": " +
         numberText(value);
}

std::size_t lineAt(const std::string& data, std::size_t at) {
  const char* const p = data.data();
  return 1 + static_cast<std::size_t>(std::count(p, p + std::min(at, data.size()), '\n'));
}

std::string counted(std::size_t n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::vector<std::string> splitOn(const std::string& line, const char* seps) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] && std::strchr(seps, line[i])) ++i;
    size_t j = i;
    while (j < line.size() && !(line[j] && std::strchr(seps, line[j]))) ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string Lines::getline() {
  if (mFail) return std::string();
  if (mPos >= mData.size()) {
    mEof = mFail = true;
    return std::string();
  }
  size_t nl = mData.find('\n', mPos);
  std::string line;
  if (nl == std::string::npos) {
    line.assign(mData, mPos, std::string::npos);
    mPos = mData.size();
    mEof = true;
  } else {
    line.assign(mData, mPos, nl - mPos);
    mPos = nl + 1;
  }
  ++mNumber;
  return line;
}

}  // namespace meshcheck
}  // namespace jx
