#ifndef TESTS_SUPPORT_GL_LIMITS_H
#define TESTS_SUPPORT_GL_LIMITS_H

/* A smaller largest texture side than the GL's own. The GL suites are
   linked with glGetIntegerv wrapped (tests/CMakeLists.txt): Jexa's code
   asks the GL through here, and while a side is set GL_MAX_TEXTURE_SIZE
   answers at most that. The software GL takes as large a side as the
   texture reader does, so a texture it refuses is made this way. */

namespace jxtest {

/* 0 gives the GL's own answer again. */
void lowerMaxTextureSize(int side);

}  // namespace jxtest

#endif
