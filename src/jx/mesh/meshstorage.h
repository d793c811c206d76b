#ifndef JX_MESH_MESHSTORAGE_H
#define JX_MESH_MESHSTORAGE_H

/* Room for a mesh's storage to grow into. Fresh memory costs a page fault
   per page on first touch, which in large meshes outweighs the work done
   in it; these make the room in one allocation that the kernel may back
   with large pages, before anything touches it. */

#include <cstddef>

namespace jx {

class MeshImpl;

/* Capacity for at least n vertex (face) slots, the slots kept where their
   index says. When the storage moves, the pointers the library's allocator
   re-points are re-pointed the same way: the corners of live faces (for
   vertices); the face-face and vertex-face links of live faces and the
   vertex-face links of live vertices (for faces). Nothing else is. */
void _reserveVertices(MeshImpl& m, size_t n);
void _reserveFaces(MeshImpl& m, size_t n);

/* Asks for large pages over [p, p + bytes) before it is first touched,
   and for the pages to be backed at once, as a block about to be filled
   wants. Only hints: the kernel may ignore them, and nothing depends on
   them. */
void _adviseLargePages(void* p, size_t bytes);

/* Capacity for n elements of a vector or string not yet touched there,
   advised for large pages. */
template <class Buffer>
void _reserveLarge(Buffer& b, size_t n) {
  if (b.capacity() >= n) return;
  b.reserve(n);
  _adviseLargePages(b.data(), b.capacity() * sizeof(*b.data()));
}

}  // namespace jx

#endif
