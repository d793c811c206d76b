/* Structure check of VMI files, the mesh library's memory images. */

#include "jx/mesh/meshcheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "jx/mesh/meshcheck_detail.h"
#include "jx/mesh/meshload.h"

namespace jx {

namespace {

class VmiImage {
public:
  explicit VmiImage(std::string& data) : mData(data), mPos(0) {}

  bool bytes(size_t n) const { return mData.size() - mPos >= n; }
  size_t pos() const { return mPos; }
  void skip(size_t n) { mPos += n; }

  bool u32(unsigned int& v) {
    if (!bytes(4)) return false;
    std::memcpy(&v, &mData[mPos], 4);
    mPos += 4;
    return true;
  }

  /* As the importer reads a string: a length, the characters, and the text
     up to the first zero byte. */
  bool str(std::string& s) {
    unsigned int n;
    if (!u32(n) || !bytes(n)) return false;
    s.assign(mData.c_str() + mPos, strnlen(mData.c_str() + mPos, n));
    mPos += n;
    return true;
  }

  float floatAt(size_t at) const {
    float f;
    std::memcpy(&f, &mData[at], sizeof f);
    return f;
  }

  uintptr_t pointerAt(size_t at) const {
    uintptr_t p;
    std::memcpy(&p, &mData[at], sizeof p);
    return p;
  }
  void clearPointerAt(size_t at) {
    uintptr_t p = 0;
    std::memcpy(&mData[at], &p, sizeof p);
  }

private:
  std::string& mData;
  size_t mPos;
};

template <class T, class P>
size_t offsetIn(const T& object, const P& member) {
  return reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&object);
}

}  // namespace

std::string _prepareVmi(std::string& data, _Counts& counts) {
  typedef _FloatVertexImpl V;
  typedef _FloatFaceImpl F;
  if (data.size() >= 0xffffffffu) return "file too large";
  VmiImage in(data);
  std::string s;
  unsigned int n, faceSize, vertSize;
  std::vector<std::string> faceNames, vertNames, ourFace, ourVert;
  F::Name(ourFace);
  V::Name(ourVert);
  const char* broken = "malformed or truncated image";
  if (!in.str(s) || !in.u32(n) || n > ourFace.size()) return broken;
  for (unsigned int i = 0; i < n; ++i) {
    if (!in.str(s)) return broken;
    faceNames.push_back(s);
  }
  for (int i = 0; i < 9; ++i)
    if (!in.str(s)) return broken;
  if (!in.str(s) || !in.u32(faceSize) || !in.str(s) || !in.u32(n) || n > ourVert.size()) return broken;
  for (unsigned int i = 0; i < n; ++i) {
    if (!in.str(s)) return broken;
    vertNames.push_back(s);
  }
  for (int i = 0; i < 9; ++i)
    if (!in.str(s)) return broken;
  if (!in.str(s) || !in.u32(vertSize) || !in.str(s) || !in.bytes(16)) return broken;
  in.skip(16);
  if (!in.str(s) || s.find("end_header") == std::string::npos) return broken;
  if (faceNames != ourFace || vertNames != ourVert) return "image of another mesh type";
  if (faceSize > 0 && vertSize == 0) return broken;

  size_t offsetVAt = in.pos();
  if (vertSize) {
    if (!in.bytes(sizeof(void*))) return broken;
    in.skip(sizeof(void*));
  }
  size_t offsetFAt = in.pos();
  if (faceSize) {
    if (!in.bytes(sizeof(void*))) return broken;
    in.skip(sizeof(void*));
  }
  size_t meshPart = sizeof(vcg::Shot<float>) + 3 * sizeof(int) + sizeof(vcg::Box3<float>) + sizeof(vcg::Color4b);
  if (!in.bytes(meshPart)) return broken;
  in.skip(meshPart);
  size_t vertAt = in.pos();
  if (!in.bytes(size_t(vertSize) * sizeof(V))) return kCountsDoNotFit;
  in.skip(size_t(vertSize) * sizeof(V));
  size_t faceAt = in.pos();
  if (!in.bytes(size_t(faceSize) * sizeof(F))) return kCountsDoNotFit;
  in.skip(size_t(faceSize) * sizeof(F));
  // Attributes would be copied by sizes the file gives; this mesh has none.
  for (int i = 0; i < 3; ++i) {
    if (!in.str(s) || !in.u32(n)) return broken;
    if (n != 0) return "image with attributes";
  }

  counts.vertices = vertSize;
  counts.faces = faceSize;
  // Corners must point into the old vertex array, one whole vertex apart.
  V v;
  F f;
  const uintptr_t baseV = vertSize ? in.pointerAt(offsetVAt) : 0;
  for (size_t j = 0; j < faceSize; ++j)
    for (int k = 0; k < 3; ++k) {
      uintptr_t p = in.pointerAt(faceAt + j * sizeof(F) + offsetIn(f, f.V(k)));
      if (p < baseV || (p - baseV) % sizeof(V) != 0 || (p - baseV) / sizeof(V) >= vertSize)
        return "corner outside the vertices";
    }
  // What the mesh takes of each vertex must be finite. The faces' normals
  // are whatever the writer's memory held: the mesh never reads them.
  const struct {
    size_t at;
    int count;
    const char* what;
  } measures[] = {{offsetIn(v, v.P()), 3, "position"}, {offsetIn(v, v.N()), 3, "normal"},
                  {offsetIn(v, v.T().P()), 2, "texture coordinate"}};
  for (size_t i = 0; i < vertSize; ++i)
    for (const auto& m : measures)
      for (int k = 0; k < m.count; ++k) {
        const float x = in.floatAt(vertAt + i * sizeof(V) + m.at + k * sizeof(float));
        if (!std::isfinite(x)) return meshcheck::nonFiniteAt(m.what, "vertex", i, x);
      }
  // Adjacency is rebuilt after import: clear it, and the old face base, so
  // that the importer's relocation arithmetic stays in range.
  if (faceSize) {
    in.clearPointerAt(offsetFAt);
    for (size_t i = 0; i < vertSize; ++i) in.clearPointerAt(vertAt + i * sizeof(V) + offsetIn(v, v.VFp()));
    for (size_t j = 0; j < faceSize; ++j)
      for (int k = 0; k < 3; ++k) {
        in.clearPointerAt(faceAt + j * sizeof(F) + offsetIn(f, f.FFp(k)));
        in.clearPointerAt(faceAt + j * sizeof(F) + offsetIn(f, f.VFp(k)));
      }
  }
  return std::string();
}

}  // namespace jx
