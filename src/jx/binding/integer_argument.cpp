#include "jx/binding/integer_argument.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/make_function.hpp>

namespace jx {

std::string runningFunctionName(lua_State* L) {
  lua_Debug ar;
  if (!lua_checkstack(L, 2) || !lua_getstack(L, 0, &ar) || !lua_getinfo(L, "nf", &ar)) return "?";
  std::string name;
  if (luabind::detail::is_luabind_function(L, -1) && lua_getupvalue(L, -1, 1)) {
    if (void* slot = lua_touserdata(L, -1))
      if (const luabind::detail::function_object* fn = *static_cast<luabind::detail::function_object**>(slot))
        name = fn->name;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  if (name.empty() && ar.name) name = ar.name;
  // A constructor is every class's "__init": name the class, which its first
  // argument, the new object, has.
  if (name == "__init")
    if (const luabind::detail::object_rep* self = luabind::detail::get_instance(L, 1)) name = self->crep()->name();
  return name.empty() ? "?" : name;
}

void refuseNumberArgument(lua_State* L, lua_Number value, const char* why) {
  char number[64];
  // As Lua prints numbers, but one spelling of NaN whatever its sign bit.
  if (std::isnan(value))
    std::snprintf(number, sizeof number, "nan");
  else
    std::snprintf(number, sizeof number, "%.14g", value);
  throw std::runtime_error(runningFunctionName(L) + ": " + number + " " + why);
}

void refuseIntegerArgument(lua_State* L, lua_Number value, long long lo, unsigned long long hi) {
  char why[96];
  std::snprintf(why, sizeof why, "is not a valid integer argument (from %lld to %llu)", lo, hi);
  refuseNumberArgument(L, value, why);
}

}  // namespace jx
