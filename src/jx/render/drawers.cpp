/*
 * Draws armatures, single bones, curves and a carrier's orientation frame in immediate-mode
 * OpenGL, so a context must be current. An armature goes through one helper that is run for the
 * current pose and, on request, again for the rest pose; a carrier first draws its curve through
 * the interpolator routine, then three axes at one point of it.
 */
#include <GL/glew.h>

#include "jx/render/glrenderer.h"

#include <vector>

#include "jx/gc/carriercurve.h"
#include "jx/gc/interpolator.h"
#include "jx/math/mat4.h"
#include "jx/math/quat.h"
#include "jx/math/vec3.h"
#include "jx/scene/armature.h"

namespace jx {

namespace {

inline void vertex(const Vec3& p) { glVertex3d(p[0], p[1], p[2]); }

// Single-precision constants, as the drawing has always used.
const double JOINT_RADIUS = 0.1f;
const double BONE_RADIUS = 0.05f;

enum Pose { CURRENT, REST };

void drawBones(const Armature& armature, Pose pose) {
  for (const boost::shared_ptr<Bone>& bone : armature.bones()) {
    if (!bone) continue;
    // Each bone gets its own matrix level, so its world transform and the turn below do not carry
    // over to the next bone.
    glPushMatrix();
    GLRenderer::multTransform(pose == CURRENT ? bone->mCurrentWorldTransform : bone->mInitialWorldTransform);
    if (pose == CURRENT)
      GLRenderer::glutSolidSphere(JOINT_RADIUS, 8, 8);
    else
      GLRenderer::glutWireSphere(JOINT_RADIUS, 8, 8);
    // The cone's axis along the bone's x axis.
    glRotated(90, 0, 1, 0);
    if (pose == CURRENT)
      GLRenderer::glutSolidCone(BONE_RADIUS, bone->mLength, 8, 4);
    else
      GLRenderer::glutWireCone(BONE_RADIUS, bone->mLength, 8, 4);
    glPopMatrix();
  }
}

}  // namespace

void GLRenderer::renderBone(jx::Vec3 start, jx::Vec3 end, double) {
  glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_LIGHTING_BIT);
  glDisable(GL_LIGHTING);
  glLineWidth(5);
  glBegin(GL_LINES);
  vertex(start);
  vertex(end);
  glEnd();
  glPopAttrib();
}

void GLRenderer::renderArmature(const jx::Armature& armature, bool withRestPose) {
  glColor3d(1, 1, 1);
  drawBones(armature, CURRENT);
  if (!withRestPose) return;
  glColor3d(1, 0, 0);
  drawBones(armature, REST);
}

void GLRenderer::renderInterpolator(const jx::gc::Interpolator<jx::Vec3>& curve, int n) {
  if (n < 1) return;
  const std::vector<Vec3> samples = curve.getApproxVector(n);
  if (samples.empty()) return;

  glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT);
  glDisable(GL_LIGHTING);
  glColor3d(0, 0, 0);
  glBegin(GL_LINES);
  // GL_LINES takes vertices in pairs, so inner samples are sent twice: 4 samples make 3 segments,
  // and a closed curve adds a fourth from last to first.
  for (size_t i = 0; i + 1 < samples.size(); ++i) {
    vertex(samples[i]);
    vertex(samples[i + 1]);
  }
  if (!curve.isOpen()) {
    vertex(samples.back());
    vertex(samples.front());
  }
  glEnd();
  glPopAttrib();
}

void GLRenderer::renderCarrier(const jx::gc::CarrierCurve& carrier, int n, double t) {
  const gc::Interpolator<Vec3>* curve = carrier.getInterpolator();
  if (!curve) return;
  renderInterpolator(*curve, n);

  const double u = 0.2 * t;
  const Vec3 p = curve->getPosition(u);
  const Quat q = carrier.orient(u);
  // The curve's routine has restored colour and lighting by now, so the axes take the caller's.
  const Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  for (const Vec3& axis : axes) {
    glBegin(GL_LINES);
    vertex(p);
    vertex(p + q * axis);
    glEnd();
  }
}

}  // namespace jx
