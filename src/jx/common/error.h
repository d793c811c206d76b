#ifndef JX_COMMON_ERROR_H
#define JX_COMMON_ERROR_H

#include <string>

namespace jx {

/* Formats a printf-style message, cut to at most 1023 characters, and throws
   it as std::runtime_error. */
[[noreturn]] void error(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/* A number as Lua prints it ("%.14g"), with one spelling of NaN whatever
   its sign bit. */
std::string numberText(double x);

}  // namespace jx

#endif
