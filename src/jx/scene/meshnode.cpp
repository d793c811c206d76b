/*
 * Prints a mesh node and readies its mesh for drawing.
 */
#include "jx/scene/meshnode.h"

#include <ostream>

#include "jx/mesh/mesh.h"

namespace jx {

MeshNode::MeshNode(boost::shared_ptr<Mesh> mesh) : mMesh(mesh) {}

MeshNode::~MeshNode() {}

void MeshNode::prepareForDrawing() {
  if (mMesh) mMesh->sync();
}

std::ostream& operator<<(std::ostream& os, const MeshNode& n) {
  os << "MeshNode@" << static_cast<const void*>(&n)
     << "\nmesh:" << static_cast<const void*>(n.mMesh.get()) << "\n";
  // The text begins with a newline, so a blank line follows the mesh address.
  n._writeState(os);
  return os;
}

}  // namespace jx
