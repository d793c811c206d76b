#ifndef TESTS_SUPPORT_ORIENTATIONS_H
#define TESTS_SUPPORT_ORIENTATIONS_H

/* Transforms written in ways that hide how they turn space, and what they
   do to it: the table that the mesh's in-place transform, the writer and
   the view are each held to. A point goes to (A p + t) / w, so a matrix
   times a negative number is the same map as the matrix: each row names
   its twin, the same map with w = 1 (itself where w is 1). */

#include <vector>

#include "jx/math/mat4.h"

namespace jxtest {

struct Orientation {
  const char* name;
  jx::Mat4 m;
  int sign;  // +1 keeps handedness, -1 mirrors, 0 flattens
  jx::Mat4 twin;
};

inline std::vector<Orientation> orientations() {
  using jx::Mat4;
  const Mat4 identity = Mat4::Identity();
  const Mat4 r = Mat4().setRotateRad(0.9, jx::Vec3(1, 2, -0.5));
  const Mat4 mirror = Mat4().setScale(-1, 1, 1), halfTurn = Mat4().setScale(1, -1, -1);
  // An exact mirror, however thin it makes the mesh: its entries are exact.
  const Mat4 squash = Mat4().setScale(1, 1, -1e-15);
  // Onto the plane across the turned z axis; its determinant is rounding
  // noise, negative for this turn.
  const Mat4 flat = Mat4().setRotateRad(0.7, jx::Vec3(1, 2, 3)) * Mat4().setScale(1, 1, 0) *
                    Mat4().setRotateRad(-0.7, jx::Vec3(1, 2, 3));
  return {
      {"identity", identity, 1, identity},
      {"-I", identity * -1, 1, identity},
      {"R (-2)", r * -2, 1, r},
      {"a mirror", mirror, -1, mirror},
      {"a mirror times -1", mirror * -1, -1, mirror},
      {"a half turn times -1", halfTurn * -1, 1, halfTurn},
      {"S(1, 1, -1e-15)", squash, -1, squash},
      {"R S(1, 1, -1e-15)", r * squash, -1, r * squash},
      {"an exact flattening", flat, 0, flat},
  };
}

}  // namespace jxtest

#endif
