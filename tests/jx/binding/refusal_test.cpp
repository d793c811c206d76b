// A native command's refusal read under the name the script called it by.

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "jx/binding/refusal.h"

namespace {

// Refuses as a native command does, naming itself "set_size".
void refuse(const std::string& text, lua_State* L) {
  // The script supplies the whole message, so each row decides whether it starts with the
  // command's own name. The state is passed along because the name the script used has to be found
  // there.
  jx::asCalled(L, "set_size", [&] {
    // Throws a plain character pointer, not a std::exception, to show that its text passes through
    // unchanged, own name included.
    if (text == "c-string") throw "set_size: a plain string";
    throw std::runtime_error(text);
  });
}

// One native function is bound under two names, so a difference between their errors comes from
// the name called.
class AsCalled : public ::testing::Test {
protected:
  AsCalled() : L(luaL_newstate()) {
    luaL_openlibs(L);
    luabind::open(L);
    luabind::module(L)[luabind::def("setSize", &refuse), luabind::def("set_size", &refuse)];
  }
  ~AsCalled() override { lua_close(L); }

  std::string run(const std::string& code) {
    if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0) return "no error";
    const std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }

  lua_State* L;
};

// Called as setSize, "set_size: nan is not a finite size" comes out led by "setSize". A local
// alias still reports the bound name, not the variable's.
TEST_F(AsCalled, TheRefusalNamesTheFunctionCalledAndNothingElseChanges) {
  const struct {
    const char* code;
    const char* error;
  } rows[] = {
      {"setSize('set_size: nan is not a finite size')", "std::runtime_error: 'setSize: nan is not a finite size'"},
      {"set_size('set_size: nan is not a finite size')", "std::runtime_error: 'set_size: nan is not a finite size'"},
      {"local alias = setSize alias('set_size: 2 is too large')", "std::runtime_error: 'setSize: 2 is too large'"},
      // Only the name as the refusal's lead, followed by ": ", is the command's.
      {"setSize('set_sizes: two')", "std::runtime_error: 'set_sizes: two'"},
      {"setSize('set_size:two')", "std::runtime_error: 'set_size:two'"},
      {"setSize('set_size')", "std::runtime_error: 'set_size'"},
      {"setSize('Turtle: set_size: no')", "std::runtime_error: 'Turtle: set_size: no'"},
      {"setSize('c-string')", "c-string: 'set_size: a plain string'"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.error, run(r.code)) << r.code;
}

}  // namespace
