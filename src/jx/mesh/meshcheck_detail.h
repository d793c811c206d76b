#ifndef JX_MESH_MESHCHECK_DETAIL_H
#define JX_MESH_MESHCHECK_DETAIL_H

/* What the format checks share: numbers read as the importers' scanf and
   atoi read them, and a line reader over the file's bytes. */

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace jx {
namespace meshcheck {

/* A whole token that is an integer: sign, then 1 to 18 digits. */
bool intToken(const std::string& s, long long& v);

/* A whole token that is a number as strtod (and so scanf's %f) reads it. */
bool floatToken(const std::string& s);

/* atoi's value, without its overflow: leading blanks, a sign, digits. */
long long atoiValue(const std::string& s);

/* A colour component that an importer scales and truncates to a byte: the
   conversion is defined only strictly between -1 and 256 (NaN fails). */
template <class T>
bool fitsByte(T scaled) {
  return scaled > T(-1) && scaled < T(256);
}

/* A colour token of 0..1 as the importers read it: atof, then float, then
   scaled by 255 in float. */
bool unitColourToken(const std::string& s);

/* A number that the importers store in a float, as the text readers parse
   it: atof, then float. */
inline float storedFloat(const std::string& s) { return static_cast<float>(std::atof(s.c_str())); }

/* Why a file is refused for a number that is not finite once stored: what
   the number is, what is wrong with it (not finite, or finite as written
   but beyond the range of the float it is stored in), where it stands and
   the number as read. A text format
   names the line (from 1) and quotes the text, cut to a readable length; a
   binary one names the element by its index (from 0, as the format's own
   indices count) and gives the value. */
std::string nonFiniteAtLine(const std::string& what, std::size_t line, const std::string& text);
std::string nonFiniteAt(const std::string& what, const std::string& element, std::size_t index, double value);
/* The same for a finite number that the importer cannot store as the
   colour it stands for (what is, say, "vertex colour"), and for a text
   that it cannot read as a number at all (what names the field). */
std::string outOfRangeAtLine(const std::string& what, std::size_t line, const std::string& text);
std::string malformedAtLine(const std::string& what, std::size_t line, const std::string& text);

/* The line, counted from 1, that holds the byte at `at`. */
std::size_t lineAt(const std::string& data, std::size_t at);

/* "1 face line", "3 face lines". */
std::string counted(std::size_t n, const std::string& noun);

std::vector<std::string> splitOn(const std::string& line, const char* seps);

/* std::getline over the bytes, with a stream's eof and fail states: the
   importers' text readers decide on both. */
class Lines {
public:
  explicit Lines(const std::string& data) : mData(data), mPos(0), mNumber(0), mEof(false), mFail(false) {}
  bool eof() const { return mEof; }
  bool fail() const { return mFail; }
  std::string getline();
  /* The line the last getline gave, counted from 1. */
  std::size_t number() const { return mNumber; }

private:
  const std::string& mData;
  std::size_t mPos, mNumber;
  bool mEof, mFail;
};

}  // namespace meshcheck
}  // namespace jx

#endif
