#include "jx/binding/bounded_heap.h"

#include <algorithm>
#include <stdexcept>

namespace jx {

namespace {

// A userdata of luabind's object record, with Lua's header, and room to
// spare.
const std::size_t kObjectRoom = 1024;

}  // namespace

std::size_t BoundedHeap::room() const {
  const std::size_t bound = least + least / 2;
  return counted() < bound ? bound - counted() : 0;
}

void* BoundedHeap::allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  BoundedHeap* h = static_cast<BoundedHeap*>(ud);
  // Lua 5.1 never asks a shrink to fail.
  if (h->bounded && !h->ours && nsize > osize && nsize - osize >= h->room()) return nullptr;
  void* p = h->alloc(h->ud, ptr, osize, nsize);
  if (p || nsize == 0) {
    h->total = h->total - osize + nsize;
    if (h->ours && nsize > osize) h->outside += nsize - osize;
    // Nothing collects while bounded, so the owner's blocks stay; once
    // unbounded, the count is not read again.
    if (h->bounded) h->least = std::min(h->least, h->counted());
  }
  return p;
}

void requireRoomForObject(lua_State* L) {
  void* ud = nullptr;
  if (lua_getallocf(L, &ud) != &BoundedHeap::allocate) return;
  const BoundedHeap* h = static_cast<const BoundedHeap*>(ud);
  if (h->bounded && h->room() < kObjectRoom) throw std::runtime_error("not enough memory");
}

}  // namespace jx
