#include "jx/binding/lua_heap.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "jx/binding/refusal.h"
#include "jx/common/heldmemory.h"

namespace jx {

namespace {

// A userdata of luabind's object record, with Lua's header, and room to
// spare.
const std::size_t kObjectRoom = 1024;


// Lua's own count of L's heap.
std::size_t luaCount(lua_State* L) {
  return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) << 10 | static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
}

// A heap held to no budget yet.
std::shared_ptr<const HeldCount> unlimited() {
  auto c = std::make_shared<HeldCount>();
  c->limit = std::numeric_limits<std::size_t>::max();
  return c;
}

}  // namespace

LuaHeap::LuaHeap() : mCount(unlimited()), mHeld(mCount.get()) {}

LuaHeap::~LuaHeap() = default;

void LuaHeap::holdAgainst(std::shared_ptr<const HeldCount> count) {
  if (!count) return;
  mCount = std::move(count);
  mHeld = mCount.get();
  mMachineLine = mHeld->machine ? 0 : std::size_t(-1);
}

bool LuaHeap::machineAdmits(std::size_t used, std::size_t bytes) {
  const MachineRoom* machine = mHeld->machine;
  if (!machine) {
    mMachineLine = std::size_t(-1);
    return true;
  }
  if (machine->left(double(used), double(bytes)) < double(bytes) + double(mSlack)) return false;
  mMachineLine = used + bytes + kMachineStep;
  return true;
}

// Past the budget's line, or bounded: the whole rule.
bool LuaHeap::refuses(std::size_t osize, std::size_t nsize, std::size_t grown) {
  if (ours || mMode == Mode::kHost) return false;
  const std::size_t used = mTaken + mHeld->bytes;
  if (used + grown + mSlack > mHeld->limit) return true;
  if (used + grown > mMachineLine && !machineAdmits(used, grown)) return true;
  if (!mBounded) return false;
  const std::size_t least = mLeast + (mMode == Mode::kNative ? mLeast / 4 * 3 : mLeast / 2);
  return mLua - mOutside + (nsize - osize) >= least;
}

// The whole of allocate, for what its short way leaves: the close's
// bound, and growth past the budget's line.
void* LuaHeap::allocateInFull(void* ptr, std::size_t osize, std::size_t nsize) {
  const std::size_t grown = taken(nsize) - taken(osize);
  // Lua 5.1 never asks a shrink to fail.
  if (nsize > osize && refuses(osize, nsize, grown)) {
    mRefused = true;
    return nullptr;
  }
  mTaken += grown;
  if (mBounded) {
    mLua = mLua - osize + nsize;
    if (ours && nsize > osize) mOutside += nsize - osize;
    // Nothing collects while bounded, so the owner's blocks stay.
    mLeast = std::min(mLeast, mLua - mOutside);
  }
  if (nsize == 0) {
    std::free(ptr);
    return nullptr;
  }
  return std::realloc(ptr, nsize);
}

void* LuaHeap::allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  LuaHeap* h = static_cast<LuaHeap*>(ud);
  if (h->mBounded) return h->allocateInFull(ptr, osize, nsize);
  if (nsize == 0) {
    h->mTaken -= taken(osize);
    std::free(ptr);
    return nullptr;
  }
  const std::size_t grown = taken(nsize) - taken(osize);
  if (nsize > osize && h->mMode != Mode::kHost) {
    const std::size_t used = h->mTaken + grown + h->mHeld->bytes;
    if (used + h->mSlack > h->mHeld->limit || used > h->mMachineLine) return h->allocateInFull(ptr, osize, nsize);
  }
  // Counted first, so that the call is the last thing done: should malloc
  // itself fail, the growth stays counted, a few bytes on the safe side.
  h->mTaken += grown;
  return std::realloc(ptr, nsize);
}

std::size_t LuaHeap::room() const {
  const std::size_t held = mTaken + mCount->bytes + kReserve;
  std::size_t r = held < mCount->limit ? mCount->limit - held : 0;
  if (mBounded) {
    const std::size_t line = mLeast + mLeast / 2, counted = mLua - mOutside;
    r = std::min(r, counted < line ? line - counted : 0);
  }
  return r;
}

void LuaHeap::beginClosing(lua_State* L) {
  mLua = mLeast = luaCount(L);
  mOutside = 0;
  mBounded = true;
}

int protectedCall(lua_State* L, int nargs, int nresults, int errfunc) {
  LuaHeap* h = LuaHeap::of(L);
  if (!h) return lua_pcall(L, nargs, nresults, errfunc);
  const LuaHeap::Mode before = h->enter(LuaHeap::Mode::kScripts);
  const int status = lua_pcall(L, nargs, nresults, errfunc);
  h->enter(before);
  return status;
}

int protectedCall(lua_State* L, lua_CFunction f, void* ud) {
  LuaHeap* h = LuaHeap::of(L);
  if (!h) return lua_cpcall(L, f, ud);
  const LuaHeap::Mode before = h->enter(LuaHeap::Mode::kScripts);
  const int status = lua_cpcall(L, f, ud);
  h->enter(before);
  return status;
}

bool LuaHeap::admits(std::size_t bytes) {
  if (mMode == Mode::kHost || ours) return true;
  if (room() < bytes) return false;
  const std::size_t used = mTaken + mHeld->bytes;
  return used + bytes <= mMachineLine || machineAdmits(used, bytes);
}

LuaHeap* requireRoomForObject(lua_State* L, std::size_t bytes) {
  LuaHeap* h = LuaHeap::of(L);
  if (h && !h->admits(kObjectRoom + bytes)) {
    h->noteRefusal();
    // Lua's words, after the command's name: a full heap names nothing else.
    refuseArgument(L, "not enough memory");
  }
  return h;
}

std::size_t luaHeapBytes(lua_State* L) {
  if (const LuaHeap* h = LuaHeap::of(L)) return h->bytes();
  return luaCount(L);
}

}  // namespace jx
