/* The edge-loop ordering of nloop and the extrusion: the loop it gives,
   and the work it takes, against the scanning order it replaced. */

#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "jx/mesh/meshoperators_vcg.h"
#include "support/loop_reference.h"
#include "support/meshcompare.h"

using jx::FaceImpl;
using jx::Mesh;
using jx::VertexImpl;
using jxtest::impl;
using jxtest::MeshP;

namespace {

/* The loop, or the refusal it ends in. */
struct Outcome {
  std::vector<VertexImpl*> loop;
  std::string refusal;
  bool operator==(const Outcome& o) const { return loop == o.loop && refusal == o.refusal; }
};

template <class Order>
Outcome order(Order o, const std::vector<VertexImpl*>& ring, const std::vector<FaceImpl*>& faces) {
  Outcome r;
  r.refusal = jxtest::refusal([&] { r.loop = o(ring, faces); });
  return r;
}

Outcome linear(const std::vector<VertexImpl*>& ring, const std::vector<FaceImpl*>& faces) {
  return order([](const std::vector<VertexImpl*>& r, const std::vector<FaceImpl*>& f) {
    return jx::Extrude::orderLoop(r, f);
  }, ring, faces);
}
Outcome scanning(const std::vector<VertexImpl*>& ring, const std::vector<FaceImpl*>& faces) {
  return order([](const std::vector<VertexImpl*>& r, const std::vector<FaceImpl*>& f) {
    return jxtest::scanningLoopOrder(r, f);
  }, ring, faces);
}

/* A sphere whose first vertex was pulled out: rings of mixed valence. */
MeshP bumpySphere() {
  MeshP m = Mesh::Primitives::Sphere();
  jx::VertexImpl* v = &impl(m).vert[0];
  std::vector<VertexImpl**> none;
  std::vector<FaceImpl**> noFaces;
  jx::Extrude::extrude(m->_impl(), v, none, noFaces, 2, vcg::Point3d(0, 1, 0), 0.3);
  return m;
}

}  // namespace

/* Every ring of every vertex up to distance 4 of closed meshes, open grids
   (with holes) and a pulled-out sphere, and random subsets of a sphere's
   vertices and faces in random order (mostly chains that break): the same
   loop, or the same refusal. */
TEST(EdgeLoopOrder, TheLoopOfTheScanningOrder) {
  const MeshP meshes[] = {Mesh::Primitives::Icosahedron(), Mesh::Primitives::Cylinder(7),
                          Mesh::Primitives::Cone(1, 0, 9), jxtest::bipyramid(12), jxtest::grid(5),
                          jxtest::grid(6, {3, 4, 17, 30, 31}), bumpySphere()};
  int loops = 0, refusals = 0;
  for (const MeshP& m : meshes)
    for (VertexImpl& v : impl(m).vert)
      for (int n = 0; n <= 4; ++n) {
        jx::Extrude::Rings rings(impl(m), &v);
        rings.expand(n);
        const Outcome expected = scanning(rings.lastV, rings.lastF);
        EXPECT_EQ(expected, linear(rings.lastV, rings.lastF))
            << "vertex " << &v - impl(m).vert.data() << " ring " << n;
        (expected.refusal.empty() ? loops : refusals) += 1;
      }
  // Both kinds were met.
  EXPECT_GT(loops, 100);
  EXPECT_GT(refusals, 10);

  MeshP s = Mesh::Primitives::Sphere();
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<VertexImpl*> ring;
    std::vector<FaceImpl*> faces;
    const int keep = 1 + trial % 50;
    for (VertexImpl& v : impl(s).vert)
      if (static_cast<int>(random() % 100) < keep) ring.push_back(&v);
    for (FaceImpl& f : impl(s).face)
      if (static_cast<int>(random() % 100) < 3 * keep) faces.push_back(&f);
    std::shuffle(ring.begin(), ring.end(), random);
    std::shuffle(faces.begin(), faces.end(), random);
    EXPECT_EQ(scanning(ring, faces), linear(ring, faces)) << "trial " << trial;
  }
}

/* The extrusion with either ordering makes the same mesh, slot for slot,
   or refuses alike: plain and projecting, around inner and border vertices
   of closed and open meshes, at widths 1 to 3. */
TEST(EdgeLoopOrder, TheExtrusionOfTheScanningOrder) {
  const MeshP meshes[] = {Mesh::Primitives::Cone(1, 0.5, 40), Mesh::Primitives::Sphere(), jxtest::grid(8)};
  int made = 0;
  for (const MeshP& base : meshes)
    for (std::size_t i = 0; i < impl(base).vert.size(); i += impl(base).vert.size() / 12 + 1)
      for (int width = 1; width <= 3; ++width)
        for (bool projecting : {false, true}) {
          MeshP a = base->clone(), b = base->clone();
          const auto extrude = [&](const MeshP& m, jx::Extrude::LoopOrder o) {
            VertexImpl* v = &impl(m).vert[i];
            std::vector<VertexImpl**> vertices;
            std::vector<FaceImpl**> faces;
            return jxtest::refusal([&] {
              if (projecting)
                jx::Extrude::extrude(m->_impl(), v, vertices, faces, width, vcg::Point3d(0, 0, 1), 0.5, -0.3, o);
              else
                jx::Extrude::extrude(m->_impl(), v, vertices, faces, width, vcg::Point3d(0, 0, 1), 0.5, o);
            });
          };
          const std::string why = extrude(a, jx::Extrude::orderLoop);
          EXPECT_EQ(extrude(b, jxtest::scanningLoopOrder), why);
          EXPECT_EQ("", jxtest::firstDifference(impl(a), impl(b))) << "vertex " << i << " width " << width;
          made += why.empty();
        }
  EXPECT_GT(made, 30);
}

/* The work of ordering a cylinder cap's side ring (nloop(m, v, 2) from a
   cap's centre: n vertices and 2n faces), counted in steps: the same for
   each vertex at 1000 segments and at 64 times as many. The scanning order
   counted the same way does eight times the work a vertex for eight times
   the ring. */
TEST(EdgeLoopOrder, TheWorkAVertexStaysLevel) {
  const auto stepsAVertex = [](int segments, bool scanningOrder) {
    MeshP m = Mesh::Primitives::Cylinder(segments);
    jx::Extrude::Rings rings(impl(m), &impl(m).vert[0]);
    rings.expand(2);
    EXPECT_EQ(static_cast<std::size_t>(segments), rings.lastV.size());
    std::size_t steps = 0;
    const std::vector<VertexImpl*> loop = scanningOrder ? jxtest::scanningLoopOrder(rings.lastV, rings.lastF, steps)
                                                        : jx::Extrude::orderLoop(rings.lastV, rings.lastF, steps);
    EXPECT_EQ(rings.lastV.size(), loop.size());
    return double(steps) / segments;
  };
  const double small = stepsAVertex(1000, false);
  EXPECT_LE(small, 3 * 2 + 1);  // three corners a face, two faces and one candidate a vertex
  for (int segments : {8000, 64000}) EXPECT_LE(stepsAVertex(segments, false), 1.01 * small) << segments;
  EXPECT_GE(stepsAVertex(2000, true), 7 * stepsAVertex(250, true));
}
