#ifndef JX_RENDER_GLRENDERER_H
#define JX_RENDER_GLRENDERER_H

// Immediate-mode OpenGL drawing of meshes, mesh nodes, axes and the sky.
// Every function needs a current GL context.

#include <string>

#include <boost/shared_ptr.hpp>

namespace jx {

class Mat4;
class Mesh;
class MeshNode;
class Vec3;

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
  // mesh draws nothing.
  static void renderMeshNode(boost::shared_ptr<jx::MeshNode> node, RenderMeshMode mode, ColourMode colour);
  static void renderAxes(double length);
  static void renderSkySphere(double radius, int slices, int stacks, jx::Vec3 bottom, jx::Vec3 middle,
                              jx::Vec3 top);

  // Allocates |n| + 1 sines and cosines of a full circle (the last repeats
  // the first); the caller frees both with free().
  static void fghCircleTable(double** sint, double** cost, int n);
  static void glutSolidSphere(double radius, int slices, int stacks);

  // The shape set and the debug drawers (bones, armatures, curves,
  // carriers) are declared beside these by their own units.

  // Multiplies the modelview matrix by a node transform (jx::Mat4 is stored
  // row by row, the GL reads column by column).
  static void multTransform(const jx::Mat4& transform);
};

}  // namespace jx

#endif
