/* The vertex type's own members. */

#include "jx/mesh/meshimpl.h"

namespace jx {

// Starts a vertex with zeroed geometry and no bones, fills its bone slots in order, and converts
// colour channels to bytes.
VertexImpl::VertexImpl() : mNumBones(0) {
  P() = vcg::Point3d(0, 0, 0);
  N() = vcg::Point3d(0, 0, 0);
  T().P() = vcg::Point2d(0, 0);
  T().N() = 0;
  for (int i = 0; i < MAX_BONES; ++i) mBoneWeights[i] = 0;
}

void VertexImpl::bindBone(boost::weak_ptr<Bone> bone, double weight) {
  if (mNumBones >= MAX_BONES) throw "VertexImpl: Attempting to bind too many bones!";
  mBones[mNumBones] = bone;
  mBoneWeights[mNumBones] = weight;
  ++mNumBones;
  // Taken anew at every binding, so the position at the last one stands.
  mRestPosition = P();
}

unsigned char colourByte(double c) {
  if (!(c > 0)) return 0;  // also not-a-number
  if (c > 1) c = 1;
  // For example, 0.5 gives 127.5, stored as 127.
  return static_cast<unsigned char>(static_cast<short>(c * 255));
}

}  // namespace jx
