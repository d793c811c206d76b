/*
 * Checks how an armature turns bone lengths, positions and rotations into world matrices. Each
 * test links bones into a tree under the armature's root, sets their fields, runs a pass from the
 * root and compares the stored matrices. Two passes exist: update fills the current pose, and
 * computeInitialWorldSpaceTransforms on the root fills the rest pose and its inverses. Results
 * stay as they were until the matching pass runs again, so fields must be set before it.
 */
#include "jx/scene/armature.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using jx::Armature;
using jx::Bone;
using jx::Mat4;
using jx::Quat;
using jx::Vec3;
typedef boost::shared_ptr<Bone> BonePtr;

const Quat IDENTITY;
// A quarter turn that takes (1, 0, 0) to (0, 1, 0). The angle is rounded, so results built from it
// are compared with expectNear rather than for equality.
const Quat TURN_Z = Quat(Vec3(0, 0, 1), M_PI / 2);

// The tolerance is absolute and applies to each coordinate. EXPECT rather than ASSERT lets the
// loop go on, so one failure still reports the other coordinates.
void expectNear(const Vec3& want, const Vec3& got, double tol = 1e-12) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(want[i], got[i], tol) << "coordinate " << i << " of " << got;
}

void expectNear(const Mat4& want, const Mat4& got, double tol = 1e-12) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(want.get(r, c), got.get(r, c), tol) << "element " << r << "," << c;
}

// A new bone under parent, entered into the tree and owned by the armature.
BonePtr attach(Armature& a, const BonePtr& parent, double length, const Vec3& position = Vec3(0, 0, 0)) {
  BonePtr b(new Bone(parent));
  b->mLength = length;
  b->mPosition = position;
  // The constructor records only the link up to the parent, so the link down has to be added here
  // or the walk from the root would miss the bone.
  parent->mChildren.push_back(b);
  // The child list holds weak references; the armature's own reference keeps the bone alive once
  // the caller drops its pointer.
  a.addBone(b);
  return b;
}

// A bone extends along its own x axis, so its far end is at (mLength, 0, 0) before the world
// matrix is applied.
Vec3 tip(const Mat4& world, const BonePtr& b) { return world * Vec3(b->mLength, 0, 0); }

TEST(Armature, NewArmatureIsALoneRootOfLengthZero) {
  Armature a;
  ASSERT_EQ(1u, a.bones().size());
  const BonePtr root = a.root();
  EXPECT_EQ(root, a.bones().front());
  EXPECT_EQ(0.0, root->mLength);
  EXPECT_TRUE(root->mChildren.empty());
  EXPECT_TRUE(root->mParent.expired());
  expectNear(Quat().toMat4(), root->mInitialRotation.toMat4());
  expectNear(Quat().toMat4(), root->mCurrentRotation.toMat4());
  EXPECT_EQ(Mat4(), root->mCurrentWorldTransform);  // unset until computed

  a.update();
  EXPECT_EQ(Mat4::Identity(), root->mCurrentWorldTransform);
  EXPECT_EQ(Mat4(), root->mInitialWorldTransform);  // update leaves the rest pose alone
}

TEST(Armature, NewBoneHasUnitLengthAndKeepsItsParentLinkOnly) {
  BonePtr parent(new Bone());
  EXPECT_EQ(1.0, parent->mLength);
  EXPECT_EQ(Vec3(0, 0, 0), parent->mPosition);
  Bone child(parent);
  EXPECT_EQ(parent, child.mParent.lock());
  EXPECT_TRUE(parent->mChildren.empty());
}

TEST(Armature, ChildStartsAtTheTipOfItsParent) {
  Armature a;
  a.root()->mLength = 2;
  BonePtr child = attach(a, a.root(), 1);
  a.update();
  expectNear(Mat4().setTranslate(2, 0, 0), child->mCurrentWorldTransform);

  // The turn carries the root's tip, and with it the child's origin, from (2, 0, 0) to (0, 2, 0).
  a.root()->mCurrentRotation = TURN_Z;
  a.update();
  expectNear(Vec3(0, 2, 0), child->mCurrentWorldTransform * Vec3(0, 0, 0));
}

// Root of length 0, b1 under it and b2 under b1, both of length 1 at their
// parent's tip. The same turns give the same places in either pose.
TEST(Armature, ChainOfTwoTurnedBonesInBothPoses) {
  // Turns add up along the chain. With both turned, b2 starts at (0, 1, 0) and points along -x
  // after two quarter turns, so its tip is (-1, 1, 0).
  struct Case {
    const char* name;
    Quat r1, r2;
    Vec3 origin2, tip2;
  } cases[] = {
      {"straight", IDENTITY, IDENTITY, Vec3(1, 0, 0), Vec3(2, 0, 0)},
      {"b1 turned", TURN_Z, IDENTITY, Vec3(0, 1, 0), Vec3(0, 2, 0)},
      {"b2 turned", IDENTITY, TURN_Z, Vec3(1, 0, 0), Vec3(1, 1, 0)},
      {"both turned", TURN_Z, TURN_Z, Vec3(0, 1, 0), Vec3(-1, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Armature a;
    a.root()->mLength = 0;
    BonePtr b1 = attach(a, a.root(), 1);
    BonePtr b2 = attach(a, b1, 1);

    b1->mCurrentRotation = c.r1;
    b2->mCurrentRotation = c.r2;
    a.update();
    expectNear(c.origin2, b2->mCurrentWorldTransform * Vec3(0, 0, 0));
    expectNear(c.tip2, tip(b2->mCurrentWorldTransform, b2));
    EXPECT_EQ(Mat4(), b2->mInitialWorldTransform);

    b1->mInitialRotation = c.r1;
    b2->mInitialRotation = c.r2;
    // With the current rotations back at identity, the turned places found below can come only
    // from the initial rotations.
    b1->mCurrentRotation = b2->mCurrentRotation = IDENTITY;
    a.root()->computeInitialWorldSpaceTransforms(Mat4::Identity(), Mat4::Identity());
    expectNear(c.origin2, b2->mInitialWorldTransform * Vec3(0, 0, 0));
    expectNear(c.tip2, tip(b2->mInitialWorldTransform, b2));
    // The current pose is only refreshed by update.
    expectNear(c.tip2, tip(b2->mCurrentWorldTransform, b2));
  }
}

TEST(Armature, RestPoseInversesUndoTheRestPose) {
  Armature a;
  BonePtr root = a.root();
  root->mLength = 0.5;
  root->mPosition = Vec3(0.3, -1, 2);
  root->mInitialRotation = Quat(Vec3(1, 2, 3), 0.7);
  BonePtr arm = attach(a, root, 1.5, Vec3(0.1, 0.2, -0.4));
  arm->mInitialRotation = Quat(Vec3(0, 1, 0), -1.1);
  BonePtr hand = attach(a, arm, 0.25, Vec3(-0.3, 0, 0.6));
  hand->mInitialRotation = Quat(Vec3(1, -1, 0.5), 2.4);
  BonePtr leg = attach(a, root, 2, Vec3(0, 0.5, 0));
  leg->mInitialRotation = TURN_Z;

  root->computeInitialWorldSpaceTransforms(Mat4::Identity(), Mat4::Identity());
  for (const BonePtr& b : a.bones()) {
    expectNear(Mat4::Identity(), b->mInitialWorldTransform * b->mInverseInitialWorldTransform);
    expectNear(Mat4::Identity(), b->mInitialRelativeTransform * b->mInverseInitialRelativeTransform);
  }
  // The relative transform is the joint, then the rotation.
  expectNear(Vec3(-0.3, 0, 0.6), hand->mInitialRelativeTransform * Vec3(0, 0, 0));
  // The arm's length of 1.5 has no part in the hand's relative transform; only the hand's own
  // position and rotation do.
  expectNear(hand->mInitialRotation * Vec3(1, 0, 0) + Vec3(-0.3, 0, 0.6),
             hand->mInitialRelativeTransform * Vec3(1, 0, 0));
}

TEST(Armature, BonesOutsideTheTreeOrGoneAreNotComputed) {
  Armature a;
  BonePtr loose(new Bone());
  // Owned by the armature but in no bone's child list, so a walk from the root never meets it.
  a.addBone(loose);
  // Never passed to addBone, so this pointer is the sole owner and the reset below destroys the
  // bone.
  BonePtr gone(new Bone(a.root()));
  a.root()->mChildren.push_back(gone);
  gone.reset();  // the tree keeps a dangling weak reference
  BonePtr after = attach(a, a.root(), 1, Vec3(0, 1, 0));

  a.update();
  a.root()->computeInitialWorldSpaceTransforms(Mat4::Identity(), Mat4::Identity());
  // The root, loose and after.
  EXPECT_EQ(3u, a.bones().size());
  EXPECT_EQ(Mat4(), loose->mCurrentWorldTransform);
  EXPECT_EQ(Mat4(), loose->mInitialWorldTransform);
  // The sibling after the expired reference is still reached.
  expectNear(Mat4().setTranslate(0, 1, 0), after->mCurrentWorldTransform);
  expectNear(Mat4().setTranslate(0, 1, 0), after->mInitialWorldTransform);
}

}  // namespace
