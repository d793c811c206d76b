#include <GL/glew.h>

#include "support/gl_limits.h"

namespace {

int sSide = 0;

}  // namespace

namespace jxtest {

void lowerMaxTextureSize(int side) { sSide = side; }

}  // namespace jxtest

// The linker sends the wrapped name here and the __real_ name to the GL.
extern "C" {

void __real_glGetIntegerv(GLenum name, GLint* values);

void __wrap_glGetIntegerv(GLenum name, GLint* values) {
  __real_glGetIntegerv(name, values);
  if (name == GL_MAX_TEXTURE_SIZE && sSide > 0 && *values > sSide) *values = sSide;
}

}  // extern "C"
