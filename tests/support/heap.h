#ifndef TESTS_SUPPORT_HEAP_H
#define TESTS_SUPPORT_HEAP_H

/* Bytes of the heap in use, mapped blocks included; the sanitizer build
   asks its own allocator. */

#include <malloc.h>

#include <cstddef>

#include "sanitizers.h"

#if JXTEST_ASAN
// GCC ships no header of the allocator's interface.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace jxtest {

inline size_t heapInUse() {
#if JXTEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

}  // namespace jxtest

#endif
