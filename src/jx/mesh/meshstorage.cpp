/* Growing the element vectors into memory advised for large pages. */

#include "jx/mesh/meshstorage.h"

#include <iterator>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "jx/mesh/meshimpl.h"

namespace jx {

namespace {

/* Blocks smaller than this gain nothing from large pages. */
const size_t kLargeBlock = size_t(4) << 20;
const size_t kLargePage = size_t(2) << 20;

/* Moves the elements into a new buffer of capacity n, advised before the
   first touch. Returns false when the storage stays where it is. */
template <class T>
bool grow(std::vector<T>& storage, size_t n, T*& oldBase, T*& oldEnd, T*& newBase) {
  if (storage.capacity() >= n) return false;
  std::vector<T> fresh;
  fresh.reserve(n);
  _adviseLargePages(fresh.data(), n * sizeof(T));
  oldBase = storage.data();
  oldEnd = oldBase + storage.size();
  fresh.insert(fresh.end(), std::make_move_iterator(storage.begin()), std::make_move_iterator(storage.end()));
  storage.swap(fresh);
  newBase = storage.data();
  return oldBase != 0;
}

/* The library's pointer update: a pointer into the old block, its end
   included, moves by the same index; any other keeps its value. */
template <class T>
void repoint(T*& p, const T* oldBase, const T* oldEnd, T* newBase) {
  if (p >= oldBase && p <= oldEnd) p = newBase + (p - oldBase);
}

}  // namespace

/* Only the aligned part of the block can take large pages. The pages
   wholly inside it are then backed in one call: a fault per page costs far
   more than the zeroing, above all in a virtual machine. */
void _adviseLargePages(void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes < kLargeBlock) return;
  const size_t at = reinterpret_cast<size_t>(p);
  const size_t begin = (at + kLargePage - 1) & ~(kLargePage - 1);
  const size_t end = (at + bytes) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t first = (at + page - 1) & ~(page - 1), last = (at + bytes) & ~(page - 1);
  // Kernels before 5.14 refuse it; the pages then fault in as they are touched.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
#else
  (void)p;
  (void)bytes;
#endif
}

void _reserveVertices(MeshImpl& m, size_t n) {
  VertexImpl *oldBase, *oldEnd, *newBase;
  if (!grow(m.vert, n, oldBase, oldEnd, newBase)) return;
  for (FaceImpl& f : m.face)
    if (!f.IsD())
      for (int i = 0; i < 3; ++i)
        if (f.cV(i)) repoint(f.V(i), oldBase, oldEnd, newBase);
}

void _reserveFaces(MeshImpl& m, size_t n) {
  FaceImpl *oldBase, *oldEnd, *newBase;
  if (!grow(m.face, n, oldBase, oldEnd, newBase)) return;
  for (FaceImpl& f : m.face)
    if (!f.IsD())
      for (int i = 0; i < 3; ++i) {
        if (f.cFFp(i)) repoint(f.FFp(i), oldBase, oldEnd, newBase);
        if (f.cVFp(i)) repoint(f.VFp(i), oldBase, oldEnd, newBase);
      }
  for (VertexImpl& v : m.vert)
    if (!v.IsD() && v.cVFp()) repoint(v.VFp(), oldBase, oldEnd, newBase);
}

}  // namespace jx
