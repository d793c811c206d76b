#ifndef JX_MESH_MESHCHECK_DETAIL_H
#define JX_MESH_MESHCHECK_DETAIL_H

/* What the format checks share: numbers read as the importers' scanf and
   atoi read them, and a line reader over the file's bytes. */

#include <cstddef>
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

/* "1 face line", "3 face lines". */
std::string counted(std::size_t n, const std::string& noun);

std::vector<std::string> splitOn(const std::string& line, const char* seps);

/* std::getline over the bytes, with a stream's eof and fail states: the
   importers' text readers decide on both. */
class Lines {
public:
  explicit Lines(const std::string& data) : mData(data), mPos(0), mEof(false), mFail(false) {}
  bool eof() const { return mEof; }
  bool fail() const { return mFail; }
  std::string getline();

private:
  const std::string& mData;
  std::size_t mPos;
  bool mEof, mFail;
};

}  // namespace meshcheck
}  // namespace jx

#endif
