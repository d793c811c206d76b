/*
 * Derives the bones' world matrices by walking the tree downwards, handing each live child its
 * parent's frame moved to the parent's tip. The rest and current walks read separate rotations but
 * share position and length, so changing either leaves the rest matrices stale until that walk
 * runs again.
 */
#include "jx/scene/armature.h"

namespace jx {

namespace {

Mat4 translation(const Vec3& v) { return Mat4().setTranslate(v); }

}  // namespace

Bone::Bone()
    : mPosition(0, 0, 0),
      mInitialRotation(Vec3(1, 0, 0), 0),
      mLength(1.0),
      mCurrentRotation(Vec3(0, 0, 1), 0) {}

Bone::Bone(boost::weak_ptr<Bone> parent) : Bone() { mParent = parent; }

void Bone::computeInitialWorldSpaceTransforms(Mat4 parentInitialWorld, Mat4 parentInverseInitialWorld) {
  mInitialRelativeTransform = translation(mPosition) * mInitialRotation.toMat4();
  mInitialWorldTransform = parentInitialWorld * mInitialRelativeTransform;
  // The inverse of a product is the inverses in reverse order, so no general matrix inversion is
  // needed.
  mInverseInitialRelativeTransform = mInitialRotation.inverse().toMat4() * translation(-mPosition);
  mInverseInitialWorldTransform = mInverseInitialRelativeTransform * parentInverseInitialWorld;

  const Vec3 tip(mLength, 0, 0);
  const Mat4 world = mInitialWorldTransform * translation(tip);
  // For length 2, world takes a child's origin to x = 2 in this bone's frame; this takes it back
  // to 0.
  const Mat4 inverse = translation(-tip) * mInverseInitialWorldTransform;
  for (const boost::weak_ptr<Bone>& c : mChildren)
    if (boost::shared_ptr<Bone> child = c.lock()) child->computeInitialWorldSpaceTransforms(world, inverse);
}

void Bone::computeCurrentWorldSpaceTransforms(Mat4 parentCurrentWorld) {
  // Replaces the initial rotation rather than adding to it.
  mCurrentRelativeTransform = translation(mPosition) * mCurrentRotation.toMat4();
  mCurrentWorldTransform = parentCurrentWorld * mCurrentRelativeTransform;

  const Mat4 world = mCurrentWorldTransform * translation(Vec3(mLength, 0, 0));
  for (const boost::weak_ptr<Bone>& c : mChildren)
    if (boost::shared_ptr<Bone> child = c.lock()) child->computeCurrentWorldSpaceTransforms(world);
}

Armature::Armature() : mRoot(new Bone()) {
  mRoot->mLength = 0;
  mBones.push_back(mRoot);
}

void Armature::update() {
  if (mRoot) mRoot->computeCurrentWorldSpaceTransforms(Mat4::Identity());
}

}  // namespace jx
