// Script numbers as native integers of every width and signedness, through
// luabind's conversion: truncated toward zero in range, refused outside it,
// whichever way the function is reached.

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

namespace {

// Binds one echo function per integer type into a Lua state and calls each from script chunks,
// comparing the returned or error text with what is expected. The functions answer in text, so the
// native value is seen digit for digit; passed back as a Lua number, a 64-bit value could be
// rounded to a double. The last test skips the script and converts a stack value directly.
template <class T>
std::string echo(T v) {
  return std::to_string(v);
}
std::string echoChar(signed char v) { return std::to_string(static_cast<int>(v)); }
std::string echoUChar(unsigned char v) { return std::to_string(static_cast<int>(v)); }
std::string one(int) { return "one"; }
std::string two(int, int) { return "two"; }

// Each test gets its own Lua state, built in the constructor and closed in the destructor, so
// nothing a chunk defines reaches another test.
class IntegerArgument : public ::testing::Test {
protected:
  IntegerArgument() : L(luaL_newstate()) {
    luaL_openlibs(L);
    // luabind must be opened in the state before module can register functions in it.
    luabind::open(L);
    luabind::module(L)[
      luabind::def("schar", &echoChar),
      luabind::def("uchar", &echoUChar),
      luabind::def("short", &echo<short>),
      luabind::def("ushort", &echo<unsigned short>),
      luabind::def("int", &echo<int>),
      luabind::def("uint", &echo<unsigned>),
      luabind::def("long", &echo<long>),
      luabind::def("ulong", &echo<unsigned long>),
      luabind::def("size", &echo<std::size_t>),
      luabind::def("llong", &echo<long long>),
      luabind::def("ullong", &echo<unsigned long long>),
      luabind::def("arity", &one),
      luabind::def("arity", &two)
    ];
  }
  ~IntegerArgument() override { lua_close(L); }

  // The result of the chunk, or "error: " and the error text.
  std::string run(const std::string& code) {
    std::string out;
    // A chunk that fails to load is not called. Failure of either step leaves the error value on
    // top of the stack, and success leaves exactly one result (nil if the chunk returns none), so
    // a single pop balances every path.
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) out = "error: ";
    // The text belongs to Lua and may be collected once popped, so it is copied into out first.
    // The pointer is null for values that are neither string nor number, such as nil.
    const char* s = lua_tostring(L, -1);
    out += s ? s : "(no text)";
    lua_pop(L, 1);
    return out;
  }

  lua_State* L;
};

// Builds the whole expected text: "uchar", "256" and "from 0 to 255" give "error:
// std::runtime_error: 'uchar: 256 is not a valid integer argument (from 0 to 255)'".
std::string refused(const std::string& function, const std::string& value, const std::string& range) {
  return "error: std::runtime_error: '" + function + ": " + value + " is not a valid integer argument (" +
         range + ")'";
}

TEST_F(IntegerArgument, EachTypeTakesItsRangeTruncatedAndRefusesTheRest) {
  struct Row {
    const char* function;
    const char* range;
    const char* lowest;  // Lua expressions of the limits and of the first numbers past them
    const char* highest;
    const char* below;
    const char* above;
    const char* lowText;  // the limits as the function gives them back
    const char* highText;
    const char* belowText;  // the refused values as the error gives them
    const char* aboveText;
  };
  // The range applies after truncation: -128.9 becomes -128 and fits a signed char, while -129
  // does not. Doubles from 2^63 up to 2^64 lie 2048 apart, so -2^63 - 1 would round back to the
  // valid -2^63; the first number below it is -2^63 - 2048. The rows for long and size expect
  // 64-bit types.
  const Row rows[] = {
      {"schar", "from -128 to 127", "-128.9", "127.9", "-129", "128", "-128", "127", "-129", "128"},
      {"uchar", "from 0 to 255", "-0.9", "255.9", "-1", "256", "0", "255", "-1", "256"},
      {"short", "from -32768 to 32767", "-32768", "32767", "-32769", "32768", "-32768", "32767", "-32769", "32768"},
      {"ushort", "from 0 to 65535", "0", "65535", "-1", "65536", "0", "65535", "-1", "65536"},
      {"int", "from -2147483648 to 2147483647", "-2^31", "2^31 - 1", "-2^31 - 1", "2^31", "-2147483648",
       "2147483647", "-2147483649", "2147483648"},
      {"uint", "from 0 to 4294967295", "0", "2^32 - 1", "-1", "2^32", "0", "4294967295", "-1", "4294967296"},
      // The 64-bit limits as doubles: -2^63 exactly, and below 2^63 (2^64) the largest double.
      {"long", "from -9223372036854775808 to 9223372036854775807", "-2^63", "2^63 - 1024", "-2^63 - 2048", "2^63",
       "-9223372036854775808", "9223372036854774784", "-9.2233720368548e+18", "9.2233720368548e+18"},
      {"llong", "from -9223372036854775808 to 9223372036854775807", "-2^63", "2^63 - 1024", "-2^63 - 2048",
       "2^63", "-9223372036854775808", "9223372036854774784", "-9.2233720368548e+18", "9.2233720368548e+18"},
      {"ulong", "from 0 to 18446744073709551615", "0", "2^64 - 2048", "-1", "2^64", "0", "18446744073709549568",
       "-1", "1.844674407371e+19"},
      {"size", "from 0 to 18446744073709551615", "-0.5", "2^64 - 2048", "-1", "2^64", "0", "18446744073709549568",
       "-1", "1.844674407371e+19"},
      {"ullong", "from 0 to 18446744073709551615", "0", "2^64 - 2048", "-1", "2^64", "0", "18446744073709549568",
       "-1", "1.844674407371e+19"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.function);
    const std::string f = r.function;
    EXPECT_EQ(r.lowText, run("return " + f + "(" + r.lowest + ")"));
    EXPECT_EQ(r.highText, run("return " + f + "(" + r.highest + ")"));
    EXPECT_EQ(refused(f, r.belowText, r.range), run("return " + f + "(" + r.below + ")"));
    EXPECT_EQ(refused(f, r.aboveText, r.range), run("return " + f + "(" + r.above + ")"));
    // NaN and the infinities have no integer value, so even the widest types must refuse them.
    EXPECT_EQ(refused(f, "nan", r.range), run("return " + f + "(0/0)"));
    EXPECT_EQ(refused(f, "inf", r.range), run("return " + f + "(1/0)"));
    EXPECT_EQ(refused(f, "-inf", r.range), run("return " + f + "(-1/0)"));
  }
  // Rounding down would turn -7.9 into -8; truncation gives -7.
  EXPECT_EQ("7 -7", run("return int(7.9) .. ' ' .. int(-7.9)"));
}

TEST_F(IntegerArgument, TheErrorNamesTheBoundFunctionHoweverItIsReached) {
  const std::string range = "from -2147483648 to 2147483647";
  EXPECT_EQ(refused("int", "3000000000", range), run("local alias = int return alias(3e9)"));
  // Here pcall catches the error, so the chunk itself succeeds and run adds no prefix; select
  // drops the false status, and the test puts "error: " in front to compare the same text.
  EXPECT_EQ(refused("int", "3000000000", range), "error: " + run("return select(2, pcall(int, 3e9))"));
  // The number picks its overload as before; only then is it refused.
  EXPECT_EQ(refused("arity", "4294967304", range), run("return arity(1, 2^32 + 8)"));
  EXPECT_EQ("two", run("return arity(1, 2)"));
  EXPECT_EQ("one", run("return arity(-2^31)"));
}

TEST_F(IntegerArgument, NativeCastsRefuseToo) {
  // This is 2^32 + 8, which would pass for 8 if only its low 32 bits were kept.
  lua_pushnumber(L, 4294967304.0);
  // The object keeps its own reference to the value, so the stack slot can be popped at once. It
  // is destroyed at the end of the test body, before the fixture closes the state it refers to.
  luabind::object big(luabind::from_stack(L, -1));
  lua_pop(L, 1);
  EXPECT_THROW(luabind::object_cast<int>(big), std::runtime_error);
  EXPECT_EQ(4294967304LL, luabind::object_cast<long long>(big));
}

}  // namespace
