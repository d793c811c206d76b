#ifndef TESTS_JX_LIMITS_LUA_RUN_H
#define TESTS_JX_LIMITS_LUA_RUN_H

#include <string>

#include <lua.hpp>

namespace jxtest {

/* Runs code in L, protected: "" when it ran, else Lua's message. */
inline std::string run(lua_State* L, const std::string& code) {
  if (luaL_loadbuffer(L, code.data(), code.size(), "row") == 0 && lua_pcall(L, 0, 0, 0) == 0) return "";
  const char* e = lua_tostring(L, -1);
  std::string text = e ? e : "(no text)";
  lua_pop(L, 1);
  return text;
}

}  // namespace jxtest

#endif
