/*
 * Finds the running function's name, from luabind's record first and Lua's debug information
 * second, puts it before a refusal's text, and splits such a text again after the name.
 */
#include "jx/binding/refusal.h"

#include <cstring>
#include <stdexcept>

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/make_function.hpp>

namespace jx {

std::string runningFunctionName(lua_State* L) {
  lua_Debug ar;
  // "f" pushes the function and lua_getupvalue one value more, hence two slots; both are popped
  // before the argument is looked at.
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

void refuseArgument(lua_State* L, const std::string& what) {
  throw std::runtime_error(runningFunctionName(L) + ": " + what);
}

const char* afterName(const char* text, const char* name) {
  const std::size_t n = std::strlen(name);
  // The comparisons stop at the terminator, so a short text is not read past its end; "set_scale:
  // bad" with "set_scale" gives "bad".
  return std::strncmp(text, name, n) == 0 && text[n] == ':' && text[n + 1] == ' ' ? text + n + 2 : nullptr;
}

}  // namespace jx
