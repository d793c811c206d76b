#ifndef TESTS_SUPPORT_TIMING_H
#define TESTS_SUPPORT_TIMING_H

/* What tests that bound a cost measure with: CPU time of the thread, which
   other work on the machine does not add to, the time the thread waited for
   a processor, which it does, and the median of a run of measures, which a
   few disturbed ones do not move. */

#include <time.h>

#include <cstdio>

#include <algorithm>
#include <vector>

namespace jxtest {

inline double threadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

/* How long the calling thread has waited, ready to run, for a processor
   that other work held: what a busy machine adds to a wall-clock span of
   this thread. 0 where the system does not tell. */
inline double threadWaitSeconds() {
  std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
  if (!f) return 0.0;
  unsigned long long running = 0, waiting = 0;
  const bool read = std::fscanf(f, "%llu %llu", &running, &waiting) == 2;
  std::fclose(f);
  return read ? waiting / 1e9 : 0.0;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace jxtest

#endif
