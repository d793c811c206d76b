/* STL files: which of the two layouts a file has, and the text layout read
   whole, every solid of it. */

#include "jx/mesh/meshcheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "jx/mesh/meshcheck_detail.h"

namespace jx {

namespace {

const std::size_t kLabelSize = 80;

/* A little-endian 32-bit word, as the binary layout stores counts and floats. */
std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

/* Keywords are matched without regard to case: some writers use capitals. */
bool keyword(std::string_view token, const char* word) {
  std::size_t n = std::strlen(word);
  if (token.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(token[i])) != word[i]) return false;
  return true;
}

/* The text layout's first word, after a UTF-8 byte order mark and blanks. */
bool beginsWithSolid(const unsigned char* head, std::size_t size) {
  std::size_t i = 0;
  if (size >= 3 && head[0] == 0xef && head[1] == 0xbb && head[2] == 0xbf) i = 3;
  while (i < size && blank(static_cast<char>(head[i]))) ++i;
  return size - i >= 5 && keyword(std::string_view(reinterpret_cast<const char*>(head) + i, 5), "solid");
}

/* Tokens of a text STL, each a view into the file's bytes. */
class StlTokens {
public:
  /* From after a UTF-8 byte order mark. */
  explicit StlTokens(const std::string& data)
      : mData(data), mPos(data.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0), mStart(mPos) {}

  bool next(std::string_view& token) {
    while (mPos < mData.size() && blank(mData[mPos])) ++mPos;
    mStart = mPos;
    while (mPos < mData.size() && !blank(mData[mPos])) ++mPos;
    token = std::string_view(mData.data() + mStart, mPos - mStart);
    return mPos > mStart;
  }
  /* Gives the last token back. */
  void unread() { mPos = mStart; }
  void skipLine() {
    std::size_t nl = mData.find('\n', mPos);
    mPos = nl == std::string::npos ? mData.size() : nl + 1;
  }
  bool keywordNext(const char* word) {
    std::string_view t;
    return next(t) && keyword(t, word);
  }
  /* A whole token that strtof reads: the file ends in a zero byte, so a
     number at its end stops there too. */
  bool numberNext(float& value) {
    std::string_view t;
    if (!next(t)) return false;
    char* end = 0;
    value = std::strtof(mData.c_str() + mStart, &end);
    return end == mData.c_str() + mPos;
  }
  bool atEnd() const { return mPos >= mData.size(); }
  /* The last token, as written, and where it begins. */
  std::string last() const { return mData.substr(mStart, mPos - mStart); }
  std::size_t lastAt() const { return mStart; }

private:
  const std::string& mData;
  std::size_t mPos, mStart;
};

/* A number that is not finite: what it is, where its text begins, and the
   text; what is null for none. */
struct NonFinite {
  const char* what = nullptr;
  std::size_t at = 0;
  std::string text;
};

/* "facet normal x y z outer loop vertex x y z (three times) endloop
   endfacet", after its first word. Where nonFinite is none and the facet
   reads whole, it is given the facet's first number that is not finite. */
bool readFacet(StlTokens& in, float corners[9], NonFinite& nonFinite) {
  NonFinite first;
  auto number = [&](float& v, const char* what) {
    if (!in.numberNext(v)) return false;
    if (!std::isfinite(v) && !first.what && !nonFinite.what) first = NonFinite{what, in.lastAt(), in.last()};
    return true;
  };
  float normal;
  if (!in.keywordNext("normal")) return false;
  for (int k = 0; k < 3; ++k)
    if (!number(normal, "normal")) return false;
  if (!in.keywordNext("outer") || !in.keywordNext("loop")) return false;
  for (int v = 0; v < 3; ++v) {
    if (!in.keywordNext("vertex")) return false;
    for (int k = 0; k < 3; ++k)
      if (!number(corners[3 * v + k], "position")) return false;
  }
  if (!in.keywordNext("endloop") || !in.keywordNext("endfacet")) return false;
  if (!nonFinite.what) nonFinite = first;
  return true;
}

}  // namespace

std::string _stlLayout(const unsigned char* head, std::size_t headSize, unsigned long long fileSize, bool& binary) {
  binary = false;
  unsigned long long expected = 0;
  if (headSize >= kLabelSize + 4 && fileSize >= kLabelSize + 4) {
    std::uint32_t facets = le32(head + kLabelSize);
    expected = kLabelSize + 4 + 50ULL * facets;
    if (fileSize == expected) {
      binary = true;
      return std::string();
    }
  }
  // Text holds no zero byte, and holds bytes above 127 only in names, after
  // "solid". A binary label may begin with "solid" too, but its facet count
  // and its numbers hold zero bytes.
  bool zero = std::memchr(head, 0, headSize) != 0;
  bool high = false;
  for (std::size_t i = 0; i < headSize && !high; ++i) high = head[i] > 127;
  binary = zero || (high && !beginsWithSolid(head, headSize));
  if (!binary) return std::string();
  if (expected == 0) return "binary STL shorter than its header";
  if (fileSize < expected) return "the facet count in its header does not fit the file";
  // A little more than the facets is tolerated, as some writers pad.
  if (fileSize - expected > fileSize / 20) return "binary STL longer than its facet count";
  return std::string();
}

std::string _readTextStl(const std::string& data, std::vector<float>& corners, _CheckNotes& notes) {
  if (data.find('\n') == std::string::npos) return "text STL without a line break";
  StlTokens in(data);
  std::string_view t;
  std::size_t malformed = 0, outside = 0;
  float facet[9];
  // A facet skipped as malformed gives the mesh nothing, finite or not; the
  // line is counted once, at the end.
  NonFinite nonFinite;
  while (in.next(t)) {
    if (keyword(t, "solid") || keyword(t, "endsolid")) {
      in.skipLine();  // the solid's name
    } else if (keyword(t, "facet")) {
      if (readFacet(in, facet, nonFinite)) {
        corners.insert(corners.end(), facet, facet + 9);
        continue;
      }
      // The facet is skipped up to its end, or up to the next facet or
      // solid if its end is missing; a file that ends inside it is cut off.
      in.unread();
      for (;;) {
        if (!in.next(t)) return "text STL ends inside a facet";
        if (keyword(t, "endfacet")) break;
        if (keyword(t, "facet") || keyword(t, "solid") || keyword(t, "endsolid")) {
          in.unread();
          break;
        }
      }
      ++malformed;
    } else {
      ++outside;
      in.skipLine();
    }
  }
  if (nonFinite.what)
    return meshcheck::nonFiniteAtLine(nonFinite.what, meshcheck::lineAt(data, nonFinite.at), nonFinite.text);
  if (malformed) notes.skipped.push_back("skipped " + meshcheck::counted(malformed, "malformed facet"));
  if (outside) notes.skipped.push_back("skipped " + meshcheck::counted(outside, "line") + " outside facets");
  return std::string();
}

std::string _checkBinaryStl(const std::string& data, _Counts& counts) {
  counts = _Counts();
  const unsigned char* b = reinterpret_cast<const unsigned char*>(data.data());
  if (data.size() < kLabelSize + 4) return std::string();
  const std::uint32_t facets = le32(b + kLabelSize);
  // The importer makes every facet its header counts, each with three
  // vertices of its own.
  counts.faces = facets;
  counts.vertices = 3 * counts.faces;
  const std::size_t kFacetSize = 50;
  const std::size_t whole = std::min<std::size_t>(facets, (data.size() - kLabelSize - 4) / kFacetSize);
  for (std::size_t i = 0; i < whole; ++i) {
    const unsigned char* f = b + kLabelSize + 4 + kFacetSize * i;
    // A normal, then three corners, of three little-endian floats each.
    for (int k = 0; k < 12; ++k) {
      const std::uint32_t u = le32(f + 4 * k);
      float v;
      std::memcpy(&v, &u, sizeof v);
      if (!std::isfinite(v)) return meshcheck::nonFiniteAt(k < 3 ? "normal" : "position", "facet", i, v);
    }
  }
  return std::string();
}

}  // namespace jx
