// The functions of Lua's libraries that a universe holds in place of Lua's
// own: the one table that names them and the state agree, and what a
// replacement refuses it refuses by name.
#include "host_support.h"

#include <set>
#include <string>

#include "bindings_lua.h"
#include "jx/script/replacedfunctions.h"

namespace {

using hosttest::HostTest;

// The function at the top of L's stack as Lua's C function, or null.
lua_CFunction functionAt(lua_State* L) { return lua_iscfunction(L, -1) ? lua_tocfunction(L, -1) : nullptr; }

// The function in row's place in L; null where there is none.
lua_CFunction inPlace(lua_State* L, const jx::ReplacedFunction& row) {
  if (!jx::pushPlace(L, row)) return nullptr;
  lua_rawget(L, -2);
  const lua_CFunction f = functionAt(L);
  lua_pop(L, 2);
  return f;
}

/* Each row's function stands in its place in a universe's state, where a
   plain Lua state has one of Lua's own; and every function of Lua's
   libraries (each library's fields, and package.loaders) that is not the
   plain state's in the universe is a row of the table. */
TEST_F(HostTest, TheTableOfReplacedFunctionsIsWhatDiffersFromLua) {
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  std::set<std::string> rows;
  for (std::size_t i = 0; i < jx::kReplacedFunctionCount; ++i) {
    const jx::ReplacedFunction& row = jx::kReplacedFunctions[i];
    SCOPED_TRACE(row.where);
    EXPECT_TRUE(rows.insert(row.where).second) << "twice in the table";
    EXPECT_EQ(inPlace(L(), row), row.function);
    const lua_CFunction luas = inPlace(plain, row);
    EXPECT_NE(luas, nullptr);
    EXPECT_NE(luas, row.function);
    EXPECT_NE(std::string(row.adds), "");
  }
  std::set<std::string> differ;
  lua_getfield(plain, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L(), LUA_REGISTRYINDEX, "_LOADED");
  lua_pushnil(plain);
  while (lua_next(plain, -2)) {
    if (lua_type(plain, -2) == LUA_TSTRING && lua_istable(plain, -1)) {
      const std::string library = lua_tostring(plain, -2);
      lua_getfield(L(), -1, library.c_str());
      lua_pushnil(plain);
      while (lua_next(plain, -2)) {
        if (lua_type(plain, -2) == LUA_TSTRING && lua_isfunction(plain, -1)) {
          const std::string name = lua_tostring(plain, -2);
          lua_getfield(L(), -1, name.c_str());
          if (functionAt(L()) != functionAt(plain)) differ.insert(library == "_G" ? name : library + "." + name);
          lua_pop(L(), 1);
        }
        lua_pop(plain, 1);
      }
      lua_pop(L(), 1);
    }
    lua_pop(plain, 1);
  }
  lua_pop(L(), 1);
  lua_pop(plain, 1);
  lua_getglobal(plain, "package");
  lua_getfield(plain, -1, "loaders");
  lua_getfield(L(), LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L(), -1, "package");
  lua_getfield(L(), -1, "loaders");
  const int loaders = static_cast<int>(lua_objlen(plain, -1));
  EXPECT_EQ(static_cast<int>(lua_objlen(L(), -1)), loaders);
  for (int i = 1; i <= loaders; ++i) {
    lua_rawgeti(plain, -1, i);
    lua_rawgeti(L(), -1, i);
    if (functionAt(L()) != functionAt(plain)) differ.insert("package.loaders[" + std::to_string(i) + "]");
    lua_pop(L(), 1);
    lua_pop(plain, 1);
  }
  lua_pop(L(), 3);
  lua_close(plain);
  EXPECT_EQ(differ, rows);
}

/* debug.setmetatable gives no table to a userdata that newproxy did not
   make, whatever made it: a finaliser put there would run where no watch
   reaches it. The script gets one line naming the route, and the object
   keeps its metatable and works on. */
TEST_F(HostTest, AMetatableForAUserdataTheHostMadeIsRefused) {
  const struct {
    const char* name;
    const char* object;
    const char* works;  // an expression that uses it afterwards
  } rows[] = {
      {"a file", "io.stdout", "io.type(io.stdout)"},
      {"a script object", "vec3(1, 2, 3)", "vec3(1, 2, 3).y"},
      {"a class", "vec3", "vec3(1, 2, 3).z"},
      {"a set", "cube():select_all_vertices()", "type(cube():select_all_vertices().all)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string object = row.object;
    EXPECT_EQ(eval("type(" + object + ")"), "userdata");
    for (const std::string& table : {std::string("{}"), std::string("{__gc = function() end}")}) {
      const std::string said = eval("select(2, pcall(debug.setmetatable, " + object + ", " + table + "))");
      EXPECT_EQ(said,
                "debug.setmetatable: a userdata that newproxy did not make keeps its own metatable (a finaliser set "
                "there would run unwatched)");
    }
    EXPECT_EQ(eval("debug.getmetatable(" + object + ") ~= nil"), "true");
    EXPECT_NE(eval(row.works).substr(0, 6), "error:") << eval(row.works);
  }
}

}  // namespace
