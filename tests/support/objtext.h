#ifndef TESTS_SUPPORT_OBJTEXT_H
#define TESTS_SUPPORT_OBJTEXT_H

/* The numbers of an OBJ text as the frame export writes it: "v" and "vn"
   lines, and faces as 0-based indices (every corner names one index three
   times); with the small vector sums tests check them by. */

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace jxtest {

typedef std::array<double, 3> Triple;

inline double dot(const Triple& a, const Triple& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Triple cross(const Triple& a, const Triple& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Triple minus(const Triple& a, const Triple& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

struct Written {
  std::vector<Triple> v, vn;
  std::vector<std::array<int, 3>> f;
};

inline Written parse(const std::string& text) {
  Written w;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "v" || tag == "vn") {
      Triple t;
      fields >> t[0] >> t[1] >> t[2];
      (tag == "v" ? w.v : w.vn).push_back(t);
    } else if (tag == "f") {
      std::array<int, 3> face;
      for (int& c : face) {
        std::string corner;
        fields >> corner;
        c = std::stoi(corner) - 1;
      }
      w.f.push_back(face);
    }
  }
  return w;
}

}  // namespace jxtest

#endif
