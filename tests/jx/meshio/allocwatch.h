#ifndef TESTS_JX_MESHIO_ALLOCWATCH_H
#define TESTS_JX_MESHIO_ALLOCWATCH_H

/* What a piece of code asks operator new for. This test binary replaces
   the global operator new (and new[]): each request goes on to the one it
   replaced (the runtime's, or the sanitizer's), and while a watch lives it
   is also added up. A request above the watch's budget is refused with
   std::bad_alloc instead, so that a reservation by a lying count shows as
   a figure rather than as the allocator aborting the process. */

#include <cstddef>

namespace jxtest {

class AllocWatch {
public:
  explicit AllocWatch(std::size_t budget);
  ~AllocWatch();
  AllocWatch(const AllocWatch&) = delete;
  AllocWatch& operator=(const AllocWatch&) = delete;

  std::size_t largest() const;  // the largest single request
  std::size_t total() const;    // every request added up, frees not taken off
};

}  // namespace jxtest

#endif
