#ifndef TESTS_SUPPORT_BYTES_H
#define TESTS_SUPPORT_BYTES_H

/* A small writer of binary test files: scalars in either byte order, and
   text between them. */

#include <algorithm>
#include <cstring>
#include <string>

namespace jxtest {

struct Bytes {
  std::string s;
  bool bigEndian = false;
  template <class T>
  Bytes& put(T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    if (bigEndian) std::reverse(b, b + sizeof(T));
    s.append(b, sizeof(T));
    return *this;
  }
  Bytes& text(const std::string& t) {
    s += t;
    return *this;
  }
};

}  // namespace jxtest

#endif
