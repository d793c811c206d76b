/*
 * Registers two distance functions as script globals or module entries, wherever the caller places
 * the returned scope.
 */
#include <luabind/luabind.hpp>

#include "jx/script/bindings_detail.h"
#include "jx/script/distances.h"

namespace jx {
namespace bindings {

// The addresses are taken without a cast, so both names must stay single functions: a second
// overload would make them ambiguous here.
luabind::scope geometryFunctions() {
  using luabind::def;
  return
    def("line_exp_point_dist", &line_exp_point_dist_3d),
    def("segment_point_dist", &segment_point_dist_3d);
}

}  // namespace bindings
}  // namespace jx
