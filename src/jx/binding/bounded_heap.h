#ifndef JX_BINDING_BOUNDED_HEAP_H
#define JX_BINDING_BOUNDED_HEAP_H

/* A Lua heap whose growth is bounded (the closing state's, closing.h), and
   room in it for the script objects luabind makes.

   luabind makes a script object's C++ object first and its userdata after.
   Were the userdata refused there, Lua's memory error would leave by
   longjmp past the object just made, which nothing frees then. So the
   build's copy of luabind's make_instance.hpp asks requireRoomForObject
   first, where a C++ exception still unwinds and frees what was made: an
   object is refused whole, and luabind reports it as any native failure.
   Seen by luabind's units and ours alike: the standard library and Lua
   only. */

#include <cstddef>

extern "C" {
#include <lua.h>
}

namespace jx {

/* The user data of allocate, a Lua allocator standing in front of the
   state's own that counts Lua's heap as Lua does and, while bounded,
   refuses growth to half the least heap seen again. The owner's own
   blocks are neither refused nor counted by the bound: what they take
   leaves the scripts' room as it was, and the room of the natives that
   run after them (a script object's finaliser may need a few bytes to
   free its object). */
struct BoundedHeap {
  lua_Alloc alloc;  // the state's own allocator and its user data
  void* ud;
  std::size_t total;    // Lua's heap in bytes
  std::size_t outside;  // of which the owner's own, grown while ours
  std::size_t least;    // the least the bound counted since it began
  bool bounded;         // growth is refused past the bound
  bool ours;            // the owner's own bookkeeping

  static void* allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize);
  /* Bytes the heap may still grow by while bounded. */
  std::size_t room() const;
  /* The heap the bound counts. */
  std::size_t counted() const { return total - outside; }
};

/* Throws std::runtime_error "not enough memory" (Lua's own words, a
   string Lua keeps, so reporting it allocates nothing) when L's heap is
   bounded and has too little room left for a script object's userdata. */
void requireRoomForObject(lua_State* L);

}  // namespace jx

#endif
