// Test access to the view's camera and pass state.
#ifndef TESTS_JEXA_VIEW_VIEWACCESS_H
#define TESTS_JEXA_VIEW_VIEWACCESS_H

#include "jxview.h"

// Hands tests the camera, pass and shader state that a view keeps in its own members. The
// accessors are static and take the view by reference, so the class holds nothing. Zoom and
// rotation come back as references and the quaternion and translation as pointers, so a test can
// write through them; the flags, mouse positions and modes are copies.
class JXViewTestAccess {
 public:
  static float& zoom(JXView& v) { return v.mZoom; }
  static float* quat(JXView& v) { return v.mCurrentQuat; }
  static float (&rotation(JXView& v))[4][4] { return v.mRotationMatrix; }
  static float* translation(JXView& v) { return v.mTranslation; }
  static int lastX(JXView& v) { return v.mLastX; }
  static int lastY(JXView& v) { return v.mLastY; }
  static bool rotating(JXView& v) { return v.mRotating; }
  static bool panning(JXView& v) { return v.mPanning; }
  static bool zooming(JXView& v) { return v.mZooming; }
  static bool ssao(JXView& v) { return v.mSSAO; }
  static int numSubdivs(JXView& v) { return v.mNumSubdivs; }
  static int drawMode(JXView& v) { return v.mDrawMode; }
  static int colourMode(JXView& v) { return v.mColourMode; }
  static bool shadersSupported(JXView& v) { return v.mShadersSupported; }
  static bool hasAllPrograms(JXView& v) { return v.mPhongShader && v.mOverWireShader && v.mAOShader; }
  static bool hasFramebuffer(JXView& v) { return v.mFramebuffer != nullptr; }
  static jx::Universe* universe(JXView& v) { return v.mUniverse; }
};

#endif
