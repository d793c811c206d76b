#ifndef TESTS_JX_LIMITS_HEAP_PEAK_H
#define TESTS_JX_LIMITS_HEAP_PEAK_H

/* The bytes that operator new hands out in this program, and their high
   mark (heap_peak.cpp replaces the global operator new and delete). Meshes,
   builders, tables and volumes are all vectors, so a command's peak here is
   its peak of native memory. */

#include <cstddef>

namespace jxtest {

std::size_t heapNow();
/* Memory held besides the heap (bytes > 0) or given back (bytes < 0),
   counted with it: a load's private copy of its file. */
void holdBesides(long long bytes);
/* The high mark since the last call of resetHeapPeak. */
std::size_t heapPeak();
void resetHeapPeak();

/* The most bytes f holds at once beyond what was held before it ran. */
template <class F>
std::size_t peakOf(F f) {
  const std::size_t before = heapNow();
  resetHeapPeak();
  f();
  return heapPeak() - before;
}

}  // namespace jxtest

#endif
