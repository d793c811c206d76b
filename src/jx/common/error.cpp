/*
 * Formats messages into thrown exceptions, and numbers into text, through fixed buffers on the
 * stack.
 */
#include "jx/common/error.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace jx {

void error(const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  // The exception copies buf, which ends with this frame.
  throw std::runtime_error(buf);
}

std::string numberText(double x) {
  if (std::isnan(x)) return "nan";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.14g", x);
  return buf;
}

}  // namespace jx
