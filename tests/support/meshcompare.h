#ifndef TESTS_SUPPORT_MESHCOMPARE_H
#define TESTS_SUPPORT_MESHCOMPARE_H

/* Whole-storage comparison of meshes, for tests that two ways of making a
   mesh give the same one: every member of every element that anything
   reads, links compared as slot indices, numbers compared by their bits. */

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "jx/mesh/meshimpl.h"

namespace jxtest {

/* The members of a vertex or face slot as a list of 64-bit words: links as
   slot indices (-1 for none, -2 for outside the storage), doubles by their
   bits. The vertex normal is left out where withComputedNormals is false
   and a face uses the vertex (the normal update decides it there), and so
   is the face normal. */
class Words {
public:
  template <class T>
  void bits(const T& v) {
    std::uint64_t w = 0;
    static_assert(sizeof(T) <= sizeof w, "one word");
    std::memcpy(&w, &v, sizeof(T));
    mWords.push_back(w);
  }
  template <class T>
  void link(const std::vector<T>& storage, const T* p) {
    bits<long>(p ? jx::_slotIndex(storage, p) : -1L);
    if (p && jx::_slotIndex(storage, p) < 0) mWords.back() = static_cast<std::uint64_t>(-2);
  }
  const std::vector<std::uint64_t>& words() const { return mWords; }

private:
  std::vector<std::uint64_t> mWords;
};

inline std::vector<std::uint64_t> vertexWords(const jx::MeshImpl& m, size_t i, bool withComputedNormals) {
  const jx::VertexImpl& v = m.vert[i];
  Words w;
  for (int k = 0; k < 3; ++k) w.bits(v.cP()[k]);
  if (withComputedNormals || v.IsV())
    for (int k = 0; k < 3; ++k) w.bits(v.cN()[k]);
  for (int k = 0; k < 4; ++k) w.bits(v.cC()[k]);
  for (int k = 0; k < 2; ++k) w.bits(v.cT().P()[k]);
  w.bits(v.cT().N());
  w.bits(v.cFlags());
  w.link(m.face, v.cVFp());
  w.bits(v.cVFi());
  w.bits(v.mNumBones);
  return w.words();
}

inline std::vector<std::uint64_t> faceWords(const jx::MeshImpl& m, size_t j, bool withComputedNormals) {
  const jx::FaceImpl& f = m.face[j];
  Words w;
  for (int k = 0; k < 3; ++k) {
    w.link(m.vert, f.cV(k));
    w.link(m.face, f.cFFp(k));
    w.bits(f.cFFi(k));
    w.link(m.face, f.cVFp(k));
    w.bits(f.cVFi(k));
  }
  if (withComputedNormals)
    for (int k = 0; k < 3; ++k) w.bits(f.cN()[k]);
  w.bits(f.cFlags());
  w.bits(f.cIMark());
  return w.words();
}

/* "" when a and b hold the same elements in the same slots, else the first
   difference. */
inline std::string firstDifference(const jx::MeshImpl& a, const jx::MeshImpl& b) {
  std::ostringstream out;
  if (a.vert.size() != b.vert.size() || a.face.size() != b.face.size() || a.vn != b.vn || a.fn != b.fn) {
    out << "counts: " << a.vert.size() << "/" << a.vn << " vertices, " << a.face.size() << "/" << a.fn
        << " faces against " << b.vert.size() << "/" << b.vn << ", " << b.face.size() << "/" << b.fn;
    return out.str();
  }
  for (size_t i = 0; i < a.vert.size(); ++i)
    if (vertexWords(a, i, true) != vertexWords(b, i, true)) {
      out << "vertex " << i;
      return out.str();
    }
  for (size_t j = 0; j < a.face.size(); ++j)
    if (faceWords(a, j, true) != faceWords(b, j, true)) {
      out << "face " << j;
      return out.str();
    }
  return std::string();
}

/* FNV-1a over the counts, every slot (normals only where no face decides
   them, unless withComputedNormals) and the text given: a saved
   fingerprint of a mesh. */
inline std::uint64_t digest(const jx::MeshImpl& m, const std::string& text, bool withComputedNormals = false) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t w) {
    for (int k = 0; k < 8; ++k) {
      h ^= (w >> (8 * k)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  mix(m.vert.size());
  mix(m.face.size());
  mix(static_cast<std::uint64_t>(m.vn));
  mix(static_cast<std::uint64_t>(m.fn));
  for (size_t i = 0; i < m.vert.size(); ++i)
    for (std::uint64_t w : vertexWords(m, i, withComputedNormals)) mix(w);
  for (size_t j = 0; j < m.face.size(); ++j)
    for (std::uint64_t w : faceWords(m, j, withComputedNormals)) mix(w);
  for (char c : text) mix(static_cast<unsigned char>(c));
  return h;
}

}  // namespace jxtest

#endif
