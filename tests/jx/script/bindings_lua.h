#ifndef JX_SCRIPT_BINDINGS_LUA_H_TEST
#define JX_SCRIPT_BINDINGS_LUA_H_TEST

/* Helpers of the binding tests: run a snippet in a Lua state and read back
   its results or its error text; check a table of snippets. */

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

namespace jxtest {

/* The results of the chunk, each through tostring, separated by blanks; or
   "error: " and the error text. The stack is left as it was. */
inline std::string runLua(lua_State* L, const std::string& code) {
  const int top = lua_gettop(L);
  if (luaL_loadbuffer(L, code.data(), code.size(), "snippet") != 0 ||
      lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
    const char* e = lua_tostring(L, -1);
    std::string text = std::string("error: ") + (e ? e : "(not a string)");
    lua_settop(L, top);
    return text;
  }
  std::string out;
  for (int i = top + 1; i <= lua_gettop(L); ++i) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (i > top + 1) out += " ";
    out += lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  return out;
}

/* A snippet and what it must give: the whole text, or (prefix) its start. */
struct Case {
  const char* code;
  const char* expected;
  bool prefix;
};

inline void checkCases(lua_State* L, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string got = runLua(L, c.code);
    if (c.prefix)
      EXPECT_EQ(got.substr(0, std::string(c.expected).size()), c.expected) << "snippet: " << c.code << "\ngot: " << got;
    else
      EXPECT_EQ(got, c.expected) << "snippet: " << c.code;
  }
}

}  // namespace jxtest

#endif
