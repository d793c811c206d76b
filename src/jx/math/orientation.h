#ifndef JX_MATH_ORIENTATION_H
#define JX_MATH_ORIENTATION_H

#include "jx/math/mat4.h"

namespace jx {

/* Whether the point map of m, p -> (A p + t) / w(p) with w(p) = v.p + s
   (M = [A t; v s], the division left out where w(p) is 0), keeps the
   handedness of space (+1), turns it (-1), or flattens space within
   rounding (0). Its derivative at p has the determinant det M / w(p)^4, so
   the answer is the same wherever the map is defined: the sign of det A
   times the sign of w for a last row (0, 0, 0, w), and det A alone for
   w = 0, whose map is undivided. A matrix with a non-finite entry in the
   block it is judged by gives 0. Every place that must know whether a
   transform mirrors (the mesh's in-place transform, the writer, the view)
   asks here, so they never disagree. */
int orientation(const Mat4& m);

/* m divided by w where its last row is (0, 0, 0, w) with w < 0: the same
   map, with the block turned as the map turns normals, and with a w that
   the GL does not clip. m itself otherwise. */
Mat4 positiveW(const Mat4& m);

}  // namespace jx

#endif
