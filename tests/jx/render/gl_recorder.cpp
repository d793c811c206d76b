/*
 * Stands in for six immediate-mode GL calls. With a recorder active, each begin opens a primitive
 * that the following vertices join, carrying the last normal sent, until the end; vertices outside
 * such a pair count as stray. Each call then goes on to the real GL.
 */
#include "jx/render/gl_recorder.h"

namespace jxtest {

namespace {

// The recorder built last; null once it is destroyed, even if an older one still lives.
GLRecorder* sActive = nullptr;
bool sInside = false;

}  // namespace

GLRecorder::GLRecorder() { sActive = this; }
GLRecorder::~GLRecorder() {
  // An older recorder must not switch off a newer one.
  if (sActive == this) sActive = nullptr;
}

}  // namespace jxtest

using jxtest::sActive;
using jxtest::sInside;

// The linker sends the wrapped names here and the __real_ names to the GL.
extern "C" {

void __real_glBegin(GLenum mode);
void __real_glEnd();
void __real_glNormal3d(GLdouble x, GLdouble y, GLdouble z);
void __real_glVertex3d(GLdouble x, GLdouble y, GLdouble z);
void __real_glPushMatrix();
void __real_glPopMatrix();

void __wrap_glBegin(GLenum mode) {
  if (sActive) {
    sActive->primitives.push_back(jxtest::RecordedPrimitive{mode, {}});
    sInside = true;
  }
  __real_glBegin(mode);
}

void __wrap_glEnd() {
  sInside = false;
  __real_glEnd();
}

void __wrap_glNormal3d(GLdouble x, GLdouble y, GLdouble z) {
  if (sActive) sActive->normal = jx::Vec3(x, y, z);
  __real_glNormal3d(x, y, z);
}

void __wrap_glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
  if (sActive) {
    if (sInside)
      sActive->primitives.back().vertices.push_back(jxtest::RecordedVertex{jx::Vec3(x, y, z), sActive->normal});
    else
      ++sActive->stray;
  }
  __real_glVertex3d(x, y, z);
}

void __wrap_glPushMatrix() {
  if (sActive) ++sActive->pushes;
  __real_glPushMatrix();
}

void __wrap_glPopMatrix() {
  if (sActive) ++sActive->pops;
  __real_glPopMatrix();
}

}  // extern "C"
