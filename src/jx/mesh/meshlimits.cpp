#include "jx/mesh/meshlimits.h"

#include <algorithm>
#include <cstdio>

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshtopology.h"

namespace jx {

const std::string kTooManySubdivisionFaces =
    "Mesh: Subdivision would make more than " + limits::figureText(limits::kMaxSubdivisionFaces) + " faces!";
const std::string kTooManySubdivisionVertices =
    "Mesh: Subdivision would make more than " + limits::figureText(limits::kMaxSubdivisionVertices) + " vertices!";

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
    if (deadFaces + faces > limits::kMaxSubdivisionFaces) return kTooManySubdivisionFaces.c_str();
    if (vertices > limits::kMaxSubdivisionVertices) return kTooManySubdivisionVertices.c_str();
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

namespace {

static_assert(limits::kCommandBytes % (1LL << 30) == 0, "the text below writes the limit in whole GiB");
const std::string kLoadLimit = "the " + std::to_string(limits::kCommandBytes >> 30) + " GiB a load may use";

const double kBudget = static_cast<double>(limits::kCommandBytes);

std::string gib(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f GiB", bytes / (1 << 30));
  return text;
}

}  // namespace

double _LoadCost::stepBytes(const limits::LoadStep& s, const _Counts& c) const {
  // In doubles: counts and sizes of any file stay far inside their range.
  return double(s.vertex) * c.vertices + double(s.face) * c.faces + double(s.texCoord) * c.texCoords +
         double(s.normal) * c.normals + double(s.fileByte) * mFileBytes + double(s.headerByte) * mHeaderBytes;
}

double _LoadCost::bytes(const _Counts& c) const {
  return std::max(stepBytes(*mReading, c), stepBytes(limits::kMakingTheMesh, c));
}

std::string _LoadCost::refusal(const _Counts& c) const {
  const double peak = bytes(c);
  if (peak <= kBudget) return std::string();
  std::string text = "a file of " + std::to_string(mFileBytes) + " bytes";
  const bool counted = c.vertices > 0 || c.faces > 0 || c.texCoords > 0 || c.normals > 0;
  if (counted)
    text += " with " + std::to_string(c.vertices) + " vertices and " + std::to_string(c.faces) + " faces";
  else if (mHeaderBytes > 0)
    text += ", " + std::to_string(mHeaderBytes) + " of them its header,";
  return text + " would take " + (counted ? "about " : "at least ") + gib(peak) + " to load, more than " + kLoadLimit;
}

std::size_t _LoadCost::mostFileBytes() const {
  return static_cast<std::size_t>(limits::kCommandBytes / mReading->fileByte);
}

long long _LoadCost::mostFaces(long long vertices) const {
  _Counts c;
  c.vertices = vertices;
  const double reading = kBudget - stepBytes(*mReading, c), making = kBudget - stepBytes(limits::kMakingTheMesh, c);
  const double most = std::min(reading / mReading->face, making / limits::kMakingTheMesh.face);
  return most < 0 ? -1 : static_cast<long long>(most);
}

std::size_t _LoadCost::bytesLeft(const _Counts& c) const {
  const double left = kBudget - stepBytes(*mReading, c);
  return left < 0 ? 0 : static_cast<std::size_t>(left);
}

std::string _materialLibraryRefusal(const std::string& name, long long size, std::size_t left) {
  return "material library \"" + name + "\" of " + std::to_string(size) + " bytes would take more than the " +
         std::to_string(left) + " bytes left of " + kLoadLimit;
}

}  // namespace jx
