#ifndef TESTS_SUPPORT_LOOP_REFERENCE_H
#define TESTS_SUPPORT_LOOP_REFERENCE_H

/* The edge-loop ordering as it was first written, kept to hold the linear
   one to (the tests) and to measure it against (bench_operators): for each
   loop vertex, the faces are scanned from the first and the remaining ring
   searched from its start, so its time is the ring's length times its
   faces'. */

#include <algorithm>
#include <cstddef>
#include <vector>

#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshoperators_vcg.h"

namespace jxtest {

/* As jx::Extrude::orderLoop; steps counts the faces scanned and the
   remaining vertices compared. */
inline std::vector<jx::VertexImpl*> scanningLoopOrder(const std::vector<jx::VertexImpl*>& ring,
                                                      const std::vector<jx::FaceImpl*>& faces,
                                                      std::size_t& steps) {
  std::vector<jx::VertexImpl*> loop;
  if (ring.empty()) return loop;
  std::vector<jx::VertexImpl*> remaining(ring.begin() + 1, ring.end());
  jx::VertexImpl* current = ring.front();
  loop.push_back(current);
  while (!remaining.empty()) {
    std::vector<jx::VertexImpl*>::iterator found = remaining.end();
    for (std::size_t k = 0; k < faces.size() && found == remaining.end(); ++k) {
      ++steps;
      int i = -1;
      for (int c = 0; c < 3 && i < 0; ++c)
        if (faces[k]->V(c) == current) i = c;
      if (i >= 0) {
        found = std::find(remaining.begin(), remaining.end(), faces[k]->V((i + 1) % 3));
        steps += static_cast<std::size_t>(std::min(found, remaining.end() - 1) - remaining.begin()) + 1;
      }
    }
    if (found == remaining.end()) throw jx::Extrude::kNoNextVertex;
    current = *found;
    remaining.erase(found);
    loop.push_back(current);
  }
  return loop;
}

inline std::vector<jx::VertexImpl*> scanningLoopOrder(const std::vector<jx::VertexImpl*>& ring,
                                                      const std::vector<jx::FaceImpl*>& faces) {
  std::size_t steps = 0;
  return scanningLoopOrder(ring, faces, steps);
}

}  // namespace jxtest

#endif
