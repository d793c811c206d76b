#ifndef JX_SCRIPT_GROWS_H
#define JX_SCRIPT_GROWS_H

/* The one place where a binding that grows what its universe holds says so,
   and says what it will take. A bound function that makes an object for a
   script (a mesh, a set of handles) or adds to one a script holds (a mesh's
   elements, a turtle's points, states, profiles and tubes) takes a
   parameter of type Grows, which luabind fills in without a script argument
   (as it fills in a lua_State*), and does its work through it:

     MeshPtr cone(double r1, double r2, Segments n, Grows g) {
       return g.make(coneBytes(n), [&] { return P::Cone(r1, r2, n); });
     }

   holds coneBytes(n) against the universe's memory budget first
   (memorybudget.h: refused by name, "cone: would take ...", when it would
   pass what is left), and only then makes the cone, charges it to the
   collector and claims it on the universe's live count (nativememory.h).
   Each way of growing takes the bytes before the work, so a binding cannot
   hand out or grow without saying what it will take; what a command only
   learns as it goes (a load, a surface, a ring query) it asks of the gate
   its work is given, before it sizes anything by it.

   A class a script makes by its constructor (jx.turtle()) claims what a
   new object holds in madeByConstructor beside the class
   (jx/binding/lua_heap.h); tests/jx/script/script_objects_test.cpp holds
   every registered class's objects to what malloc takes for them.

   The declaration shows in the binding's signature ("Grows" in luabind's
   list of candidates), and tests/jx/limits walks the registered interface
   by it: every command so declared is driven until the budget refuses it,
   and one that hands out or changes a sized object without it fails there
   unless it is listed as one that holds no more. */

#include <type_traits>

#include <boost/shared_ptr.hpp>
#include <luabind/luabind.hpp>

#include "jx/mesh/mesh.h"
#include "jx/script/bindings_sets.h"
#include "jx/script/memorybudget.h"
#include "jx/script/nativememory.h"

namespace jx {
namespace bindings {

class Grows {
public:
  explicit Grows(lua_State* L) : mL(L) {}
  lua_State* state() const { return mL; }

  /* Holds bytes against the budget, then hands out what make gives (a
     new mesh). make takes nothing, or the gate (const MemoryGate&). */
  template <class Make>
  auto make(double bytes, Make make) const {
    admit(mL, bytes);
    return handOut(mL, run(make));
  }
  /* The same for a command on an object already claimed: near finds the
     budget without a lookup (a clone, a turtle's mesh). */
  template <class Make>
  auto make(const MemoryClaim& near, double bytes, Make make) const {
    admit(mL, bytes, near);
    return handOut(mL, run(make));
  }
  /* The same for a set of mesh's handles, handed out holding mesh. */
  template <class Make>
  auto makeSet(const boost::shared_ptr<Mesh>& mesh, double bytes, Make make) const {
    admit(mL, bytes, mesh->_claim());
    return handOutSet(mL, mesh, run(make));
  }
  /* Holds bytes against the budget, then runs op, which grows object: what
     it grew by is charged to the collector and claimed (growing). */
  template <class T, class Op>
  decltype(auto) grow(const T& object, double bytes, Op op) const {
    admit(mL, bytes, object._claim());
    return growing(mL, object, op);
  }
  /* The same, claimed but not charged: for growth that a later command
     undoes as often as it is made (a push and its pop), which would have
     the collector run for nothing. */
  template <class T, class Op>
  decltype(auto) growUncharged(const T& object, double bytes, Op op) const {
    admit(mL, bytes, object._claim());
    struct Held {
      lua_State* L;
      const T& object;
      ~Held() { holdOnBudget(L, object._claim(), object.heldBytes()); }
    } held{mL, object};
    return op();
  }

  /* Holds bytes against the budget, then runs op; once op has run, claim
     holds bytes more. For growth known by its figure alone, which no
     collection frees (the universe's scene): nothing is charged. */
  template <class Op>
  void growBy(MemoryClaim& claim, double bytes, Op op) const {
    admit(mL, bytes, claim);
    op();
    holdOnBudget(mL, claim, claim.bytes() + static_cast<std::size_t>(bytes));
  }

private:
  template <class Make>
  auto run(Make& make) const {
    if constexpr (std::is_invocable_v<Make&, const MemoryGate&>) {
      const BudgetGate gate(mL);
      return make(static_cast<const MemoryGate&>(gate));
    } else {
      return make();
    }
  }

  lua_State* mL;
};

/* A factory of a mesh of fixed size (a cube, a sphere), as a binding that
   holds bytes against the budget: Fixed<&f, bytes>::call takes f's
   arguments and the declaration. */
template <auto F, long Bytes>
struct Fixed;
template <class R, class... A, R (*F)(A...), long Bytes>
struct Fixed<F, Bytes> {
  static R call(A... a, Grows g) {
    return g.make(double(Bytes), [&] { return F(a...); });
  }
};

}  // namespace bindings
}  // namespace jx

namespace luabind {

/* The declaration takes no script argument: luabind gives it the state. */
template <>
struct default_converter<jx::bindings::Grows> {
  int consumed_args() const { return 0; }

  template <class U>
  jx::bindings::Grows apply(lua_State* L, U, int) {
    return jx::bindings::Grows(L);
  }

  template <class U>
  static int match(lua_State*, U, int) {
    return 0;
  }

  template <class U>
  void converter_postcall(lua_State*, U, int) {}
};

namespace detail {

template <>
struct type_to_string<jx::bindings::Grows> {
  static void get(lua_State* L) { lua_pushliteral(L, "Grows"); }
};

}  // namespace detail
}  // namespace luabind

#endif
