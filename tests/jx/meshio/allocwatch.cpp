/* The replaced global operator new of this test binary (allocwatch.h). */

#include "allocwatch.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Keeps the figures of AllocWatch in process-wide atomics: watched() adds up and may refuse
// requests only between a watch's constructor and destructor, and forwards the rest to the
// replaced definition. With one set of figures, only one watch can live at a time.
std::atomic<bool> gWatching(false);
std::atomic<std::size_t> gBudget(0), gLargest(0), gTotal(0);

typedef void* (*NewFunction)(std::size_t);

/* The definition this one replaces: the next in the lookup order. */
NewFunction next(const char* symbol) {
  void* f = dlsym(RTLD_NEXT, symbol);
  if (!f) std::abort();
  return reinterpret_cast<NewFunction>(f);
}

void* watched(std::size_t n, NewFunction forward) {
  if (gWatching.load(std::memory_order_relaxed)) {
    gTotal += n;
    std::size_t largest = gLargest.load();
    // A failed exchange reloads largest, so the loop also ends when another thread has stored a
    // bigger request.
    while (n > largest && !gLargest.compare_exchange_weak(largest, n)) {
    }
    if (n > gBudget.load()) throw std::bad_alloc();
  }
  return forward(n);
}

}  // namespace

void* operator new(std::size_t n) {
  static const NewFunction forward = next("_Znwm");
  return watched(n, forward);
}

void* operator new[](std::size_t n) {
  static const NewFunction forward = next("_Znam");
  return watched(n, forward);
}

namespace jxtest {

AllocWatch::AllocWatch(std::size_t budget) {
  gBudget = budget;
  gLargest = 0;
  gTotal = 0;
  // Switched on last, so no request is counted against old figures.
  gWatching = true;
}

AllocWatch::~AllocWatch() { gWatching = false; }

std::size_t AllocWatch::largest() const { return gLargest.load(); }
std::size_t AllocWatch::total() const { return gTotal.load(); }

}  // namespace jxtest
