#ifndef JX_SCRIPT_BINDINGS_SETS_H
#define JX_SCRIPT_BINDINGS_SETS_H

/* Vertex and face sets as scripts get them: each holds its mesh as well, so
   that the handles inside stay good while the script holds the set or an
   iterator over it, even when nothing else holds the mesh (a loop over the
   set of a temporary mesh). The mesh holds handles but no set, so this
   makes no cycle. */

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "jx/mesh/mesh.h"
#include "jx/script/nativememory.h"

namespace jx {
namespace bindings {

/* The set as a script gets it: holding its mesh, its handles charged to
   the collector and claimed on the universe's live count for as long as
   the set lives (nativememory.h). */
template <class List>
boost::shared_ptr<List> handOutSet(lua_State* L, const boost::shared_ptr<Mesh>& mesh,
                                   const boost::shared_ptr<List>& set) {
  struct Held {
    boost::shared_ptr<Mesh> mesh;
    boost::shared_ptr<List> set;
    MemoryClaim claim;
  };
  boost::shared_ptr<Held> held = boost::make_shared<Held>(Held{mesh, set, MemoryClaim()});
  const std::size_t bytes = setBytes(*set);
  chargeNative(L, bytes);
  holdOnBudget(L, held->claim, bytes);
  // Shares the ownership of all, points at the list.
  return boost::shared_ptr<List>(held, set.get());
}

}  // namespace bindings
}  // namespace jx

#endif
