/*
 * Builds the texts that refuse a script's number. The integer and count variants word the allowed
 * range and pass it to refuseNumberArgument, which puts the value in front and hands the whole to
 * refuseArgument.
 */
#include "jx/binding/integer_argument.h"

#include <cstdio>
#include <string>

#include "jx/binding/refusal.h"

namespace jx {

void refuseNumberArgument(lua_State* L, lua_Number value, const char* why) {
  char number[64];
  // As Lua prints numbers, but one spelling of NaN whatever its sign bit.
  if (std::isnan(value))
    std::snprintf(number, sizeof number, "nan");
  else
    std::snprintf(number, sizeof number, "%.14g", value);
  // The text is joined in a std::string, so a caller's local buffer serves as why.
  refuseArgument(L, std::string(number) + " " + why);
}

void refuseIntegerArgument(lua_State* L, lua_Number value, long long lo, unsigned long long hi) {
  char why[96];
  std::snprintf(why, sizeof why, "is not a valid integer argument (from %lld to %llu)", lo, hi);
  refuseNumberArgument(L, value, why);
}

void refuseCountArgument(lua_State* L, lua_Number value, long long lo, const long long* hi, const char* what,
                         const long long* most) {
  char why[192];
  // hi wins over most: countArgument may pass both, and then only the range from lo to hi is
  // named.
  if (hi)
    std::snprintf(why, sizeof why, "is not %s (from %lld to %lld)", what, lo, *hi);
  else if (most)
    std::snprintf(why, sizeof why, "is not %s (at least %lld, at most %lld)", what, lo, *most);
  else
    std::snprintf(why, sizeof why, "is not %s (at least %lld)", what, lo);
  refuseNumberArgument(L, value, why);
}

}  // namespace jx
