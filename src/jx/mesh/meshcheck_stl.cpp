/* Structure check of text STL files. */

#include "jx/mesh/meshcheck.h"

#include <string>

namespace jx {

std::string _checkAsciiStl(const std::string& data) {
  // The text reader skips its first line by reading up to a newline.
  if (data.find('\n') == std::string::npos) return "text STL without a line break";
  return std::string();
}

}  // namespace jx
