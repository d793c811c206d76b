#ifndef JX_BINDING_COUNT_ARGUMENT_H
#define JX_BINDING_COUNT_ARGUMENT_H

/* A count or an index as a bound function takes it. A parameter of type
   Count<Lowest, Highest, What> reaches the function only as a whole number
   from Lowest to Highest: luabind converts the script number by
   countArgument (integer_argument.h), which refuses anything else, naming
   the command and the value, before the function runs. A function, method
   or constructor so declares the rule in its signature, and scripts find
   one rule behind every count and index. What names the range in the
   refusal:

     constexpr char kSegments[] = "a segment count";
     typedef Count<3, kNoHighest, kSegments> Segments;

   refuses cone(1, 1, 0) as "cone: 0 is not a segment count (at least 3)".
   kNoHighest leaves the upper end to the command (a cost limit, refused in
   words of its own); Most names that limit, for a number past every int
   (and NaN), which is refused by the command's range:

     typedef Count<3, kNoHighest, kSegments, limits::kMaxConeSegments> Segments;

   refuses cone(1, 1, 2^31) as "cone: 2147483648 is not a segment count (at
   least 3, at most 2400000)". Overload resolution sees a number, as for
   int, and the list of candidates reads "int". */

#include <limits>

#include <luabind/luabind.hpp>

#include "jx/binding/integer_argument.h"

namespace jx {

constexpr long long kNoHighest = std::numeric_limits<int>::max();

template <long long Lowest, long long Highest, const char* What, long long Most = Highest>
struct Count {
  int value;
  operator int() const { return value; }
};

}  // namespace jx

namespace luabind {

template <long long Lowest, long long Highest, const char* What, long long Most>
struct default_converter<jx::Count<Lowest, Highest, What, Most> >
    : native_converter_base<jx::Count<Lowest, Highest, What, Most> > {
  typedef jx::Count<Lowest, Highest, What, Most> Count;

  static int compute_score(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER ? 0 : -1; }

  Count from(lua_State* L, int index) {
    return Count{jx::countArgument<int>(L, lua_tonumber(L, index), Lowest, Highest, What, Most)};
  }

  void to(lua_State* L, Count c) { lua_pushinteger(L, c.value); }
};

namespace detail {

template <long long Lowest, long long Highest, const char* What, long long Most>
struct type_to_string<jx::Count<Lowest, Highest, What, Most> > {
  static void get(lua_State* L) { lua_pushliteral(L, "int"); }
};

}  // namespace detail
}  // namespace luabind

#endif
