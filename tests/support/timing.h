#ifndef TESTS_SUPPORT_TIMING_H
#define TESTS_SUPPORT_TIMING_H

/* What tests that bound a cost measure with: CPU time of the thread, which
   other work on the machine does not add to, and the median of a run of
   measures, which a few disturbed ones do not move. */

#include <time.h>

#include <algorithm>
#include <vector>

namespace jxtest {

inline double threadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace jxtest

#endif
