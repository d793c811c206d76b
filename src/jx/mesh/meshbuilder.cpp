/* Making a mesh from positions, colours, texture coordinates and index
   triangles. */

#include "jx/mesh/mesh.h"

#include <memory>

#include "jx/math/finite.h"
#include "jx/mesh/meshimpl.h"

namespace jx {

namespace {

typedef vcg::tri::Allocator<MeshImpl> Allocator;
typedef boost::tuple<int, int, int> Triangle;

/* Refuses what would make a face point outside the vertices or use one
   vertex twice (the adjacency rebuild cannot take either). */
void checkTriangles(const std::vector<Triangle>& triangles, size_t numVertices) {
  const long n = static_cast<long>(numVertices);
  for (const Triangle& t : triangles) {
    const long a = t.get<0>(), b = t.get<1>(), c = t.get<2>();
    // With 3 positions the indices 0 to 2 pass, while -1 and 3 are refused.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
      throw "MeshBuilder: Face index out of range!";
    if (a == b || b == c || a == c) throw "MeshBuilder: Face uses one vertex twice!";
  }
}

// Both createMesh forms end here. Triangles and positions are checked before the mesh is
// allocated, so a refusal leaves nothing half built. Colours and texture coordinates belong to
// positions by index: a short list leaves the later vertices with their initial values, and
// surplus entries are ignored.
boost::shared_ptr<Mesh> build(const std::vector<Vec3>& positions, const std::vector<Vec3>& colours,
                              const std::vector<std::pair<double, double> >& uvs,
                              const std::vector<Triangle>& triangles) {
  checkTriangles(triangles, positions.size());
  for (const Vec3& p : positions) requireFinitePosition("MeshBuilder", p);
  // Owns the mesh while it is being filled, so an exception on the way frees it.
  std::unique_ptr<Mesh> mesh(new Mesh);
  MeshImpl& m = *mesh->_impl();
  // One allocation each, so pointers taken here stay good.
  Allocator::AddVertices(m, positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    VertexImpl& v = m.vert[i];
    v.P() = positions[i];
    if (i < colours.size()) {
      // Three channels are written; the fourth keeps its initial value.
      v.C()[0] = colourByte(colours[i].getX());
      v.C()[1] = colourByte(colours[i].getY());
      v.C()[2] = colourByte(colours[i].getZ());
    }
    if (i < uvs.size()) v.T().P() = vcg::Point2d(uvs[i].first, uvs[i].second);
  }
  Allocator::AddFaces(m, triangles.size());
  for (size_t t = 0; t < triangles.size(); ++t) {
    FaceImpl& f = m.face[t];
    // Corners are raw addresses into m.vert, so every vertex must be in place before this loop and
    // none may be added after it without re-pointing them.
    f.V(0) = &m.vert[triangles[t].get<0>()];
    f.V(1) = &m.vert[triangles[t].get<1>()];
    f.V(2) = &m.vert[triangles[t].get<2>()];
  }
  // Ownership passes to the shared pointer that sync returns; adjacency and normals are built
  // there, once all corners are set.
  return Mesh::Primitives::sync(mesh.release());
}

}  // namespace

Mesh::MeshBuilder::MeshBuilder() {}
Mesh::MeshBuilder::~MeshBuilder() {}

void Mesh::MeshBuilder::addVertex(double x, double y, double z) { mPositions.push_back(Vec3(x, y, z)); }
void Mesh::MeshBuilder::addVertex(Vec3 p) { mPositions.push_back(p); }
void Mesh::MeshBuilder::addVertexColour(Vec3 c) { mColours.push_back(c); }
void Mesh::MeshBuilder::addVertexUV(double u, double v) { mUVs.push_back(std::make_pair(u, v)); }
// Indices are not checked until createMesh, so a face may name vertices that are added after it.
void Mesh::MeshBuilder::addFace(int i, int j, int k) { mTriangles.push_back(Triangle(i, j, k)); }
int Mesh::MeshBuilder::getNumVerticies() const { return static_cast<int>(mPositions.size()); }
int Mesh::MeshBuilder::getNumVertices() const { return getNumVerticies(); }

boost::shared_ptr<Mesh> Mesh::MeshBuilder::createMesh() const {
  // The lists are read, not consumed: a second call builds another independent mesh from
  // everything added so far.
  return build(mPositions, mColours, mUVs, mTriangles);
}

boost::shared_ptr<Mesh> Mesh::MeshBuilder::createMesh(const std::vector<Vec3>& positions,
                                                      const std::vector<Triangle>& triangles) {
  return build(positions, std::vector<Vec3>(), std::vector<std::pair<double, double> >(), triangles);
}

}  // namespace jx
