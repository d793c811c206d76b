#ifndef JX_BINDING_INTEGER_ARGUMENT_H
#define JX_BINDING_INTEGER_ARGUMENT_H

/* How every script number becomes a native number. The build's copy of
   luabind's policy header calls numberArgument in place of luabind's own
   conversion, which took whole numbers modulo 2^32 (a count of 2^32 + 8 ran
   as 8, 3e9 as a negative count). Seen by luabind's units and ours alike, so
   it needs nothing but the standard library and Lua. */

#include <cmath>
#include <limits>
#include <type_traits>

extern "C" {
#include <lua.h>
}

namespace jx {

/* Raises the script error for a number outside the integer range [lo, hi]
   (NaN and infinities included): "<function>: <value> is not a valid
   integer argument (from <lo> to <hi>)", thrown as std::runtime_error so
   that the bound call reports it as any native failure. The function is the
   luabind function being called, else the name its caller used. */
[[noreturn]] void refuseIntegerArgument(lua_State* L, lua_Number value, long long lo, unsigned long long hi);

/* Raises the script error "<function>: <value> <why>", the function and the
   value named as by refuseIntegerArgument and thrown the same way. */
[[noreturn]] void refuseNumberArgument(lua_State* L, lua_Number value, const char* why);

/* Whether the script number n, truncated toward zero as Lua 5.1 does, is a
   T: false for NaN and the infinities. */
template <class T>
bool fitsInteger(lua_Number n) {
  typedef std::numeric_limits<T> limits;
  const lua_Number whole = std::trunc(n);
  // 2^digits, exact as a double: the first whole number past the maximum
  // (and, negated, the minimum of a signed type).
  const lua_Number past = std::ldexp(lua_Number(1), limits::digits);
  const lua_Number low = limits::is_signed ? -past : lua_Number(0);
  return whole >= low && whole < past;  // false for NaN too
}

/* The script number n as the integer type T: truncated toward zero, as Lua
   5.1 does, and refused when that is outside T's range. */
template <class T>
T integerArgument(lua_State* L, lua_Number n) {
  typedef std::numeric_limits<T> limits;
  if (!fitsInteger<T>(n))
    refuseIntegerArgument(L, n, static_cast<long long>(limits::min()),
                          static_cast<unsigned long long>(limits::max()));
  return static_cast<T>(std::trunc(n));
}

/* The Lua number at index as a T. An integer type takes it through
   integerArgument; floating types take it as it is. */
template <class T>
T numberArgument(lua_State* L, int index) {
  const lua_Number n = lua_tonumber(L, index);
  if constexpr (std::is_integral<T>::value) {
    return integerArgument<T>(L, n);
  } else {
    return static_cast<T>(n);
  }
}

/* A count or an index, which a fraction would silently lose: refused
   outside T's range as by integerArgument, and when it is not whole as
   "<function>: <value> is not a whole number". */
template <class T>
T wholeArgument(lua_State* L, lua_Number n) {
  const T whole = integerArgument<T>(L, n);
  if (n != std::trunc(n)) refuseNumberArgument(L, n, "is not a whole number");
  return whole;
}

/* Raises "<function>: <value> is not <what> (from <lo> to <hi>)"; when
   there is no hi, "(at least <lo>, at most <most>)" given a most, else
   "(at least <lo>)"; as refuseNumberArgument does. */
[[noreturn]] void refuseCountArgument(lua_State* L, lua_Number value, long long lo, const long long* hi,
                                      const char* what, const long long* most = nullptr);

/* The rule for every count and index a script gives a command: a whole
   number (wholeArgument) that the command can use, from lo to hi, refused
   otherwise by refuseCountArgument, naming the command and the value.
   A hi of T's largest value sets no upper end: what lies beyond one is a
   cost limit, which the command refuses in words of its own; most is that
   limit, the largest count the command takes. A number past every T (NaN
   and the infinities too) is refused by the command's range, lo to most,
   and not by T's, of which the command can use but a part. */
template <class T>
T countArgument(lua_State* L, lua_Number n, long long lo, long long hi, const char* what, long long most) {
  const bool open = hi >= static_cast<long long>(std::numeric_limits<T>::max());
  if (!fitsInteger<T>(n)) refuseCountArgument(L, n, lo, open ? nullptr : &hi, what, &most);
  const T v = wholeArgument<T>(L, n);
  // A count below the least is told the largest too, where there is one.
  const bool limited = most < static_cast<long long>(std::numeric_limits<T>::max());
  if (v < lo || v > hi) refuseCountArgument(L, n, lo, open ? nullptr : &hi, what, limited ? &most : nullptr);
  return v;
}

/* The same for a command that takes every count up to hi. */
template <class T>
T countArgument(lua_State* L, lua_Number n, long long lo, long long hi, const char* what) {
  return countArgument<T>(L, n, lo, hi, what, hi);
}

}  // namespace jx

#endif
