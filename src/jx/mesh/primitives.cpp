/* Factories of basic solids and of an implicit surface sampled from a script
   function. Every mesh leaves here with adjacency and normals built. */

#include "jx/mesh/mesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

#include <luabind/luabind.hpp>

#include "jx/common/costlimits.h"
#include "jx/common/error.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshlimits.h"
#include "jx/mesh/meshweld.h"

// The optimiser sees through the library's marching cubes and misreads its
// case tables as reads of unset variables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "vcg/complex/algorithms/create/marching_cubes.h"
#include "vcg/complex/algorithms/create/mc_trivial_walker.h"
#pragma GCC diagnostic pop
#include "vcg/complex/algorithms/create/platonic.h"
#include "vcg/complex/algorithms/refine.h"
#include "vcg/complex/algorithms/update/flag.h"
#include "vcg/complex/algorithms/update/topology.h"

namespace jx {

namespace {

typedef vcg::tri::UpdateTopology<MeshImpl> Topology;
typedef std::unique_ptr<Mesh> MeshPtr;

// Refusals, thrown as plain strings like the mesh operators' failures.
// Each solid names itself: a cylinder is a cone to the code, not to the
// script that asked for it.
std::string tooManySegments(const char* solid) {
  return std::string(solid) + ": Too many segments (at most " + limits::figureText(limits::kMaxConeSegments) + ")!";
}
const std::string kTooManyConeSegments = tooManySegments("Cone");
const std::string kTooManyCylinderSegments = tooManySegments("Cylinder");
const std::string kIsoGridTooLarge = "Iso: Grid too large (at most " + limits::figureText(limits::kMaxIsoGrid) + ")!";
const std::string kIsoTooManyFaces =
    "Iso: The surface would make more than " + limits::figureText(limits::kMaxIsoFaces) + " faces!";

/* Puts the vertices from index first on onto the unit sphere. */
void project(MeshImpl& m, size_t first) {
  for (size_t i = first; i < m.vert.size(); ++i) {
    vcg::Point3d& p = m.vert[i].P();
    const double l = p.Norm();
    if (l > 0) p /= l;
  }
}

/* The power of two that brings m (not negative) to between 1 and 2; 0 for
   0. Scaling by a power of two is exact: short of overflow and underflow,
   arithmetic on the scaled samples rounds as on the samples themselves. */
int binaryExponent(double m) { return m > 0 ? std::ilogb(m) : 0; }

/* A script function's result as the grid keeps it. Infinity becomes the
   largest double of its sign: the crossing between it and a finite sample
   is then at the finite one, and between +inf and -inf halfway, where
   inf / inf would be NaN. Anything but a number is no sample, and NaN,
   neither inside nor outside, would make the surface NaN where it is used:
   both are refused, naming the point. */
double sample(const luabind::object& r, bool used, double x, double y, double z) {
  const int type = luabind::type(r);
  std::string what;
  const char* why = "not a number";
  if (type != LUA_TNUMBER) {
    what = type == LUA_TNIL ? "nil" : std::string("a ") + lua_typename(r.interpreter(), type);
  } else {
    const double v = luabind::object_cast<double>(r);
    if (!std::isnan(v) || !used) return std::isinf(v) ? std::copysign(DBL_MAX, v) : v;
    what = "nan";
    why = "neither inside nor outside";
  }
  error("iso: the function returned %s at (%s, %s, %s), %s", what.c_str(), numberText(x).c_str(),
        numberText(y).c_str(), numberText(z).c_str(), why);
}

/* The grid's samples, as the function returned them. Rounded to single
   precision, those of a function scaled below the smallest float would
   become zero and lose their sign, and those beyond the largest float would
   all become it, moving every crossing they take part in. It tells whether
   a crossing fell on a grid point. */
class Volume : public vcg::SimpleVolume<vcg::SimpleVoxel<double> > {
public:
  bool crossedAtGridPoint() const { return mAtGridPoint; }

  template <class VertexPointer>
  void GetXIntercept(const vcg::Point3i& p1, const vcg::Point3i& p2, VertexPointer& v, float) {
    intercept(p1, p2, v, 0);
  }
  template <class VertexPointer>
  void GetYIntercept(const vcg::Point3i& p1, const vcg::Point3i& p2, VertexPointer& v, float) {
    intercept(p1, p2, v, 1);
  }
  template <class VertexPointer>
  void GetZIntercept(const vcg::Point3i& p1, const vcg::Point3i& p2, VertexPointer& v, float) {
    intercept(p1, p2, v, 2);
  }

private:
  /* The crossing of level 0 on the edge from p1 to p2, in grid units; the
     library's own reads the samples back as floats. A crossing less than
     kOnGridPoint of the edge from an end (the end's sample less than that
     part of the other's) is put on that end: its sample is 0, or 0 but for
     the rounding of f's arithmetic, and the surface passes through its
     grid point. The vertices of the edges that meet there are then at one
     place, for the weld to make one; a hair apart they would make slivers
     too thin to have a direction. */
  template <class VertexPointer>
  void intercept(const vcg::Point3i& p1, const vcg::Point3i& p2, VertexPointer& v, int axis) {
    double a = Val(p1[0], p1[1], p1[2]), b = Val(p2[0], p2[1], p2[2]);
    const int e = binaryExponent(std::max(std::fabs(a), std::fabs(b)));
    a = std::ldexp(a, -e);
    b = std::ldexp(b, -e);
    double u = a / (a - b);
    if (std::fabs(a) <= kOnGridPoint * std::fabs(b))
      u = 0;
    else if (std::fabs(b) <= kOnGridPoint * std::fabs(a))
      u = 1;
    vcg::Point3d& p = v->P();
    p = vcg::Point3d(p1[0], p1[1], p1[2]);
    p[axis] += u * (p2[axis] - p1[axis]);
    mAtGridPoint = mAtGridPoint || p[axis] == p1[axis] || p[axis] == p2[axis];
  }

  // Far beyond what rounding makes of a sample of 0, far below what a
  // position shows (a float resolves 2^-24 of a coordinate of 1).
  static constexpr double kOnGridPoint = 0x1p-32;
  bool mAtGridPoint = false;
};

/* The library's walker, reading the samples in double precision. Each
   cell's eight are first brought by one power of two (exact) to a largest
   magnitude between 1 and 2: the extractor's tests of ambiguous faces
   multiply three of them, which would overflow or vanish for a function
   scaled far from 1. The library's walker also never frees its slice
   tables. A surface beyond limits::kMaxIsoFaces is refused as it grows,
   and so is one whose storage the gate, if any, does not admit before it
   grows: the storage moves into room twice its size when a cell may need
   more room than is left, and that is asked for first. */
class Walker : public vcg::tri::TrivialWalker<MeshImpl, Volume> {
public:
  Walker(const MemoryGate* gate, double gridBytes) : mGate(gate), mGridBytes(gridBytes) {}

  /* Asks the gate for what the mesh's storage and the grid hold, and more
     where given. */
  void admit(const MeshImpl& mesh, double more) const {
    if (mGate) mGate->admit(mGridBytes + storageBytes(mesh) + more);
  }

  ~Walker() {
    if (_slice_dimension == 0) return;
    delete[] _x_cs;
    delete[] _y_cs;
    delete[] _z_cs;
    delete[] _x_ns;
    delete[] _z_ns;
  }

  /* The library's walk at level 0: cells slice by slice, y outermost, then
     x, then z, those whose lower corner is below n - 2 on each axis. */
  template <class Extractor>
  void BuildMesh(MeshImpl& mesh, Volume& volume, Extractor& extractor) {
    if (_slice_dimension == 0) SetExtractionBox(vcg::Box3i(vcg::Point3i(0, 0, 0), volume.ISize()));
    _volume = &volume;
    _mesh = &mesh;
    _mesh->Clear();
    _thr = 0;
    Begin();
    extractor.Initialize();
    for (int j = _bbox.min.Y(); j < _bbox.max.Y() - 2; ++j) {
      for (int i = _bbox.min.X(); i < _bbox.max.X() - 2; ++i)
        for (int k = _bbox.min.Z(); k < _bbox.max.Z() - 2; ++k) {
          double largest = 0;
          for (int c = 0; c < 8; ++c)
            largest = std::max(largest, std::fabs(volume.Val(i + (c & 1), j + ((c >> 1) & 1), k + (c >> 2))));
          _exponent = binaryExponent(largest);
          // f decides how much surface there is: a cell adds at most 12
          // faces (and 13 vertices), so the check after each one holds
          // the limit, and the one before it the gate.
          if (mGate && (mesh.vert.capacity() - mesh.vert.size() < kCellVertices ||
                        mesh.face.capacity() - mesh.face.size() < kCellFaces))
            admit(mesh, addingBytes(mesh, kCellVertices, kCellFaces, false));
          extractor.ProcessCell(vcg::Point3i(i, j, k), vcg::Point3i(i + 1, j + 1, k + 1));
          if (mesh.fn > limits::kMaxIsoFaces) throw kIsoTooManyFaces.c_str();
        }
      NextYSlice();
    }
    extractor.Finalize();
    _volume = NULL;
    _mesh = NULL;
  }

  /* A sample of 0 counts with the negative ones (inside), and the surface
     passes through its point. The extractor's test of an ambiguous cell
     face multiplies by one corner's value, a different corner in each of
     the two cells that share the face: an exact 0 there would settle the
     face one way in one cell and the other way in the other, and leave a
     hole. So the extractor reads 0 as a little below it, as if the point
     lay just inside: far enough below to survive its products, far too
     little to turn the sign of anything else it weighs. */
  double V(int i, int j, int k) {
    const double s = _volume->Val(i, j, k);
    return s != 0 ? std::ldexp(s, -_exponent) : -kBelowZero;
  }

private:
  static const std::size_t kCellVertices = 13, kCellFaces = 12;
  // A cell's largest sample is read as 1 to 2.
  static constexpr double kBelowZero = 0x1p-500;

  int _exponent = 0;
  const MemoryGate* mGate;
  double mGridBytes;
};

/* The library's cone, without the table of vertex pointers it never frees:
   the two cap centres (0, -h/2, 0) and (0, h/2, 0), the bottom ring (unless
   r1 is 0), the top ring (unless r2 is 0); then the bottom cap, the top cap,
   a side fan from a centre where a radius is 0, or two side triangles a
   step. */
void cone(MeshImpl& m, double r1, double r2, double h, int n) {
  typedef vcg::Point3d P;
  const bool bottom = r1 != 0, top = r2 != 0;
  const int rings = (bottom ? 1 : 0) + (top ? 1 : 0);
  vcg::tri::Allocator<MeshImpl>::AddVertices(m, 2 + rings * n);
  vcg::tri::Allocator<MeshImpl>::AddFaces(m, rings == 2 ? 4 * n : 2 * n);
  VertexImpl* v = m.vert.data();
  v[0].P() = P(0, -h / 2.0, 0);
  v[1].P() = P(0, h / 2.0, 0);
  int at = 2;
  auto ring = [&at, v, n](double r, double y) {
    for (int i = 0; i < n; ++i) {
      const double a = M_PI * (i * 360.0 / n) / 180.0;
      v[at++].P() = P(r * std::cos(a), y, r * std::sin(a));
    }
  };
  if (bottom) ring(r1, -h / 2.0);
  if (top) ring(r2, h / 2.0);
  // The first vertex of each ring; a missing ring's index is the other's.
  const int b = 2, t = bottom ? 2 + n : 2;
  FaceImpl* f = m.face.data();
  auto face = [&f, v](int i, int j, int k) {
    f->V(0) = &v[i];
    f->V(1) = &v[j];
    f->V(2) = &v[k];
    ++f;
  };
  auto next = [n](int ring, int i) { return ring + (i + 1) % n; };
  if (bottom)
    for (int i = 0; i < n; ++i) face(0, b + i, next(b, i));
  if (top)
    for (int i = 0; i < n; ++i) face(1, next(t, i), t + i);
  if (!bottom)
    for (int i = 0; i < n; ++i) face(0, t + i, next(t, i));
  if (!top)
    for (int i = 0; i < n; ++i) face(1, next(b, i), b + i);
  if (bottom && top)
    for (int i = 0; i < n; ++i) {
      face(b + i, t + i, next(t, i));
      face(b + i, next(t, i), next(b, i));
    }
}

/* One of the library's solids, scaled about the origin when asked. */
boost::shared_ptr<Mesh> solid(void (*build)(MeshImpl&), double scale = 1) {
  MeshPtr m(new Mesh);
  build(*m->_impl());
  if (scale != 1) {
    Mat4 t;
    t.setScale(scale);
    m->applyTransform(t);
  }
  return Mesh::Primitives::sync(m.release());
}

}  // namespace

boost::shared_ptr<Mesh> Mesh::Primitives::sync(Mesh* m) {
  boost::shared_ptr<Mesh> r(m);  // deletes m should this fail
  Topology::VertexFace(*m->_impl());
  Topology::FaceFace(*m->_impl());
  m->sync();
  return r;
}

boost::shared_ptr<Mesh> Mesh::Primitives::Cube() { return solid(vcg::tri::Hexahedron<MeshImpl>); }
boost::shared_ptr<Mesh> Mesh::Primitives::Tetrahedron() { return solid(vcg::tri::Tetrahedron<MeshImpl>); }
boost::shared_ptr<Mesh> Mesh::Primitives::Octahedron() { return solid(vcg::tri::Octahedron<MeshImpl>); }
boost::shared_ptr<Mesh> Mesh::Primitives::Dodecahedron() { return solid(vcg::tri::Dodecahedron<MeshImpl>, 1 / 4.2); }
boost::shared_ptr<Mesh> Mesh::Primitives::Icosahedron() { return solid(vcg::tri::Icosahedron<MeshImpl>, 1 / 1.7); }

boost::shared_ptr<Mesh> Mesh::Primitives::Sphere() {
  MeshPtr m(new Mesh);
  MeshImpl& s = *m->_impl();
  vcg::tri::Icosahedron(s);
  project(s, 0);
  vcg::tri::UpdateFlags<MeshImpl>::FaceBorderFromNone(s);
  Topology::FaceFace(s);
  vcg::tri::MidPoint<MeshImpl> mid(&s);
  vcg::tri::EdgeLen<MeshImpl, double> everyEdge(0);
  for (int pass = 0; pass < 3; ++pass) {
    // Midpoints fall inside the sphere: lift this pass's new vertices.
    const size_t first = pass == 0 ? 0 : s.vert.size();
    vcg::tri::RefineE(s, mid, everyEdge);
    project(s, first);
  }
  return sync(m.release());
}

boost::shared_ptr<Mesh> Mesh::Primitives::Cone(double r1, double r2, int n) {
  if (!std::isfinite(r1)) error("cone: %s is not a finite radius (r1)", numberText(r1).c_str());
  if (!std::isfinite(r2)) error("cone: %s is not a finite radius (r2)", numberText(r2).c_str());
  // The library would make faces of ring vertices that do not exist.
  if (r1 == 0 && r2 == 0) throw "Cone: Both radii are zero!";
  if (n < 0) throw "Cone: Negative number of segments!";
  // One segment would give faces that use a ring vertex twice.
  if (n == 1) throw "Cone: A single segment makes no solid!";
  if (n > limits::kMaxConeSegments) throw kTooManyConeSegments.c_str();
  MeshPtr m(new Mesh);
  cone(*m->_impl(), r1, r2, 2.0, n);
  return sync(m.release());
}

boost::shared_ptr<Mesh> Mesh::Primitives::Cylinder(int n) {
  if (n > limits::kMaxConeSegments) throw kTooManyCylinderSegments.c_str();
  return Cone(1, 1, n);
}

boost::shared_ptr<Mesh> Mesh::Primitives::Iso(int n, luabind::object& f, const MemoryGate* gate) {
  if (n < 0) throw "Iso: Negative grid size!";
  if (n > limits::kMaxIsoGrid) throw kIsoGridTooLarge.c_str();
  const double gridBytes = double(limits::kIsoBytesPerSample) * n * n * n;
  if (gate) gate->admit(gridBytes);
  MeshPtr m(new Mesh);
  Volume volume;
  volume.Init(vcg::Point3i(n, n, n), vcg::Box3d(vcg::Point3d(0, 0, 0), vcg::Point3d(n, n, n)));

  // Sample (i, j, k) sits at grid point (i, j, k); z varies fastest. The
  // walker visits cells below n - 2 on each axis (none on smaller grids),
  // so the samples at n - 1 take no part.
  const double step = 2.0 / (n - 1);
  const int last = n >= 3 ? n - 2 : -1;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) {
        const double x = step * i - 1, y = step * j - 1, z = step * k - 1;
        const bool used = i <= last && j <= last && k <= last;
        volume.Val(i, j, k) = sample(luabind::call_function<luabind::object>(f, x, y, z), used, x, y, z);
      }

  if (n >= 3) {
    Walker walker(gate, gridBytes);
    vcg::tri::MarchingCubes<MeshImpl, Walker> mc(*m->_impl(), walker);
    walker.BuildMesh(*m->_impl(), volume, mc);
    // Vertices at one grid point become one, then the adjacency is built.
    const MeshImpl& surface = *m->_impl();
    if (volume.crossedAtGridPoint()) {
      walker.admit(surface, _weldBytes(surface));
      _weldCoincident(*m->_impl());
    }
    walker.admit(surface, adjacencyBytes(double(surface.vert.size()), double(surface.face.size())));
    Mat4 t, s;
    t.setTranslate(-1, -1, -1);
    s.setScale(2.0 / (n - 1));
    m->applyTransform(t * s);
  }
  return sync(m.release());
}

}  // namespace jx
