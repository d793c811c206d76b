#ifndef TESTS_JX_SCRIPT_HOST_SUPPORT_H
#define TESTS_JX_SCRIPT_HOST_SUPPORT_H

/* Helpers of the script-host tests: a temporary folder that stands in for
   the executable's folder (with its own core/main.lua) and holds the test
   modules, capture of std::cout and std::cerr, and reading Lua values. */

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "jx/script/memorybudget.h"
#include "jx/script/universe.h"

namespace hosttest {

// A minimal core module: the host needs only its command list function.
const char* const kCore = "function command_list_by_category() return {} end\n";

class TempFolder {
public:
  TempFolder() {
    // Short, so Lua's source names keep the whole path.
    char name[] = "/tmp/jxhostXXXXXX";
    if (!mkdtemp(name)) std::abort();
    mPath = name;
  }
  ~TempFolder() { std::filesystem::remove_all(mPath); }
  const std::string& path() const { return mPath; }
  void write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = std::filesystem::path(mPath) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

private:
  std::string mPath;
};

// Swaps a stream's buffer for the lifetime of the object.
class Capture {
public:
  explicit Capture(std::ostream& os) : mStream(os), mOld(os.rdbuf(mBuffer.rdbuf())) {}
  ~Capture() { mStream.rdbuf(mOld); }
  std::string text() const { return mBuffer.str(); }

private:
  std::ostream& mStream;
  std::ostringstream mBuffer;
  std::streambuf* mOld;
};

/* tostring(expression) evaluated in L, or "error: ..." */
inline std::string eval(lua_State* L, const std::string& expression) {
  const int top = lua_gettop(L);
  const std::string code = "return tostring(" + expression + ")";
  std::string out;
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
    out = "error: ";
  const char* s = lua_tostring(L, -1);
  out += s ? s : "(no text)";
  lua_settop(L, top);
  return out;
}

/* The budget a test gives a universe: what it holds now and room bytes. */
inline void giveRoom(lua_State* L, double room) {
  jx::bindings::memoryBudget(L)->setLimit(static_cast<std::size_t>(jx::bindings::universeHeldBytes(L) + room));
}

// A folder with a core module and a universe for it.
class HostTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder.write("core/main.lua", kCore);
    universe.reset(new jx::Universe(folder.path() + "/"));
  }
  // Writes <name>.lua into the folder (found through the core's pattern).
  void module(const std::string& name, const std::string& code) { folder.write(name + ".lua", code); }
  // The source name Lua gives a line of one of those modules.
  std::string at(const std::string& name, int line) const {
    return folder.path() + "/" + name + ".lua:" + std::to_string(line) + ":";
  }
  lua_State* L() const { return universe->luaState(); }
  std::string eval(const std::string& expression) const { return hosttest::eval(L(), expression); }
  // The text of the runtime_error that f throws, or "no throw".
  template <class F>
  static std::string thrown(F f) {
    try {
      f();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "no throw";
  }

  TempFolder folder;
  std::unique_ptr<jx::Universe> universe;
};

}  // namespace hosttest

#endif
