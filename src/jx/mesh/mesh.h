#ifndef JX_MESH_MESH_H
#define JX_MESH_MESH_H

/* The shared, editable triangle mesh of doubles. The storage (MeshImpl)
   lives in meshimpl.h; this header keeps the mesh library out of the way of
   code that only passes meshes around. */

#include <cstddef>
#include <iosfwd>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/tuple/tuple.hpp>

#include <luabind/object_fwd.hpp>

#include "jx/common/heldmemory.h"
#include "jx/math/mat4.h"
#include "jx/math/vec3.h"
#include "jx/mesh/proxy.h"

namespace boost {
namespace filesystem {
class path;
}
}  // namespace boost

namespace vcg {
template <class S>
class Matrix33;
}

namespace jx {

class Bone;
class VertexImpl;
class FaceImpl;
class MeshImpl;
class VertexProxy;
class FaceProxy;

/* The results of the selections and ring queries: shared lists of new,
   registered handles (script classes vertexset and faceset). */
typedef std::list<boost::shared_ptr<VertexProxy> > VertexList;
typedef std::list<boost::shared_ptr<FaceProxy> > FaceList;
typedef boost::shared_ptr<VertexList> VertexSet;
typedef boost::shared_ptr<FaceList> FaceSet;

/* Shared between a mesh and the cursors made on it: cursors hold raw
   element pointers, so they are good only while the mesh lives and no
   operator has changed its topology since they were made. turns counts
   how often every face was turned round (a mirroring transform), which
   renumbers the edges a cursor names. */
struct MeshStamp {
  MeshStamp() : changes(0), turns(0), alive(true) {}
  unsigned long changes;
  unsigned long turns;
  bool alive;
};

class Mesh {
public:
  Mesh();
  /* Clears the element and mesh pointers of every handle it made, so that
     handles that outlive the mesh report themselves invalid and say why,
     and marks the stamp dead for the cursors. */
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  MeshImpl* _impl() { return mImpl; }
  const MeshImpl* _impl() const { return mImpl; }
  ProxyList<VertexImpl>& _vpl() { return mVertexProxies; }
  ProxyList<FaceImpl>& _fpl() { return mFaceProxies; }

  /* Every handle is made here and registered in the matching list. */
  boost::shared_ptr<VertexProxy> _newSP(VertexImpl* v);
  boost::shared_ptr<FaceProxy> _newSP(FaceImpl* f);
  /* A handle of a live element drawn at random (the scripts' generator);
     a handle without an element when there is none. */
  boost::shared_ptr<VertexProxy> selectRandomVertex();
  boost::shared_ptr<FaceProxy> selectRandomFace();
  /* New handles of every live element, in storage order. */
  VertexSet selectAllVertices();
  FaceSet selectAllFaces();

  /* The stamp cursors copy; _touch marks a change of topology (extrusion,
     edge split, subdivision), which makes every existing cursor stale. */
  const boost::shared_ptr<MeshStamp>& _stamp() const { return mStamp; }
  void _touch() { ++mStamp->changes; }

  /* Deep copy of the storage; the copy has no handles. */
  boost::shared_ptr<Mesh> clone() const;
  /* About how many bytes the element storage holds, deleted and spare slots
     included: what the collector is told a script's mesh stands for. */
  std::size_t heldBytes() const;
  /* What the mesh holds on its universe's live count (jx/common/
     heldmemory.h): bookkeeping beside the mesh, kept by const meshes too. */
  MemoryClaim& _claim() const { return mClaim; }

  /* Unit face and vertex normals. */
  void sync();
  /* Positions by the full matrix, normals by its upper 3x3 with a uniform
     scale taken out; normals are not renormalised. A mirroring matrix
     (negative determinant of the upper 3x3) also turns every live face
     round, so a closed outward mesh stays outward: adjacency and edge
     flags follow, handles keep their elements and cursors their edges. A
     matrix, or a position it makes, that is not finite is refused
     (std::runtime_error, jx/math/finite.h) and the mesh stays as it was. */
  void applyTransform(const Mat4& m);
  /* The share of applyTransform that follows the positions: normals by the
     upper 3x3 with the uniform scale taken out, and the winding turned for
     a mirror. */
  void _transformNormals(const Mat4& m);
  /* Of that, what follows the vertices: face normals by the given matrix,
     and the winding. */
  void _transformFaces(const Mat4& m, const vcg::Matrix33<double>& normals);
  /* n passes of midpoint (subdivide) or butterfly (smoothSubdivide)
     refinement; nothing for n <= 0. Old elements keep their indices and
     the mesh's handles follow them. A mesh with an edge shared by more
     than two faces is refused with a plain string. Midpoints of finite
     ends are finite; a butterfly point beyond the double range is refused
     (std::runtime_error) before the mesh changes. */
  void subdivide(int n);
  void smoothSubdivide(int n);
  /* Bounds of the live vertices; 1, 1, 1, -1, -1, -1 when there are none. */
  void getBounds(double& minX, double& minY, double& minZ,
                 double& maxX, double& maxY, double& maxZ);
  /* Draws the mesh straight through OpenGL (needs a current context). */
  void drawGL();

  /* File import, chosen by the name's extension (meshload.cpp). A file
     refused gives a warning and an empty mesh; a load that the gate does
     not admit, once it knows what the load will take, is refused by the
     gate's MemoryRefusal. */
  static boost::shared_ptr<Mesh> Load(const boost::filesystem::path& p);
  static boost::shared_ptr<Mesh> Load(const std::string& name);
  static boost::shared_ptr<Mesh> Load(const std::string& name, const MemoryGate* gate);

  /* Collects positions, colours, texture coordinates and index triangles,
     then makes a mesh of them. Colour channels are clamped to 0..1. */
  class MeshBuilder {
  public:
    MeshBuilder();
    ~MeshBuilder();

    void addVertex(double x, double y, double z);
    void addVertex(Vec3 p);
    void addVertexColour(Vec3 c);
    void addVertexUV(double u, double v);
    void addFace(int i, int j, int k);
    /* The index the next vertex will get; both spellings are in use. */
    int getNumVerticies() const;
    int getNumVertices() const;

    /* A new mesh with adjacency and normals. A triangle with an index
       outside the positions or a repeated corner is refused with a plain
       string, a position that is not finite with std::runtime_error, and
       nothing is built. */
    boost::shared_ptr<Mesh> createMesh() const;
    static boost::shared_ptr<Mesh> createMesh(const std::vector<Vec3>& positions,
                                              const std::vector<boost::tuple<int, int, int> >& triangles);

  private:
    std::vector<Vec3> mPositions;
    std::vector<Vec3> mColours;
    std::vector<std::pair<double, double> > mUVs;
    std::vector<boost::tuple<int, int, int> > mTriangles;
  };

  /* Factories of basic solids; each returns a complete new mesh. */
  class Primitives {
  public:
    static boost::shared_ptr<Mesh> Cube();
    static boost::shared_ptr<Mesh> Tetrahedron();
    static boost::shared_ptr<Mesh> Octahedron();
    static boost::shared_ptr<Mesh> Dodecahedron();
    static boost::shared_ptr<Mesh> Icosahedron();
    /* The icosahedron refined three times onto the unit sphere. */
    static boost::shared_ptr<Mesh> Sphere();
    /* Radii r1 (at y = -1) and r2 (at y = 1), n segments; refuses a radius
       that is not finite (std::runtime_error), and both radii 0, n below 0,
       n = 1 and n above limits::kMaxConeSegments with a plain string. */
    static boost::shared_ptr<Mesh> Cone(double r1, double r2, int n);
    static boost::shared_ptr<Mesh> Cylinder(int n);
    /* The zero set of the script function f(x, y, z) sampled n times per
       axis over [-1, 1]^3; an infinite sample is taken as the largest
       double of its sign, and one of 0 counts as negative (inside), the
       surface passing through its point with one vertex there (as it does
       where a crossing comes within 2^-32 of an edge of a grid point).
       Throws luabind::error when f fails, and std::runtime_error when it
       returns no number, or NaN at a sample the surface is built from;
       refuses n below 0 and above
       limits::kMaxIsoGrid, and a surface of more than limits::kMaxIsoFaces
       faces once it grows past them. */
    static boost::shared_ptr<Mesh> Iso(int n, luabind::object& f, const MemoryGate* gate = nullptr);
    /* Builds adjacency and normals of m and hands it to a new shared
       pointer, which owns it from then on. */
    static boost::shared_ptr<Mesh> sync(Mesh* m);
  };

private:
  MeshImpl* mImpl;
  ProxyList<VertexImpl> mVertexProxies;
  ProxyList<FaceImpl> mFaceProxies;
  boost::shared_ptr<MeshStamp> mStamp;
  mutable MemoryClaim mClaim;
};

/* "mesh " and the object's address. */
std::ostream& operator<<(std::ostream& os, const Mesh& m);

/* Copies source into the empty target: every slot, deleted ones marked so. */
void _copyMeshIntoMesh(const MeshImpl& source, MeshImpl& target);

}  // namespace jx

#endif
