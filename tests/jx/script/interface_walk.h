#ifndef TESTS_JX_SCRIPT_INTERFACE_WALK_H
#define TESTS_JX_SCRIPT_INTERFACE_WALK_H

/* Walks what a universe's Lua state holds of the script interface, as
   registered (not as listed): the globals that a bare state lacks, the
   members of jx, the static members of classes (functions and classes kept
   in a class, "jx.mesh.load") and the members of every class's table. */

#include <functional>
#include <set>
#include <string>

#include <lua.hpp>
#include <luabind/detail/class_rep.hpp>

namespace jxtest {

struct InterfaceWalk {
  /* A value by its path ("noise", "jx.node", "jx.mesh.primitives.cube"),
     at the absolute stack index. Classes are visited too, then their
     members. */
  std::function<void(const std::string& path, int index)> value;
  /* An entry of a class's table (methods, properties, constructors and
     operators under their "__" names), at the absolute stack index;
     inherited when a base class holds the same entry. */
  std::function<void(luabind::detail::class_rep* crep, const std::string& key, int index, bool inherited)> member;
};

/* Globals that are not the interface's own commands: the universe's, the
   core module's, and luabind's facility for classes written in Lua. */
inline const std::set<std::string>& nonInterfaceGlobals() {
  static const std::set<std::string> names = {"jxerrorfunc", "jxu", "command_list_by_category", "jx",
                                              "class", "property", "super"};
  return names;
}

namespace detail {

inline void visitClass(lua_State* L, int idx, const std::string& path, const InterfaceWalk& walk) {
  auto* crep = static_cast<luabind::detail::class_rep*>(lua_touserdata(L, idx));
  crep->get_table(L);
  int table = lua_gettop(L);
  for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1)) {
    if (lua_type(L, -2) != LUA_TSTRING) continue;
    const std::string key = lua_tostring(L, -2);
    bool inherited = false;
    for (auto* base : crep->bases()) {
      base->get_table(L);
      lua_getfield(L, -1, key.c_str());
      inherited = inherited || lua_rawequal(L, -1, -3);
      lua_pop(L, 2);
    }
    if (walk.member) walk.member(crep, key, lua_gettop(L), inherited);
  }
  lua_pop(L, 1);
  crep->get_default_table(L);
  table = lua_gettop(L);
  for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1)) {
    if (lua_type(L, -2) != LUA_TSTRING) continue;
    const std::string child = path + "." + lua_tostring(L, -2);
    if (walk.value) walk.value(child, lua_gettop(L));
    if (luabind::detail::is_class_rep(L, -1)) visitClass(L, lua_gettop(L), child, walk);
  }
  lua_pop(L, 1);
}

inline void visit(lua_State* L, const std::string& path, const InterfaceWalk& walk) {
  if (walk.value) walk.value(path, lua_gettop(L));
  if (luabind::detail::is_class_rep(L, -1)) visitClass(L, lua_gettop(L), path, walk);
}

}  // namespace detail

inline void walkInterface(lua_State* L, const InterfaceWalk& walk) {
  const int top = lua_gettop(L);
  lua_State* bare = luaL_newstate();
  luaL_openlibs(bare);
  for (lua_pushnil(L); lua_next(L, LUA_GLOBALSINDEX); lua_pop(L, 1)) {
    if (lua_type(L, -2) != LUA_TSTRING) continue;
    const std::string key = lua_tostring(L, -2);
    lua_getglobal(bare, key.c_str());
    const bool builtin = !lua_isnil(bare, -1);
    lua_pop(bare, 1);
    if (builtin || nonInterfaceGlobals().count(key)) continue;
    detail::visit(L, key, walk);
  }
  lua_close(bare);
  lua_getglobal(L, "jx");
  const int jx = lua_gettop(L);
  for (lua_pushnil(L); lua_next(L, jx); lua_pop(L, 1))
    if (lua_type(L, -2) == LUA_TSTRING) detail::visit(L, std::string("jx.") + lua_tostring(L, -2), walk);
  lua_settop(L, top);
}

}  // namespace jxtest

#endif
