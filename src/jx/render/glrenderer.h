#ifndef JX_RENDER_GLRENDERER_H
#define JX_RENDER_GLRENDERER_H

// Immediate-mode OpenGL drawing of meshes, mesh nodes, axes and the sky.
// Every function needs a current GL context.

#include <string>

#include <boost/shared_ptr.hpp>

namespace jx {

class Armature;
class Mat4;
class Mesh;
class MeshNode;
class Vec3;

namespace gc {
template <class T>
class Interpolator;
class CarrierCurve;
}  // namespace gc

class GLRenderer {
 public:
  enum RenderMeshMode {
    RENDER_FLAT = 0,
    RENDER_SMOOTH = 1,
    RENDER_WIREFRAME = 2,
    RENDER_POINTS = 3,
    RENDER_TEXTURED = 4
  };

  enum ColourMode { COLOUR_NONE = 0, COLOUR_VERTEX = 1, COLOUR_ADJACENCY = 2 };

  // Image of the textured mode; read on the first textured draw, then kept.
  static std::string sTexturePath;

  // Throws std::runtime_error when the texture of the textured mode cannot
  // be read. A null mesh draws nothing.
  static void renderMesh(jx::Mesh* mesh, RenderMeshMode mode, ColourMode colour);
  static void renderMesh(boost::shared_ptr<jx::Mesh> mesh, RenderMeshMode mode, ColourMode colour);
  // Draws the node's mesh under its compound transform; a node without a
  // mesh draws nothing. Under a mirroring transform (negative determinant)
  // the front face is taken the other way round for the draw, then put back.
  static void renderMeshNode(boost::shared_ptr<jx::MeshNode> node, RenderMeshMode mode, ColourMode colour);
  static void renderAxes(double length);
  static void renderSkySphere(double radius, int slices, int stacks, jx::Vec3 bottom, jx::Vec3 middle,
                              jx::Vec3 top);

  // Allocates |n| + 1 sines and cosines of a full circle (the last repeats
  // the first); the caller frees both with free().
  static void fghCircleTable(double** sint, double** cost, int n);
  static void glutSolidSphere(double radius, int slices, int stacks);

  // Shapes (shapes.cpp; the rest of the set is in shapes.h): the cube is
  // centred at the origin; sphere, cone and cylinder stand on the z axis,
  // cone and cylinder from z = 0 up to height. 0 stacks count as 1.
  static void glutWireCube(double size);
  static void glutSolidCube(double size);
  static void glutWireSphere(double radius, int slices, int stacks);
  static void glutSolidCone(double base, double height, int slices, int stacks);
  static void glutWireCone(double base, double height, int slices, int stacks);
  static void glutSolidCylinder(double radius, double height, int slices, int stacks);
  static void glutWireCylinder(double radius, double height, int slices, int stacks);

  // Debug drawers (drawers.cpp). They leave the matrix stacks as found.
  // A line of width 5 in the current colour, unlit; the third argument is
  // not used.
  static void renderBone(jx::Vec3 start, jx::Vec3 end, double);
  // Each bone's current pose solid in white; with the rest pose also wire
  // in red. The colour is left as last set.
  static void renderArmature(const jx::Armature& armature, bool withRestPose);
  // The curve's samples joined in black, unlit, closed unless the curve is
  // open. n below 1 draws nothing.
  static void renderInterpolator(const jx::gc::Interpolator<jx::Vec3>& curve, int n);
  // The carrier's path, and its frame's axes at 0.2 t; nothing without a
  // path.
  static void renderCarrier(const jx::gc::CarrierCurve& carrier, int n, double t);

  // Multiplies the modelview matrix by a node transform (jx::Mat4 is stored
  // row by row, the GL reads column by column); one whose last row is
  // (0, 0, 0, w) with w < 0 goes in divided by w, the same map.
  static void multTransform(const jx::Mat4& transform);
};

}  // namespace jx

#endif
