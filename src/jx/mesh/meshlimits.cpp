#include "jx/mesh/meshlimits.h"

#include "jx/common/costlimits.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshtopology.h"

namespace jx {

static_assert(limits::kMaxSubdivisionFaces == 12000000, "the text below names the limit");
const char* const kTooManySubdivisionFaces = "Mesh: Subdivision would make more than 12 million faces!";
static_assert(limits::kMaxSubdivisionVertices == 6000000, "the text below names the limit");
const char* const kTooManySubdivisionVertices = "Mesh: Subdivision would make more than 6 million vertices!";

namespace {

/* The limit n passes would pass, if any, over a mesh of faces live faces
   beside deadFaces slots, vertices slots and edges edges: each pass makes
   a vertex of every edge and four faces of one, leaving each edge two and
   three more inside each face. Deleted slots move with the live ones. */
const char* passed(long long faces, long long deadFaces, long long vertices, long long edges, int n) {
  for (int i = 0; i < n; ++i) {
    vertices += edges;
    edges = 2 * edges + 3 * faces;
    faces *= 4;
    if (deadFaces + faces > limits::kMaxSubdivisionFaces) return kTooManySubdivisionFaces;
    if (vertices > limits::kMaxSubdivisionVertices) return kTooManySubdivisionVertices;
  }
  return nullptr;
}

}  // namespace

int subdivisionPasses(const Mesh& mesh, int n) {
  const MeshImpl& m = *mesh._impl();
  const long long faces = m.fn;
  if (faces <= 0) return n > 0 ? 1 : n;
  const long long dead = static_cast<long long>(m.face.size()) - faces;
  const long long vertices = static_cast<long long>(m.vert.size());
  // Each edge has one face or two (refinement refuses more): there are
  // between 3/2 and 3 edges a face, and only a mesh whose passes the two
  // bounds decide differently has its edges counted.
  const char* refusal = passed(faces, dead, vertices, (3 * faces + 1) / 2, n);
  if (!refusal && passed(faces, dead, vertices, 3 * faces, n))
    refusal = passed(faces, dead, vertices, static_cast<long long>(_countEdges(m)), n);
  if (refusal) throw refusal;
  return n;
}

}  // namespace jx
