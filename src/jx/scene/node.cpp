/*
 * Holds a node's own transform and the world transform derived from it. Setting the first only
 * marks the node dirty; the compound stays stale until one of the apply calls, which the graph's
 * update makes.
 */
#include "jx/scene/node.h"

#include <ostream>

#include "jx/math/finite.h"

namespace jx {

// Starts dirty so that the first update computes the compound. Index -1 makes NodeGraph::contains
// refuse a node that was never added.
Node::Node()
    : mRelativeTransform(Mat4::Identity()),
      mCompoundTransform(Mat4::Identity()),
      mDirty(true),
      mCompoundTransformApplied(false),
      mGraphIndex(-1),
      mParent(nullptr) {}

Node::~Node() {}

void Node::setRelativeTransform(const Mat4& m) {
  requireFiniteTransform("node", m, "a matrix");
  mRelativeTransform = m;
  mDirty = true;
}

// Leaves mDirty set: the graph's walk still reads it to decide whether the children must follow,
// and clears it afterwards.
void Node::applyCompoundTransform() {
  mCompoundTransform = mRelativeTransform;
  mCompoundTransformApplied = true;
}

void Node::applyCompoundTransform(const Mat4& parentCompound) {
  // Both finite, their product may still overflow (two scales of 1e200).
  const Mat4 compound = parentCompound * mRelativeTransform;
  if (!finite(compound))
    throw CompoundRefusal(this, transformFault(compound, "its parent's compound transform times its own"));
  mCompoundTransform = compound;
  mCompoundTransformApplied = true;
}

static const char* boolText(bool b) { return b ? "true" : "false"; }

void Node::_writeState(std::ostream& os) const {
  os << "\nRT:\n" << mRelativeTransform << "\nCT:\n" << mCompoundTransform
     << "dirty=" << boolText(mDirty) << "\n"
     << "hasCompoundTransformBeenApplied=" << boolText(mCompoundTransformApplied) << "\n\n";
}

std::ostream& operator<<(std::ostream& os, const Node& n) {
  os << "Node@" << static_cast<const void*>(&n);
  n._writeState(os);
  return os;
}

}  // namespace jx
