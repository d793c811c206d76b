#include "jx/binding/lua_heap.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "jx/common/heldmemory.h"

namespace jx {

namespace {

// A userdata of luabind's object record, with Lua's header, and room to
// spare.
const std::size_t kObjectRoom = 1024;

// What the C library's malloc takes for n bytes: n and a size word,
// rounded up to 16, at least 32.
inline std::size_t taken(std::size_t n) {
  return n == 0 ? 0 : std::max<std::size_t>(32, (n + 23) & ~std::size_t(15));
}

// A heap held to no budget yet.
std::shared_ptr<const HeldCount> unlimited() {
  auto c = std::make_shared<HeldCount>();
  c->limit = std::numeric_limits<std::size_t>::max();
  return c;
}

}  // namespace

LuaHeap::LuaHeap() : mCount(unlimited()) {}

LuaHeap::~LuaHeap() = default;

LuaHeap* LuaHeap::of(lua_State* L) {
  void* ud = nullptr;
  return lua_getallocf(L, &ud) == &LuaHeap::allocate ? static_cast<LuaHeap*>(ud) : nullptr;
}

void LuaHeap::holdAgainst(std::shared_ptr<const HeldCount> count) {
  if (count) mCount = std::move(count);
}

bool LuaHeap::refuses(std::size_t osize, std::size_t nsize) const {
  if (ours) return false;
  const bool native = mMode == Mode::kNative;
  const std::size_t held = mTaken + taken(nsize) - taken(osize) + mCount->bytes;
  if (held + (native ? 0 : kReserve) > mCount->limit) return true;
  if (!mBounded) return false;
  const std::size_t grown = mLua - mOutside + (nsize - osize);
  return grown >= mLeast + (native ? mLeast / 4 * 3 : mLeast / 2);
}

void LuaHeap::count(std::size_t osize, std::size_t nsize) {
  mLua = mLua - osize + nsize;
  mTaken = mTaken - taken(osize) + taken(nsize);
  if (!mBounded) return;
  if (ours && nsize > osize) mOutside += nsize - osize;
  // Nothing collects while bounded, so the owner's blocks stay.
  mLeast = std::min(mLeast, mLua - mOutside);
}

void* LuaHeap::allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  LuaHeap* h = static_cast<LuaHeap*>(ud);
  if (nsize == 0) {
    std::free(ptr);
    h->count(osize, 0);
    return nullptr;
  }
  // Lua 5.1 never asks a shrink to fail.
  if (nsize > osize && h->mMode != Mode::kHost && h->refuses(osize, nsize)) return nullptr;
  void* p = std::realloc(ptr, nsize);
  if (p) h->count(osize, nsize);
  return p;
}

std::size_t LuaHeap::room() const {
  const std::size_t held = mTaken + mCount->bytes + kReserve;
  std::size_t r = held < mCount->limit ? mCount->limit - held : 0;
  if (mBounded) {
    const std::size_t bound = mLeast + mLeast / 2, counted = mLua - mOutside;
    r = std::min(r, counted < bound ? bound - counted : 0);
  }
  return r;
}

void LuaHeap::beginClosing() {
  mOutside = 0;
  mLeast = mLua;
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

int nativeCalls(lua_State* L) {
  LuaHeap* h = LuaHeap::of(L);
  if (!h) return -1;
  const LuaHeap::Mode before = h->mode();
  if (before == LuaHeap::Mode::kScripts) h->enter(LuaHeap::Mode::kNative);
  return static_cast<int>(before);
}

void nativeReturns(lua_State* L, int before) {
  if (before < 0) return;
  if (LuaHeap* h = LuaHeap::of(L)) h->enter(static_cast<LuaHeap::Mode>(before));
}

void requireRoomForObject(lua_State* L) {
  const LuaHeap* h = LuaHeap::of(L);
  if (!h || h->mode() == LuaHeap::Mode::kHost || h->ours) return;
  if (h->room() < kObjectRoom) throw std::runtime_error("not enough memory");
}

std::size_t luaHeapBytes(lua_State* L) {
  if (const LuaHeap* h = LuaHeap::of(L)) return h->bytes();
  return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) << 10 | static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
}

}  // namespace jx
