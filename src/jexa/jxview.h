#ifndef JEXA_JXVIEW_H
#define JEXA_JXVIEW_H

// The 3D view: draws the mesh nodes of a universe with a trackball camera.
// Units that need GLEW include <GL/glew.h> before this header.

#include <functional>

#include <boost/shared_ptr.hpp>

#include <QColor>
#include <QGLWidget>
#include <QPointF>
#include <QSize>

#include "jexa/settingsrecord.h"

class QGLFramebufferObject;
class QGLShaderProgram;
class QMouseEvent;

namespace jx {
class Mat4;
class MeshNode;
class Universe;
class Vec3;
}

class JXView : public QGLWidget {
  Q_OBJECT

 public:
  enum DrawMode {
    DRAW_SMOOTH = 0,
    DRAW_FLAT = 1,
    DRAW_WIRE = 2,
    DRAW_POINTS = 3,
    DRAW_TEXTURED = 4,
    DRAW_PHONG = 5
  };

  explicit JXView(QWidget* parent = nullptr);
  ~JXView() override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The universe is not owned; take it away before deleting it.
  void setUniverse(jx::Universe* universe);
  void unsetUniverse();

  QColor getBackgroundHorizonColour() const;
  QColor getBackgroundSkyColour() const;

  // Where the camera draws a scene point, in widget pixels with y downwards;
  // false, leaving at alone, when the point lies before the near plane.
  bool projectToWidget(const jx::Vec3& scenePoint, QPointF& at) const;

  // Option flags the main window reads when it builds its toggle actions.
  bool mDrawOrigin;
  bool mDrawGround;
  bool mShowNodeAxes;
  bool mLighting;
  bool mShowOverWire;
  // Cleared by the factory reset so that the options are not written back.
  // Otherwise only the options changed since they were read are.
  bool mSaveSettingsOnExit;

 signals:
  void xRotationChanged(int angle);
  void yRotationChanged(int angle);
  void zRotationChanged(int angle);

 public slots:
  void resetCamera();
  void toggleOrigin(bool show);
  void toggleGround(bool show);
  void toggleShowNodeAxes(bool show);
  void toggleShowOverWire(bool show);
  void toggleLighting(bool on);
  void toggleSSAO(bool on);
  void setNumberOfSubdivs(int num);
  void setSubdivs0();
  void setSubdivs1();
  void setSubdivs2();
  void setSubdivs3();
  void setDrawSmooth();
  void setDrawFlat();
  void setDrawWire();
  void setDrawPoints();
  void setDrawTextured();
  void setDrawPhong();
  void setColourModeNone();
  void setColourModeVertex();
  void setBackgroundHorizonColour(QColor colour);
  void setBackgroundSkyColour(QColor colour);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;

  QGLShaderProgram* loadShader(const char* vertexFile, const char* fragmentFile);
  void checkForOpenGLError(int line);
  void drawOrigin();
  void drawGroundPlane();

 private:
  void _drawScene();
  void _drawMeshNode(const boost::shared_ptr<jx::MeshNode>& node);
  void _composite();
  // The camera as paintGL and resizeGL hand it to the GL: scene to eye
  // coordinates (eye, trackball rotation, pan, zoom), eye to clip.
  jx::Mat4 _sceneToEye() const;
  jx::Mat4 _projection() const;
  // Runs one part of a frame; a failure is reported and the GL state put
  // back, so the rest of the frame is still drawn. False when it failed.
  bool _guarded(const std::function<void()>& draw);

  SettingsRecord mSettingsRead;
  jx::Universe* mUniverse;
  QColor mBackgroundHorizonColour;
  QColor mBackgroundSkyColour;

  float mZoom;
  float mCurrentQuat[4];
  float mRotationMatrix[4][4];
  float mTranslation[3];
  int mLastX, mLastY;
  bool mRotating, mPanning, mZooming;

  bool mSSAO;
  int mNumSubdivs;
  int mDrawMode;
  int mColourMode;

  QGLShaderProgram* mPhongShader;
  QGLShaderProgram* mOverWireShader;
  QGLShaderProgram* mAOShader;
  unsigned int mDepthTexture;
  QGLFramebufferObject* mFramebuffer;
  bool mShadersSupported;
  // GLEW came up and the framebuffer-object entry points are loaded.
  bool mFramebufferEntryPoints;
  // A draw failure was reported and no frame has drawn cleanly since.
  bool mDrawFailing;
  bool mFrameFailed;

  friend class JXViewTestAccess;
};

#endif
