#ifndef JX_SCRIPT_BINDINGS_DETAIL_H
#define JX_SCRIPT_BINDINGS_DETAIL_H

/* The registration groups of loadLuaBindings. Each group lives in its own
   unit so that the heavy luabind templates compile in parallel; a new group
   is a function here, a unit beside the others and one line in
   loadLuaBindings. */

#include <luabind/scope.hpp>

namespace jx {
namespace bindings {

// Into the global table.
luabind::scope mathFunctions();   // noise, random, shaping, spheroid functions
luabind::scope vectorFunctions(); // normalise, cross, dot, distance, length, lerp, slerp on vec3
luabind::scope vec3Class();
luabind::scope mat4Class();
luabind::scope quatClass();
luabind::scope primitiveFactories(); // cube, sphere, ..., iso
luabind::scope geometryFunctions();  // line_exp_point_dist, segment_point_dist

// Into the table jx.
luabind::scope universeClass();
luabind::scope nodeClasses();     // node, meshnode
luabind::scope elementClasses();  // vertex, face, pos
luabind::scope meshClasses();     // mesh with load and primitives nested
luabind::scope setClasses();      // vertexset, faceset
luabind::scope meshOperators();   // _extrude, split_edge, nloop, ring queries
luabind::scope turtleClass();

}  // namespace bindings
}  // namespace jx

#endif
