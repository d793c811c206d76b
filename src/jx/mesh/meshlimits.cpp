#include "jx/mesh/meshlimits.h"

#include "jx/common/costlimits.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"

namespace jx {

static_assert(limits::kMaxSubdivisionFaces == 12000000, "the text below names the limit");
const char* const kTooManySubdivisionFaces = "Mesh: Subdivision would make more than 12 million faces!";

int subdivisionPasses(const Mesh& m, int n) {
  long faces = m._impl()->fn;
  if (faces <= 0) return n > 0 ? 1 : n;
  for (int i = 0; i < n; ++i) {
    faces *= 4;
    if (faces > limits::kMaxSubdivisionFaces) throw kTooManySubdivisionFaces;
  }
  return n;
}

}  // namespace jx
