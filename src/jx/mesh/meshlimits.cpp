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
   three more inside each face. Deleted slots move with the live ones.
   Where made is given, it gets the faces (slots) and vertices of the
   passes that were counted. */
struct Made {
  long long faces, vertices;
};

const char* passed(long long faces, long long deadFaces, long long vertices, long long edges, int n,
                   Made* made = nullptr) {
  for (int i = 0; i < n; ++i) {
    vertices += edges;
    edges = 2 * edges + 3 * faces;
    faces *= 4;
    if (made) *made = Made{deadFaces + faces, vertices};
    if (deadFaces + faces > limits::kMaxSubdivisionFaces) return kTooManySubdivisionFaces.c_str();
    if (vertices > limits::kMaxSubdivisionVertices) return kTooManySubdivisionVertices.c_str();
  }
  return nullptr;
}

/* A vector of size elements in room for capacity, once added more are put
   in it: the room it moves into, held beside the old while it moves, and
   what its room grew by; nothing while they fit. */
struct Growth {
  double moving, grown;
};

Growth growth(std::size_t size, std::size_t capacity, std::size_t added, std::size_t each) {
  if (size + added <= capacity) return Growth{0, 0};
  const double room = double(size + std::max(size, added)) * double(each);
  return Growth{room, room - double(capacity) * double(each)};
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

double subdivisionBytes(const Mesh& mesh, int passes) {
  const MeshImpl& m = *mesh._impl();
  if (passes <= 0 || m.fn <= 0) return 0;
  Made made{0, 0};
  passed(m.fn, static_cast<long long>(m.face.size()) - m.fn, static_cast<long long>(m.vert.size()), 3LL * m.fn,
         passes, &made);
  return double(limits::kSubdivisionBytesPerFace) * made.faces +
         double(limits::kSubdivisionBytesPerVertex) * made.vertices;
}

double cloneBytes(const Mesh& mesh) {
  const MeshImpl& m = *mesh._impl();
  return double(m.vert.size()) * sizeof(VertexImpl) + double(m.face.size()) * sizeof(FaceImpl) +
         adjacencyBytes(double(m.vert.size()), double(m.face.size()));
}

double extrudeBytes(const Mesh& mesh) {
  const MeshImpl& m = *mesh._impl();
  const std::size_t rim = static_cast<std::size_t>(std::max(m.vn, 0));
  const double tables = double(limits::kExtrudeBytesPerVertex) * m.vert.size() +
                        double(limits::kExtrudeBytesPerFace) * m.face.size();
  return tables + addingBytes(m, rim, 2 * rim, true);
}

double splitBytes(const Mesh& mesh) { return addingBytes(*mesh._impl(), 1, 4, true); }

double storageBytes(const MeshImpl& m) {
  return double(m.vert.capacity()) * sizeof(VertexImpl) + double(m.face.capacity()) * sizeof(FaceImpl);
}

double addingBytes(const MeshImpl& m, std::size_t vertices, std::size_t faces, bool rebuilt) {
  const Growth v = growth(m.vert.size(), m.vert.capacity(), vertices, sizeof(VertexImpl));
  const Growth f = growth(m.face.size(), m.face.capacity(), faces, sizeof(FaceImpl));
  double peak = std::max(v.moving, v.grown + f.moving);
  if (rebuilt)
    peak = std::max(peak, v.grown + f.grown +
                              adjacencyBytes(double(m.vert.size() + vertices), double(m.face.size() + faces)));
  return peak;
}

double adjacencyBytes(double vertices, double faces) {
  return double(limits::kAdjacencyBytesPerVertex) * vertices + double(limits::kAdjacencyBytesPerFace) * faces;
}

double selectionBytes(const Mesh& mesh, bool faces, std::size_t bytesEach) {
  const MeshImpl& m = *mesh._impl();
  return double(std::max(faces ? m.fn : m.vn, 0)) * double(bytesEach);
}

double ringQueryBytes(const Mesh& mesh, bool loop) {
  const MeshImpl& m = *mesh._impl();
  const double vertex = limits::kRingWalkBytesPerVertex + (loop ? limits::kLoopOrderBytesPerVertex : 0);
  const double face = limits::kRingWalkBytesPerFace + (loop ? limits::kLoopOrderBytesPerFace : 0);
  return vertex * std::max(m.vn, 0) + face * std::max(m.fn, 0);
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

double _LoadCost::allowance() const { return mGate ? std::min(kBudget, mGate->left()) : kBudget; }

std::string _LoadCost::refusal(const _Counts& c) const {
  const double peak = bytes(c);
  if (peak <= kBudget) {
    if (mGate) mGate->admit(peak);
    return std::string();
  }
  std::string text = "a file of " + std::to_string(mFileBytes) + " bytes";
  const bool counted = c.vertices > 0 || c.faces > 0 || c.texCoords > 0 || c.normals > 0;
  if (counted)
    text += " with " + std::to_string(c.vertices) + " vertices and " + std::to_string(c.faces) + " faces";
  else if (mHeaderBytes > 0)
    text += ", " + std::to_string(mHeaderBytes) + " of them its header,";
  return text + " would take " + (counted ? "about " : "at least ") + gib(peak) + " to load, more than " + kLoadLimit;
}

std::size_t _LoadCost::mostFileBytes() const { return static_cast<std::size_t>(allowance() / mReading->fileByte); }

long long _LoadCost::mostFaces(long long vertices) const {
  _Counts c;
  c.vertices = vertices;
  const double most = allowance();
  const double reading = most - stepBytes(*mReading, c), making = most - stepBytes(limits::kMakingTheMesh, c);
  const double faces = std::min(reading / mReading->face, making / limits::kMakingTheMesh.face);
  return faces < 0 ? -1 : static_cast<long long>(faces);
}

std::size_t _LoadCost::bytesLeft(const _Counts& c) const {
  const double left = allowance() - stepBytes(*mReading, c);
  return left < 0 ? 0 : static_cast<std::size_t>(left);
}

std::string _materialLibraryRefusal(const std::string& name, long long size, std::size_t left) {
  return "material library \"" + name + "\" of " + std::to_string(size) + " bytes would take more than the " +
         std::to_string(left) + " bytes left of " + kLoadLimit;
}

}  // namespace jx
