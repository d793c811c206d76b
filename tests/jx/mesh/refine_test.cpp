/* The mesh's own fast paths against the library routines they replace, run
   side by side here: the split-every-edge pass against the library's
   general edge refinement, the linear face-face rebuild against the
   library's sorting one, and sync against the library's normal updates.
   Storage is compared slot for slot and bit for bit. */

#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "vcg/complex/algorithms/update/normal.h"
#include "vcg/complex/algorithms/update/topology.h"

#include "jx/mesh/face.h"
#include "jx/mesh/meshoperators.h"
#include "jx/mesh/meshrefine.h"
#include "jx/mesh/meshtopology.h"
#include "jx/mesh/pos.h"
#include "jx/mesh/vertex.h"
#include "support/meshcompare.h"

using jx::FaceImpl;
using jx::Mesh;
using jx::MeshImpl;
using jx::Vec3;
using jx::VertexImpl;
using jxtest::impl;
using jxtest::MeshP;

namespace {

typedef vcg::tri::UpdateTopology<MeshImpl> Topology;
typedef vcg::tri::UpdateNormal<MeshImpl> Normals;

/* The normal update as the library does it. */
void librarySync(MeshImpl& m) {
  Normals::PerVertexPerFace(m);
  Normals::NormalizePerVertex(m);
  Normals::NormalizePerFace(m);
}

/* subdivide(n) and smoothSubdivide(n) as they were built on the library's
   general refinement, stopping like them before a pass on a non-manifold
   mesh. */
template <class Rule>
void libraryRefine(MeshImpl& m, Rule& rule, int n) {
  Topology::FaceFace(m);
  Topology::VertexFace(m);
  jx::_EveryEdge every(0);
  for (int i = 0; i < n && jx::_manifold(m); ++i) vcg::tri::RefineE(m, rule, every);
  Topology::VertexFace(m);
  librarySync(m);
}

template <class T>
long at(const std::vector<T>& storage, const T* p) {
  return jx::_slotIndex(storage, p);
}

/* "" when both storages hold the same elements in the same slots, bit for
   bit: positions, normals, colours, texture coordinates, flags, corners and
   both adjacencies (deleted slots: their flags only). Else the first
   difference. */
std::string difference(const MeshImpl& a, const MeshImpl& b) {
  if (a.vert.size() != b.vert.size() || a.face.size() != b.face.size()) return "sizes";
  if (a.vn != b.vn || a.fn != b.fn) return "counts";
  for (size_t i = 0; i < a.vert.size(); ++i) {
    const VertexImpl &u = a.vert[i], &v = b.vert[i];
    const std::string where = "vertex " + std::to_string(i);
    if (u.cP() != v.cP()) return where + " position";
    if (u.cN() != v.cN()) return where + " normal";
    if (u.cC() != v.cC()) return where + " colour";
    if (u.cT().P() != v.cT().P() || u.cT().N() != v.cT().N()) return where + " texture coordinate";
    if (u.cFlags() != v.cFlags()) return where + " flags";
    if (at(a.face, u.cVFp()) != at(b.face, v.cVFp()) || u.cVFi() != v.cVFi()) return where + " face list";
  }
  for (size_t j = 0; j < a.face.size(); ++j) {
    const FaceImpl &f = a.face[j], &g = b.face[j];
    const std::string where = "face " + std::to_string(j);
    if (f.cFlags() != g.cFlags()) return where + " flags";
    if (f.IsD()) continue;
    if (f.cN() != g.cN()) return where + " normal";
    if (f.cIMark() != g.cIMark()) return where + " mark";
    for (int k = 0; k < 3; ++k) {
      if (at(a.vert, f.cV(k)) != at(b.vert, g.cV(k))) return where + " corner " + std::to_string(k);
      if (at(a.face, f.cFFp(k)) != at(b.face, g.cFFp(k)) || f.cFFi(k) != g.cFFi(k))
        return where + " link " + std::to_string(k);
      if (at(a.face, f.cVFp(k)) != at(b.face, g.cVFp(k)) || f.cVFi(k) != g.cVFi(k))
        return where + " face list " + std::to_string(k);
    }
  }
  return "";
}


/* The meshes both refinements run on. */
struct Case {
  const char* name;
  std::function<MeshP()> make;
};

std::vector<Case> cases() {
  return {
      {"cube", [] { return Mesh::Primitives::Cube(); }},
      {"sphere", [] { return Mesh::Primitives::Sphere(); }},
      {"open bumpy grid",
       [] {
         MeshP m = jxtest::grid(3);
         for (VertexImpl& v : impl(m).vert) v.P()[2] = 0.1 * v.P()[0] * v.P()[1] - 0.3 * v.P()[0];
         return m;
       }},
      {"colours and texture coordinates",
       [] {
         Mesh::MeshBuilder b;
         for (int j = 0; j < 3; ++j)
           for (int i = 0; i < 3; ++i) {
             b.addVertex(i, j, (i * j) % 2);
             b.addVertexColour(Vec3(i / 2.0, j / 2.0, 1 - i / 3.0));
             b.addVertexUV(i * 0.5, 1 - j * 0.25);
           }
         for (int j = 0; j < 2; ++j)
           for (int i = 0; i < 2; ++i) {
             const int v = 3 * j + i;
             b.addFace(v, v + 1, v + 4);
             b.addFace(v, v + 4, v + 3);
           }
         MeshP m = b.createMesh();
         MeshImpl& s = impl(m);
         s.vert[4].C()[3] = 17;  // alpha is averaged too
         // Marks and flag bits that only the faces made from these carry on.
         for (size_t j = 0; j < s.face.size(); ++j) s.face[j].IMark() = int(j) + 1;
         s.face[1].SetS();
         s.face[2].SetFaceEdgeS(1);
         s.face[5].SetFaceEdgeS(0);
         return m;
       }},
      {"deleted faces after an edge split",
       [] {
         MeshP m = Mesh::Primitives::Octahedron();
         boost::shared_ptr<jx::FaceProxy> f = m->_newSP(&impl(m).face[2]);
         jx::splitEdge(m.get(), jx::Pos(f, f->getV(1)));
         return m;
       }},
      {"one face wound the other way",
       [] {
         MeshP m = jxtest::bipyramid(5);
         std::swap(impl(m).face[3].V(0), impl(m).face[3].V(1));
         return m;
       }},
      {"an edge of no length (the general pass)",
       [] { return jxtest::build({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}, {0, 1, 3, 1, 2, 3}); }},
      {"twins: non-manifold after one pass",
       [] { return jxtest::build({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}, {0, 1, 2, 0, 2, 1}); }},
  };
}

}  // namespace

TEST(MeshRefine, SubdivisionMatchesTheLibrarysRefinement) {
  for (const Case& c : cases())
    for (bool smooth : {false, true})
      for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(std::string(c.name) + (smooth ? ", smoothSubdivide(" : ", subdivide(") + std::to_string(n) + ")");
        MeshP ours = c.make(), theirs = c.make();
        MeshImpl &s = impl(ours), &t = impl(theirs);
        // Handles of an old vertex and an old face in the middle of the
        // storage, and of the last face slot.
        boost::shared_ptr<jx::VertexProxy> v = ours->_newSP(&s.vert[s.vert.size() / 2]);
        boost::shared_ptr<jx::FaceProxy> f = ours->_newSP(&s.face[s.face.size() / 2]);
        boost::shared_ptr<jx::FaceProxy> last = ours->_newSP(&s.face.back());
        const long vi = at(s.vert, v->_element()), fi = at(s.face, f->_element()), li = at(s.face, last->_element());
        const vcg::Point3d p = v->_element()->P();

        const bool stops = jxtest::refusal([&] { smooth ? ours->smoothSubdivide(n) : ours->subdivide(n); }) != "";
        if (smooth) {
          jx::_ButterflyPoint rule(t);
          libraryRefine(t, rule, n);
        } else {
          vcg::tri::MidPoint<MeshImpl> rule(&t);
          libraryRefine(t, rule, n);
        }
        EXPECT_EQ(std::string(c.name).find("twins") == 0 && n > 1, stops);
        EXPECT_EQ("", difference(s, t));
        EXPECT_EQ(&s.vert[vi], v->_element());
        EXPECT_EQ(p, v->_element()->P());
        EXPECT_EQ(&s.face[fi], f->_element());
        EXPECT_EQ(&s.face[li], last->_element());
      }
}

TEST(MeshRefine, AdjacencyRebuildsMatchTheLibrarys) {
  std::vector<Case> meshes = cases();
  meshes.push_back({"three faces on one edge", jxtest::threeOnOneEdge});
  meshes.push_back({"no faces", [] { return jxtest::build({Vec3(0, 0, 0), Vec3(1, 0, 0)}, {}); }});
  meshes.push_back({"empty", [] { return MeshP(new Mesh); }});
  for (const Case& c : meshes)
    for (bool both : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (both ? ", both" : ", face-face"));
      MeshP ours = c.make(), theirs = c.make();
      // Links that point nowhere: only a rebuild sets them.
      for (MeshP m : {ours, theirs}) {
        for (FaceImpl& f : impl(m).face)
          if (!f.IsD())
            for (int k = 0; k < 3; ++k) f.FFp(k) = 0, f.FFi(k) = -1, f.VFp(k) = 0, f.VFi(k) = -1;
        if (!impl(m).face.empty())
          for (VertexImpl& v : impl(m).vert) v.VFp() = &impl(m).face[0], v.VFi() = 2;
      }
      if (both) {
        jx::_rebuildTopology(impl(ours));
        Topology::VertexFace(impl(theirs));
      } else {
        jx::_rebuildFaceFace(impl(ours));
      }
      Topology::FaceFace(impl(theirs));
      EXPECT_EQ("", difference(impl(ours), impl(theirs)));
    }
}

TEST(MeshRefine, SyncMatchesTheLibrarysNormalUpdate) {
  auto awkward = [] {
    // A degenerate face, a vertex no face uses with a stale normal, a face
    // that may not be read and a vertex that may not be written.
    MeshP m = jxtest::build({Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 2, 0), Vec3(4, 0, 0), Vec3(9, 9, 9), Vec3(1, 1, 3)},
                            {0, 1, 2, 0, 1, 3, 1, 5, 2, 2, 5, 0});
    impl(m).vert[4].N() = vcg::Point3d(0, 3, 4);
    impl(m).face[2].Flags() |= FaceImpl::NOTREAD;
    impl(m).vert[5].Flags() |= VertexImpl::NOTWRITE;
    impl(m).vert[5].N() = vcg::Point3d(7, 0, 0);
    return m;
  };
  std::vector<Case> meshes = cases();
  meshes.push_back({"unused, degenerate, unreadable, unwritable", awkward});
  meshes.push_back({"empty", [] { return MeshP(new Mesh); }});
  for (const Case& c : meshes) {
    SCOPED_TRACE(c.name);
    MeshP ours = c.make(), theirs = c.make();
    // Moved vertices and stale normals, as the view finds them.
    for (MeshP m : {ours, theirs})
      for (VertexImpl& v : impl(m).vert) {
        v.P() += vcg::Point3d(0.01 * v.P()[1], -0.02 * v.P()[2], 0.03 * v.P()[0]);
        v.N() *= 2;
      }
    ours->sync();
    librarySync(impl(theirs));
    EXPECT_EQ("", difference(impl(ours), impl(theirs)));
  }
}

/* Large meshes take the paths small ones do not (storage advised and
   backed in bulk, buffers past the allocator's small sizes): a clone and
   one or two passes on it give, bit for bit and normals included, the
   meshes they gave before. */
TEST(MeshRefine, ClonesAndPassesOfLargeMeshesGiveTheMeshesTheyGaveBefore) {
  // A wavy open grid of 2 x 150^2 faces with colours and texture
  // coordinates, two of its faces replaced by an edge split.
  auto wavy = [] {
    MeshP m = jxtest::grid(150);
    MeshImpl& s = impl(m);
    for (size_t i = 0; i < s.vert.size(); ++i) {
      VertexImpl& v = s.vert[i];
      const double x = v.P()[0], y = v.P()[1];
      v.P()[2] = 0.2 * std::sin(0.3 * x) * std::cos(0.2 * y);
      const int red = static_cast<int>(i % 256), green = static_cast<int>(3 * x) % 256;
      v.C() = vcg::Color4b(static_cast<unsigned char>(red), static_cast<unsigned char>(green), 200,
                           static_cast<unsigned char>(255 - i % 7));
      v.T().P() = vcg::Point2d(x / 150, 1 - y / 150);
    }
    boost::shared_ptr<jx::FaceProxy> f = m->_newSP(&s.face[4321]);
    jx::splitEdge(m.get(), jx::Pos(f, f->getV(0)));
    return m;
  };
  // A closed sphere of 5,120 faces.
  auto sphere = [] {
    MeshP m = Mesh::Primitives::Sphere();
    m->subdivide(1);
    return m;
  };
  const struct {
    const char* name;
    std::function<MeshP()> make;
    int smooth, midpoint;  // passes of each, in this order, on the clone
    const char* digest;
  } cases[] = {
      {"grid, clone", wavy, 0, 0, "e796ead76fb1f7c7"},
      {"grid, one butterfly pass", wavy, 1, 0, "73314b6150cee852"},
      {"grid, one midpoint pass", wavy, 0, 1, "98ce8d06977f649c"},
      {"sphere, clone", sphere, 0, 0, "082217e5954b7713"},
      {"sphere, one butterfly pass", sphere, 1, 0, "2ee98cbb9c980f77"},
      {"sphere, two butterfly passes", sphere, 2, 0, "9614649b13b17173"},
      {"sphere, a butterfly then a midpoint pass", sphere, 1, 1, "d12d94d2a75d037f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshP m = c.make()->clone();
    m->smoothSubdivide(c.smooth);
    m->subdivide(c.midpoint);
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(jxtest::digest(impl(m), "", true)));
    EXPECT_EQ(std::string(c.digest), hex);
  }
}
