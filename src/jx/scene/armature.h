#ifndef JX_SCENE_ARMATURE_H
#define JX_SCENE_ARMATURE_H

/* A tree of bones for skeletal animation. Each bone has a joint position
   and a rotation in the frame at the tip of its parent and a length along
   its own x axis; it derives world transforms for the rest (bind) pose and
   the current pose, with the inverses of the rest-pose ones. The armature's
   list owns the bones; links inside the tree are weak. */

#include <list>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "jx/math/mat4.h"
#include "jx/math/quat.h"
#include "jx/math/vec3.h"

namespace jx {

class Bone {
public:
  Bone();
  /* Sets the parent link only: whoever builds the tree appends the child to
     the parent's mChildren. */
  explicit Bone(boost::weak_ptr<Bone> parent);

  /* Rest pose of this bone and its subtree. The arguments are the parent's
     rest world transform and its inverse, both moved to the parent's tip;
     the identity twice for a root. */
  void computeInitialWorldSpaceTransforms(Mat4 parentInitialWorld, Mat4 parentInverseInitialWorld);
  /* Current pose of this bone and its subtree; the identity for a root. */
  void computeCurrentWorldSpaceTransforms(Mat4 parentCurrentWorld);

  boost::weak_ptr<Bone> mParent;
  /* Expired entries are skipped by the computations. */
  std::list<boost::weak_ptr<Bone> > mChildren;
  Vec3 mPosition;
  Quat mInitialRotation;
  double mLength;
  Quat mCurrentRotation;
  /* Zero until a computation has run over the bone. */
  Mat4 mInitialRelativeTransform;
  Mat4 mInitialWorldTransform;
  Mat4 mInverseInitialRelativeTransform;
  Mat4 mInverseInitialWorldTransform;
  Mat4 mCurrentRelativeTransform;
  Mat4 mCurrentWorldTransform;
};

class Armature {
public:
  /* One bone, the root, of length 0. */
  Armature();

  boost::shared_ptr<Bone> root() { return mRoot; }
  /* Every bone, the root first. */
  const std::list<boost::shared_ptr<Bone> >& bones() const { return mBones; }
  /* Takes ownership only; the bone is not linked into the tree. */
  void addBone(boost::shared_ptr<Bone> bone) { mBones.push_back(bone); }
  /* The current pose of every bone reachable from the root. The rest pose is
     left alone: it is computed by an explicit call on the root. */
  void update();

  boost::shared_ptr<Bone> mRoot;
  std::list<boost::shared_ptr<Bone> > mBones;
};

}  // namespace jx

#endif
