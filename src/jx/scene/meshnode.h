#ifndef JX_SCENE_MESHNODE_H
#define JX_SCENE_MESHNODE_H

#include <iosfwd>

#include <boost/shared_ptr.hpp>

#include "jx/scene/node.h"

namespace jx {

class Mesh;

/* A node that places a shared mesh at its compound transform. Readers (view,
   renderer, exporter) read mMesh directly. */
class MeshNode : public Node {
public:
  explicit MeshNode(boost::shared_ptr<Mesh> mesh);
  virtual ~MeshNode();

  /* Replaces the mesh; transform and flags are untouched. */
  void setMesh(boost::shared_ptr<Mesh> mesh) { mMesh = mesh; }

  /* Brings the mesh to the state the view draws: normals that agree with
     the positions, whatever a script moved since. The view calls it before
     each draw and the exporter before each frame, so a file holds what a
     paint shows. Nothing without a mesh. */
  void prepareForDrawing();

  boost::shared_ptr<Mesh> mMesh;
};

std::ostream& operator<<(std::ostream& os, const MeshNode& n);

}  // namespace jx

#endif
