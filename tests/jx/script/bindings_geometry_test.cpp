// The point distances as scripts call them: the values, the order in which
// the components reach the routines, arguments left as they were, and a
// wrong argument refused as a script error rather than ending the program.

#include <gtest/gtest.h>
#include <lua.hpp>

#include "jx/script/bindings.h"
#include "jx/script/bindings_lua.h"

namespace {

class GeometryBindings : public ::testing::Test {
protected:
  GeometryBindings() : L(luaL_newstate()) {
    luaL_openlibs(L);
    EXPECT_EQ(jx::loadLuaBindings(L), 0);
  }
  ~GeometryBindings() override { lua_close(L); }

  lua_State* L;
};

TEST_F(GeometryBindings, PointDistances) {
  jxtest::checkCases(L, {
    {"return segment_point_dist(vec3(0,0,0), vec3(1,0,0), vec3(0.5,2,0))", "2", false},
    {"return line_exp_point_dist(vec3(0,0,0), vec3(0,0,0), vec3(3,4,0))", "5", false},
    // Beyond p2 on the line: the segment measures to p2, the line gives 0.
    {"return segment_point_dist(vec3(0,0,0), vec3(1,0,0), vec3(3,0,0)), "
     "line_exp_point_dist(vec3(0,0,0), vec3(1,0,0), vec3(3,0,0))", "2 0", false},
    {"return segment_point_dist(vec3(1,2,2), vec3(1,2,2), vec3(1,5,6))", "5", false},
    {"return segment_point_dist(vec3(1,1,1), vec3(1,1,1), vec3(1,1,1)), "
     "line_exp_point_dist(vec3(1,1,1), vec3(1,1,1), vec3(1,1,1))", "0 0", false},
    // Each argument's x, y, z in order, and the arguments in order: the
    // carrier runs along z here, the point lies beyond p2.
    {"return line_exp_point_dist(vec3(1,1,1), vec3(1,1,3), vec3(4,5,7)), "
     "segment_point_dist(vec3(1,1,1), vec3(1,1,3), vec3(4,5,7)), "
     "segment_point_dist(vec3(1,1,3), vec3(1,1,1), vec3(4,5,7))", "5 6.4031242374328 6.4031242374328", false},
    {"return segment_point_dist(vec3(1,1,1), vec3(1,1,3), vec3(4,5,-2)) == math.sqrt(34)", "true", false},
    {"local a, b, p = vec3(0,0,0), vec3(1,0,0), vec3(5,3,4)\n"
     "local d, e = line_exp_point_dist(a, b, p), segment_point_dist(a, b, p)\n"
     "return d, e == math.sqrt(41), a, b, p", "5 true vec3(0,0,0) vec3(1,0,0) vec3(5,3,4)", false},
    {"return segment_point_dist(vec3(0,0,0), 1, vec3(0,0,0))", "error: No matching overload found, candidates:\n", true},
    {"return line_exp_point_dist(vec3(0,0,0), vec3(1,0,0))", "error: No matching overload found, candidates:\n", true},
    {"return line_exp_point_dist(nil, vec3(1,0,0), vec3(0,1,0))", "error: No matching overload found, candidates:\n",
     true},
  });
}

}  // namespace
