#ifndef TESTS_JX_RENDER_GL_RECORDER_H
#define TESTS_JX_RENDER_GL_RECORDER_H

/* What the drawing code sends to the GL, caught on its way. The render test
   binary is linked with the immediate-mode entry points wrapped (see
   tests/CMakeLists.txt): every call still reaches the GL, and while a
   recorder is alive it is also written down. */

#include <GL/glew.h>

#include <vector>

#include "jx/math/vec3.h"

namespace jxtest {

struct RecordedVertex {
  jx::Vec3 position;
  jx::Vec3 normal;  // the current normal when the vertex was sent
};

struct RecordedPrimitive {
  GLenum mode;
  std::vector<RecordedVertex> vertices;
};

class GLRecorder {
 public:
  GLRecorder();
  ~GLRecorder();
  GLRecorder(const GLRecorder&) = delete;
  GLRecorder& operator=(const GLRecorder&) = delete;

  std::vector<RecordedPrimitive> primitives;
  int pushes = 0, pops = 0;  // matrix pushes and pops
  // Vertices sent outside a begin/end pair.
  int stray = 0;
  jx::Vec3 normal = jx::Vec3(0, 0, 1);
};

}  // namespace jxtest

#endif
