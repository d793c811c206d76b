/* Face-edge-vertex cursors. The library's own cursor only asserts what its
   moves need; every move here checks first. */

#include "jx/mesh/pos.h"

#include <ostream>

#include "jx/mesh/face.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshoperators_vcg.h"
#include "jx/mesh/vertex.h"

namespace jx {

const char* const kStalePos = "Stale pos: make it again from handles";
const char* const kPosMisfit = "pos: vertex does not fit the face";
const char* const kNonManifoldCrossing = "pos: cannot cross a non-manifold edge";

namespace {

/* The elements of the two handles (vertex first), refused unless both are
   present, of one mesh, and the face is live. */
void elements(const boost::shared_ptr<FaceProxy>& f, const boost::shared_ptr<VertexProxy>& v,
              FaceImpl*& face, VertexImpl*& vertex) {
  if (!f || !v) throw kPosMisfit;
  vertex = v->_live();
  face = f->_live();
  if (f->_mesh() != v->_mesh() || face->IsD()) throw kPosMisfit;
}

}  // namespace

Pos::Pos(boost::shared_ptr<FaceProxy> f, int e, boost::shared_ptr<VertexProxy> v) {
  elements(f, v, mFace, mVertex);
  if (!Extrude::_onEdge(mFace, e, mVertex)) throw kPosMisfit;
  mEdge = e;
  mMesh = f->_mesh();
  mStamp = mMesh->_stamp();
  mChanges = mStamp->changes;
  mTurns = mStamp->turns;
}

Pos::Pos(boost::shared_ptr<FaceProxy> f, boost::shared_ptr<VertexProxy> v) {
  elements(f, v, mFace, mVertex);
  mEdge = -1;
  for (int i = 0; i < 3 && mEdge < 0; ++i)
    if (mFace->V(i) == mVertex) mEdge = (i + 2) % 3;
  if (!Extrude::_onEdge(mFace, mEdge, mVertex)) throw kPosMisfit;
  mMesh = f->_mesh();
  mStamp = mMesh->_stamp();
  mChanges = mStamp->changes;
  mTurns = mStamp->turns;
}

Pos::Pos(const Pos& o) = default;
Pos::~Pos() {}
Pos& Pos::operator=(const Pos& o) = default;

void Pos::_check() const {
  if (!mStamp->alive || mStamp->changes != mChanges) throw kStalePos;
}

/* Each turn of the faces numbers edge e as 2 - e: an odd number of turns
   since the cursor last looked renumbers its edge once. */
int Pos::edge() const { return (mStamp->turns - mTurns) % 2 ? 2 - mEdge : mEdge; }

void Pos::settle() {
  mEdge = edge();
  mTurns = mStamp->turns;
}

int Pos::getE() const { return edge(); }

void Pos::flipV() {
  _check();
  settle();
  mVertex = mFace->V((mEdge + 1) % 3) == mVertex ? mFace->V(mEdge) : mFace->V((mEdge + 1) % 3);
}

void Pos::flipE() {
  _check();
  settle();
  mEdge = Extrude::_turnAt(mFace, mEdge, mVertex);
}

void Pos::flipF() {
  _check();
  settle();
  if (!Extrude::_crossEdge(mFace, mEdge, mVertex)) throw kNonManifoldCrossing;
}

boost::shared_ptr<VertexProxy> Pos::getV() const {
  _check();
  return mMesh->_newSP(mVertex);
}

boost::shared_ptr<FaceProxy> Pos::getF() const {
  _check();
  return mMesh->_newSP(mFace);
}

bool Pos::operator==(const Pos& o) const {
  return mFace == o.mFace && edge() == o.edge() && mVertex == o.mVertex;
}

std::ostream& operator<<(std::ostream& os, const Pos& p) {
  return os << "Pos@" << static_cast<const void*>(&p);
}

}  // namespace jx
