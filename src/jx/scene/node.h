#ifndef JX_SCENE_NODE_H
#define JX_SCENE_NODE_H

#include <iosfwd>
#include <stdexcept>
#include <string>

#include "jx/math/mat4.h"

namespace jx {

/* A transform node of the scene. The relative transform places the node in
   its parent's frame; the compound (world) transform is what the node graph
   last derived from it. The graph reads and writes the flags and the parent
   link directly. */
class Node {
public:
  Node();
  virtual ~Node();

  const Mat4& getRelativeTransform() const { return mRelativeTransform; }
  /* Copies m and marks the node dirty. A matrix that is not finite is
     refused (std::runtime_error, jx/math/finite.h) and the node keeps its
     own. */
  void setRelativeTransform(const Mat4& m);

  /* The world transform as last propagated. */
  Mat4& getCompoundTransform() { return mCompoundTransform; }

  /* Compound = relative (a node without parent). */
  void applyCompoundTransform();
  /* Compound = parentCompound x relative. A product that overflows is
     refused as setRelativeTransform refuses (a CompoundRefusal), and the
     compound stays. */
  void applyCompoundTransform(const Mat4& parentCompound);
  /* What applyCompoundTransform refuses with: what() in the words of
     setRelativeTransform's refusal ("node: " and the reason); the node and
     the reason alone for a caller that names the node its own way. */
  class CompoundRefusal : public std::runtime_error {
  public:
    CompoundRefusal(const Node* node, const std::string& reason)
        : std::runtime_error("node: " + reason), mNode(node), mReason(reason) {}
    const Node* node() const { return mNode; }
    const std::string& reason() const { return mReason; }

  private:
    const Node* mNode;
    std::string mReason;
  };
  /* Forgets that a compound transform was applied; the matrix stays. */
  void resetCompoundTransform() { mCompoundTransformApplied = false; }
  bool hasCompoundTransformBeenApplied() const { return mCompoundTransformApplied; }

  void _setGraphIndex(int i) { mGraphIndex = i; }
  int _getGraphIndex() const { return mGraphIndex; }

  /* The text from "\nRT:\n" on, shared by the node and mesh-node forms. */
  void _writeState(std::ostream& os) const;

  Mat4 mRelativeTransform;
  Mat4 mCompoundTransform;
  bool mDirty;
  bool mCompoundTransformApplied;
  int mGraphIndex;
  Node* mParent;  // not owned; set by the graph's sort
};

std::ostream& operator<<(std::ostream& os, const Node& n);

}  // namespace jx

#endif
