/* Counting replacements of the global operator new and delete. Each block
   carries its size in a header of its own, so that every form of delete
   (sized or not) counts back exactly what its new counted. */

#include "heap_peak.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> gNow(0), gPeak(0);

// Room for the size that keeps the block aligned for any type.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void add(std::size_t n) {
  const std::size_t now = gNow.fetch_add(n) + n;
  std::size_t peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}

void* take(std::size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  add(n);
  return static_cast<char*>(p) + kHeader;
}

void give(void* q) {
  if (!q) return;
  void* p = static_cast<char*>(q) - kHeader;
  gNow.fetch_sub(*static_cast<std::size_t*>(p));
  std::free(p);
}

}  // namespace

namespace jxtest {

std::size_t heapNow() { return gNow.load(); }
void holdBesides(long long bytes) {
  if (bytes < 0) gNow.fetch_sub(static_cast<std::size_t>(-bytes));
  else add(static_cast<std::size_t>(bytes));
}
std::size_t heapPeak() { return gPeak.load(); }
void resetHeapPeak() { gPeak.store(gNow.load()); }

}  // namespace jxtest

void* operator new(std::size_t n) { return take(n); }
void* operator new[](std::size_t n) { return take(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return take(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return take(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
