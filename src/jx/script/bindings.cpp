#include "jx/script/bindings.h"

#include <lua.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/open.hpp>
#include <luabind/scope.hpp>

#include "jx/script/bindings_detail.h"
#include "jx/script/debugguard.h"
#include "jx/script/nativememory.h"

namespace jx {

namespace {

/* A class's constructor is its table's "__init", which the class's call
   hands a new, empty object; scripts reach the same function as Class.__init
   and obj.__init, and luabind's own would build into whatever its first
   argument is (a number, a table, a live object of any class). This one
   lets through only an object without a native instance yet. */
int guardedInit(lua_State* L) {
  luabind::detail::object_rep* self = luabind::detail::get_instance(L, 1);
  bool fresh = self != nullptr;
  if (fresh) {
    const luabind::detail::class_rep* crep = self->crep();
    fresh = !self->get_instance(crep->classes().get(crep->type())).first;
  }
  if (!fresh) {
    lua_pushfstring(L, "%s.__init takes a new object only: call the class to make one",
                    static_cast<const char*>(lua_touserdata(L, lua_upvalueindex(2))));
    return lua_error(L);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Replaces t.__init, the table t on top of the stack, by the guard.
void guardInit(lua_State* L, const char* className) {
  lua_getfield(L, -1, "__init");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushlightuserdata(L, const_cast<char*>(className));
  lua_pushcclosure(L, guardedInit, 2);
  lua_setfield(L, -2, "__init");
}

void guardConstructors(lua_State* L) {
  for (const auto& entry : luabind::detail::class_registry::get_registry(L)->get_classes()) {
    luabind::detail::class_rep* crep = entry.second;
    crep->get_table(L);
    guardInit(L, crep->name());
    lua_pop(L, 1);
    crep->get_default_table(L);
    guardInit(L, crep->name());
    lua_pop(L, 1);
  }
}

/* The metamethods of luabind's objects all go through one dispatcher, which
   looks for the operator in either operand's class and, when neither has
   it, reports that with its first operand taken for a luabind object. Lua
   hands a binary metamethod the operands in source order, so "text" .. node
   or 1 + mesh would reach it with a plain value first. Such a call comes here
   with the operands swapped, which changes nothing else: neither class has
   the operator, so the dispatcher only raises its error. */
int guardedOperator(lua_State* L) {
  if (!luabind::detail::get_instance(L, 1) && luabind::detail::get_instance(L, 2)) {
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_gettable(L, 2);
    const bool found = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!found) {
      lua_pushvalue(L, 2);
      lua_insert(L, 1);
      lua_remove(L, 3);
    }
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

void guardOperators(lua_State* L) {
  static const char* const binary[] = {"__add", "__sub", "__mul", "__div", "__mod", "__pow",
                                       "__lt",  "__le",  "__eq",  "__concat"};
  lua_rawgeti(L, LUA_REGISTRYINDEX, luabind::detail::class_registry::get_registry(L)->cpp_instance());
  for (const char* op : binary) {
    lua_getfield(L, -1, op);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushstring(L, op);
    lua_pushcclosure(L, guardedOperator, 2);
    lua_setfield(L, -2, op);
  }
  lua_pop(L, 1);
}

}  // namespace

/* Native exceptions need no handler of ours: luabind's call path already
   turns std::logic_error, std::runtime_error, std::exception and thrown
   character strings into "<kind>: '<text>'" script errors, leaves the message
   of a failed Lua call (luabind::error) as it is, and reports anything else as
   "Unknown C++ exception". Registering a handler would change those texts. */
int loadLuaBindings(lua_State* L) {
  using namespace jx::bindings;
  luabind::open(L);
  openNativeAccount(L);
  openMemoryBudget(L);

  luabind::module(L)[
    mathFunctions(),
    vectorFunctions(),
    vec3Class(),
    mat4Class(),
    quatClass()
  ];
  // A class names its bases at registration, so they must exist by then
  // (node before meshnode).
  luabind::module(L, "jx")[
    universeClass(),
    nodeClasses(),
    elementClasses(),
    meshClasses(),
    setClasses()
  ];
  luabind::module(L)[
    primitiveFactories()
  ];
  luabind::module(L, "jx")[
    meshOperators(),
    turtleClass()
  ];
  // Last the point distances into the global table.
  luabind::module(L)[
    geometryFunctions()
  ];
  guardConstructors(L);
  guardOperators(L);
  // luabind keeps its objects' and classes' metatables from scripts, as
  // their metamethods trust their callers; nor are these handed out as the
  // function of a frame.
  const luabind::detail::class_registry* classes = luabind::detail::class_registry::get_registry(L);
  for (const int ref : {classes->cpp_instance(), classes->cpp_class(), classes->lua_class()}) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    debugguard::hideMetamethods(L, -1);
    lua_pop(L, 1);
  }
  return 0;
}

int debugFileAndLine(lua_State* L) {
  // The texts stay on the stack, so the pointers stay valid; nothing here
  // owns memory that an error of Lua's own would skip past.
  const char* msg = lua_tostring(L, -1);
  if (!msg)
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, -1));
  lua_Debug ar;
  if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "nSl", &ar))
    lua_pushfstring(L, " %s", msg);
  else if (ar.name)
    lua_pushfstring(L, "%s:%d(%s %s) %s", ar.short_src, ar.currentline, ar.namewhat, ar.name, msg);
  else
    lua_pushfstring(L, "%s:%d %s", ar.short_src, ar.currentline, msg);
  return 1;
}

}  // namespace jx
