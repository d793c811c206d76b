/*
 * Shows a universe in an OpenGL widget and lets the mouse turn, pan and zoom it. The slots and
 * mouse handlers change fields and ask for a repaint; paintGL then draws sky, helpers and meshes
 * from those fields. With the occlusion shader and a framebuffer at hand, the scene is drawn
 * off-screen and _composite puts it on the widget. Each drawing step runs in _guarded, so an
 * exception costs that step and not the frame. projectToWidget repeats the camera's arithmetic
 * without GL and has to stay in step with it. GLEW's header must come before other GL headers.
 */
#include <GL/glew.h>

#include "jxview.h"

#include <cmath>
#include <exception>
#include <functional>
#include <string>
#include <iostream>
#include <list>

#include <GL/glu.h>
#include <QCoreApplication>
#include <QFile>
#include <QGLFramebufferObject>
#include <QGLShaderProgram>
#include <QMouseEvent>
#include <QSettings>
#include <QTextStream>

#include "jx/math/mat4.h"
#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshlimits.h"
#include "jx/render/glrenderer.h"
#include "jx/scene/meshnode.h"
#include "jx/scene/node.h"
#include "jx/script/universe.h"
#include "trackball.h"

namespace {

// Used by both the constructor and the destructor; a change here makes the view lose sight of the
// settings already saved.
const char* const ORGANISATION = "VarnholmUniversity";
const char* const APPLICATION = "Jexa";

// The camera: the eye on the z axis looking at the origin, the vertical
// field of view in degrees, the depth range.
const double EYE_DISTANCE = 4.0;
// Shared by resizeGL and _projection, so what is drawn and what projectToWidget computes change
// together.
const double FIELD_OF_VIEW = 60.0;
// The depth range also goes to the occlusion shader as camerarange.
const double NEAR_PLANE = 0.1;
const double FAR_PLANE = 100.0;

// Starts from the program's own folder, so the working directory does not matter.
QString assetPath(const QString& name) {
  return QCoreApplication::applicationDirPath() + "/" + "./" + "assets/" + name;
}

// Maps 0 to 255 onto 0 to 1, so 79 becomes about 0.31; alpha is dropped.
jx::Vec3 rgb(const QColor& c) { return jx::Vec3(c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0); }

jx::GLRenderer::RenderMeshMode renderModeOf(int drawMode) {
  switch (drawMode) {
    case JXView::DRAW_SMOOTH:
      return jx::GLRenderer::RENDER_SMOOTH;
    case JXView::DRAW_FLAT:
      return jx::GLRenderer::RENDER_FLAT;
    case JXView::DRAW_WIRE:
      return jx::GLRenderer::RENDER_WIREFRAME;
    case JXView::DRAW_POINTS:
      return jx::GLRenderer::RENDER_POINTS;
    case JXView::DRAW_TEXTURED:
      return jx::GLRenderer::RENDER_TEXTURED;
    case JXView::DRAW_PHONG:
      // Phong is smooth rendering with mPhongShader bound around it by _drawMeshNode; without the
      // shader it looks like plain smooth.
      return jx::GLRenderer::RENDER_SMOOTH;
    default:
      // Out of the renderer's range: it draws nothing.
      return static_cast<jx::GLRenderer::RenderMeshMode>(drawMode);
  }
}

// The modes that fill faces. Wireframe and points get no second set of lines on top.
bool overlaidMode(int drawMode) {
  return drawMode == JXView::DRAW_SMOOTH || drawMode == JXView::DRAW_FLAT || drawMode == JXView::DRAW_TEXTURED ||
         drawMode == JXView::DRAW_PHONG;
}

// The GL state a failed draw may leave behind: matrix and attribute stacks
// deeper than before, a program bound.
struct GLDepths {
  GLint modelview, projection, attrib;
  void save() {
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attrib);
  }
  // Pops each stack down to its saved depth: saved at 2 and found at 4, it is popped twice. A
  // stack no deeper than before is left alone. Attributes go first, since popping them can change
  // the matrix mode, which is set explicitly afterwards. It ends in modelview mode, as the rest of
  // the frame expects.
  void restore() const {
    GLint depth;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    for (; depth > attrib; --depth) glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    for (; depth > projection; --depth) glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    for (; depth > modelview; --depth) glPopMatrix();
  }
};

}  // namespace

JXView::JXView(QWidget* parent)
    : QGLWidget(parent, nullptr, Qt::WindowFlags()),
      mDrawOrigin(false),
      mDrawGround(false),
      mShowNodeAxes(false),
      mLighting(true),
      mShowOverWire(true),
      mSaveSettingsOnExit(true),
      mUniverse(nullptr),
      mZoom(0.0f),
      mLastX(0),
      mLastY(0),
      mRotating(false),
      mPanning(false),
      mZooming(false),
      mSSAO(true),
      mNumSubdivs(0),
      mDrawMode(DRAW_FLAT),
      mColourMode(jx::GLRenderer::COLOUR_VERTEX),
      mPhongShader(nullptr),
      mOverWireShader(nullptr),
      mAOShader(nullptr),
      mDepthTexture(0),
      mFramebuffer(nullptr),
      mShadersSupported(false),
      mFramebufferEntryPoints(false),
      mDrawFailing(false),
      mFrameFailed(false) {
  // Gives the quaternion, the rotation matrix and the translation their first values; the
  // initialiser list leaves them out.
  resetCamera();

  QSettings settings(ORGANISATION, APPLICATION);
  mDrawOrigin = mSettingsRead.read(settings, "view/origin", false);
  mDrawGround = mSettingsRead.read(settings, "view/ground", false);
  mShowNodeAxes = mSettingsRead.read(settings, "view/showNodeAxes", false);
  mLighting = mSettingsRead.read(settings, "view/lighting", true);
  mShowOverWire = mSettingsRead.read(settings, "view/showOverWire", true);
  // These three are neither loaded nor saved, so a new view starts flat, with vertex colours and
  // without subdivision.
  mNumSubdivs = 0;
  mDrawMode = DRAW_FLAT;
  mColourMode = jx::GLRenderer::COLOUR_VERTEX;
  mBackgroundHorizonColour = mSettingsRead.read(settings, "view/bghorizon", QColor(79, 79, 79, 255));
  mBackgroundSkyColour = mSettingsRead.read(settings, "view/bgsky", QColor(16, 16, 16, 255));

  // A static of the renderer, so it is shared by all views.
  jx::GLRenderer::sTexturePath = QFile::encodeName(assetPath("UV.ppm")).toStdString();
}

JXView::~JXView() {
  if (mSaveSettingsOnExit) {
    QSettings settings(ORGANISATION, APPLICATION);
    mSettingsRead.write(settings, "view/origin", mDrawOrigin);
    mSettingsRead.write(settings, "view/ground", mDrawGround);
    mSettingsRead.write(settings, "view/showNodeAxes", mShowNodeAxes);
    mSettingsRead.write(settings, "view/lighting", mLighting);
    mSettingsRead.write(settings, "view/showOverWire", mShowOverWire);
    mSettingsRead.write(settings, "view/bghorizon", mBackgroundHorizonColour);
    mSettingsRead.write(settings, "view/bgsky", mBackgroundSkyColour);
  }
  // The GL objects belong to this view's context.
  makeCurrent();
  // Deleting null does nothing, which covers shaders or a framebuffer that were never made.
  delete mPhongShader;
  delete mOverWireShader;
  delete mAOShader;
  delete mFramebuffer;
  if (mDepthTexture != 0) glDeleteTextures(1, &mDepthTexture);
}

QSize JXView::sizeHint() const { return QSize(400, 400); }

QSize JXView::minimumSizeHint() const { return QSize(50, 50); }

// The view does not delete the universe. Painting reads it, so call unsetUniverse before the
// universe goes away.
void JXView::setUniverse(jx::Universe* universe) {
  mUniverse = universe;
  update();
}

void JXView::unsetUniverse() {
  mUniverse = nullptr;
  update();
}

QColor JXView::getBackgroundHorizonColour() const { return mBackgroundHorizonColour; }

QColor JXView::getBackgroundSkyColour() const { return mBackgroundSkyColour; }

// Finds where a scene point appears in widget pixels. With the reset camera the scene's origin
// lies at (0, 0, -4) for the eye and lands in the middle, at (200, 200) in a 400 by 400 widget. A
// true result does not mean the point is inside the widget.
bool JXView::projectToWidget(const jx::Vec3& scenePoint, QPointF& at) const {
  const jx::Vec3 eye = _sceneToEye() * scenePoint;
  // The eye looks along negative z, so a larger z is behind the eye or nearer than the near plane;
  // such a point returns false and leaves the output untouched.
  if (eye.getZ() > -NEAR_PLANE) return false;
  const jx::Vec3 ndc = _projection() * eye;
  // Widget y grows downwards while GL's grows upwards: 1 becomes 0, and -1 becomes the height.
  at = QPointF((ndc.getX() + 1.0) / 2.0 * width(), (1.0 - ndc.getY()) / 2.0 * height());
  return true;
}

// The same transform paintGL and _drawScene build on the GL stack. Read from the right: scale,
// pan, turn, then move away from the eye, which is all that gluLookAt does for this camera. Change
// one and the other must follow.
jx::Mat4 JXView::_sceneToEye() const {
  // The GL reads the rotation array column by column.
  jx::Mat4 rotation;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) rotation.get(r, c) = mRotationMatrix[c][r];
  // The exponential keeps the scale positive for any zoom, and equal drags multiply it by equal
  // factors. Zoom 0 gives 1, zoom 1 about 0.37.
  const float s = std::exp(-mZoom);
  return jx::Mat4().setTranslate(0, 0, -EYE_DISTANCE) * rotation *
         jx::Mat4().setTranslate(mTranslation[0], mTranslation[1], mTranslation[2]) * jx::Mat4().setScale(s);
}

// The matrix gluPerspective makes in resizeGL, written row by row. For 60 degrees f is 1 /
// tan(30), about 1.73, so at the eye distance of 4 the view reaches about 2.31 above and below the
// centre.
jx::Mat4 JXView::_projection() const {
  const double f = 1.0 / std::tan(FIELD_OF_VIEW / 2.0 * M_PI / 180.0);
  const double aspect = (double)width() / (double)height();
  const double depth = NEAR_PLANE - FAR_PLANE;
  return jx::Mat4(f / aspect, 0, 0, 0,
                  0, f, 0, 0,
                  0, 0, (FAR_PLANE + NEAR_PLANE) / depth, 2.0 * FAR_PLANE * NEAR_PLANE / depth,
                  0, 0, -1, 0);
}

// ---- slots

void JXView::resetCamera() {
  mZoom = 0.0f;
  // The quaternion (0, 0, 0, 1) is no rotation and matches the identity matrix below. Both must be
  // reset, because the next drag rebuilds the matrix from the quaternion and would bring the old
  // turn back.
  mCurrentQuat[0] = mCurrentQuat[1] = mCurrentQuat[2] = 0.0f;
  mCurrentQuat[3] = 1.0f;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) mRotationMatrix[r][c] = r == c ? 1.0f : 0.0f;
  mTranslation[0] = mTranslation[1] = mTranslation[2] = 0.0f;
  update();
}

// Like the slots after it, this stores a value and calls update(), which schedules a paint instead
// of drawing at once; several changes in a row can share one repaint.
void JXView::toggleOrigin(bool show) {
  mDrawOrigin = show;
  update();
}

void JXView::toggleGround(bool show) {
  mDrawGround = show;
  update();
}

void JXView::toggleShowNodeAxes(bool show) {
  mShowNodeAxes = show;
  update();
}

void JXView::toggleShowOverWire(bool show) {
  mShowOverWire = show;
  update();
}

void JXView::toggleLighting(bool on) {
  mLighting = on;
  update();
}

// A wish, not a guarantee: paintGL follows it only when the shader, the framebuffer and the entry
// points are there.
void JXView::toggleSSAO(bool on) {
  mSSAO = on;
  update();
}

// Affects the preview copies made in _drawMeshNode, not the universe's meshes. Zero or less draws
// each mesh as it is.
void JXView::setNumberOfSubdivs(int num) {
  mNumSubdivs = num;
  update();
}

void JXView::setSubdivs0() { setNumberOfSubdivs(0); }
void JXView::setSubdivs1() { setNumberOfSubdivs(1); }
void JXView::setSubdivs2() { setNumberOfSubdivs(2); }
void JXView::setSubdivs3() { setNumberOfSubdivs(3); }

void JXView::setDrawSmooth() {
  mDrawMode = DRAW_SMOOTH;
  update();
}

void JXView::setDrawFlat() {
  mDrawMode = DRAW_FLAT;
  update();
}

void JXView::setDrawWire() {
  mDrawMode = DRAW_WIRE;
  update();
}

void JXView::setDrawPoints() {
  mDrawMode = DRAW_POINTS;
  update();
}

void JXView::setDrawTextured() {
  mDrawMode = DRAW_TEXTURED;
  update();
}

void JXView::setDrawPhong() {
  mDrawMode = DRAW_PHONG;
  update();
}

// Also read when the Phong shader is set up, where it decides useVertexColour.
void JXView::setColourModeNone() {
  mColourMode = jx::GLRenderer::COLOUR_NONE;
  update();
}

void JXView::setColourModeVertex() {
  mColourMode = jx::GLRenderer::COLOUR_VERTEX;
  update();
}

void JXView::setBackgroundHorizonColour(QColor colour) {
  mBackgroundHorizonColour = colour;
  update();
}

void JXView::setBackgroundSkyColour(QColor colour) {
  mBackgroundSkyColour = colour;
  update();
}

// ---- mouse camera

void JXView::mousePressEvent(QMouseEvent* event) {
  // At most one kind of drag is active: pressing a second button replaces the first one's drag.
  mRotating = mPanning = mZooming = false;
  mLastX = event->x();
  mLastY = event->y();
  if (event->button() == Qt::LeftButton) {
    // Modifiers are looked at here alone, so letting go of the key during a drag does not turn
    // panning into rotating.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
      mPanning = true;
    else
      mRotating = true;
  } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
    mZooming = true;
  }
}

// Releasing any button ends the drag, even while another is still down.
void JXView::mouseReleaseEvent(QMouseEvent*) { mRotating = mPanning = mZooming = false; }

void JXView::mouseMoveEvent(QMouseEvent* event) {
  const int x = event->x(), y = event->y();
  const float w = (float)width(), h = (float)height();
  if (mRotating) {
    float spin[4], current[4];
    // The trackball wants both points in the range -1 to 1 with y upwards: in a 400 by 400 widget
    // the pixel (100, 100) becomes (-0.5, 0.5).
    trackball(spin, 2.0f * mLastX / w - 1.0f, 1.0f - 2.0f * mLastY / h, 2.0f * x / w - 1.0f, 1.0f - 2.0f * y / h);
    // A copy keeps the input of add_quats apart from mCurrentQuat, which receives the result.
    for (int i = 0; i < 4; ++i) current[i] = mCurrentQuat[i];
    add_quats(spin, current, mCurrentQuat);
    build_rotmatrix(mRotationMatrix, mCurrentQuat);
    mLastX = x;
    mLastY = y;
    update();
  } else if (mZooming) {
    // Dragging down makes the scene smaller: 40 pixels in a height of 400 add 0.5, which scales it
    // by about 0.61.
    mZoom += 5.0f * (y - mLastY) / h;
    mLastY = y;
    update();
  } else if (mPanning) {
    // A drag of 100 pixels to the right in a width of 400 gives a dx of 1.
    const float dx = 2.0f * ((2.0f * x / w - 1.0f) - (2.0f * mLastX / w - 1.0f));
    const float dy = 2.0f * ((1.0f - 2.0f * y / h) - (1.0f - 2.0f * mLastY / h));
    // The translation is applied before the rotation, so the movement on screen is first turned
    // back into scene axes with the transposed matrix. Without that, a turned scene would not
    // follow the pointer.
    for (int i = 0; i < 3; ++i) mTranslation[i] += dx * mRotationMatrix[i][0] + dy * mRotationMatrix[i][1];
    mLastX = x;
    mLastY = y;
    update();
  }
}

// ---- GL set-up

void JXView::initializeGL() {
  // Needs a current context, which Qt provides here. A failure is reported and the set-up goes on;
  // glewOk keeps the composite off later.
  GLenum err = glewInit();
  const bool glewOk = err == GLEW_OK;
  if (!glewOk) std::cerr << "Error: " << glewGetErrorString(err) << std::endl;
  std::cout << "Status: Using GLEW " << glewGetString(GLEW_VERSION) << std::endl;

  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glEnable(GL_DEPTH_TEST);
  // The zoom's glScalef would otherwise change the length of the normals, and with it the
  // brightness.
  glEnable(GL_NORMALIZE);
  // Lets glColor set the material, so colours still show with lighting on.
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // The light's direction is not set here but in every frame, since GL transforms it by the matrix
  // of that moment.
  const GLfloat ambient[] = {0.0f, 0.0f, 0.0f, 1.0f};
  const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);

  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  checkForOpenGLError(__LINE__);

  mShadersSupported = QGLShaderProgram::hasOpenGLShaderPrograms(context());
  // Leaves the shaders and the framebuffer null; paintGL then draws straight to the widget.
  if (!mShadersSupported) return;

  mPhongShader = loadShader("phong_vert.glsl", "phong_frag.glsl");
  if (mPhongShader) {
    // Uniforms are set on the bound program, hence the bind and release around the value.
    mPhongShader->bind();
    mPhongShader->setUniformValue("shininess", 5.0f);
    mPhongShader->release();
  }
  checkForOpenGLError(__LINE__);
  mOverWireShader = loadShader("overwire_vert.glsl", "passthru_frag.glsl");
  checkForOpenGLError(__LINE__);
  mAOShader = loadShader("ao_vert.glsl", "ao_frag.glsl");
  checkForOpenGLError(__LINE__);

  // The composite calls these through GLEW; without them it is left out.
  mFramebufferEntryPoints = glewOk && GLEW_EXT_framebuffer_object && glBindFramebufferEXT && glActiveTexture;
  if (QGLFramebufferObject::hasOpenGLFramebufferObjects()) {
    if (mFramebufferEntryPoints) {
      // The depth attachment serves the depth test off-screen and is what _composite copies.
      // resizeGL replaces the whole object.
      mFramebuffer = new QGLFramebufferObject(width(), height(), QGLFramebufferObject::Depth, GL_TEXTURE_2D, GL_RGBA8);
      if (!mFramebuffer->isValid()) {
        std::cerr << "Framebuffer invalid" << std::endl;
        delete mFramebuffer;
        mFramebuffer = nullptr;
      }
      checkForOpenGLError(__LINE__);
    } else {
      std::cerr << "Can't find EXT_framebuffer_object!" << std::endl;
    }
  } else {
    std::cerr << "System doesn't support framebuffer objects";
  }
}

void JXView::resizeGL(int w, int h) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The projection is set here and not in paintGL, so whatever changes it during a frame must put
  // it back, as _composite does.
  gluPerspective(FIELD_OF_VIEW, (double)w / (double)h, NEAR_PLANE, FAR_PLANE);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_MODELVIEW);

  if (!mShadersSupported) return;

  // A framebuffer object has a fixed size, so each resize needs a new one. If that is invalid the
  // pointer becomes null and paintGL draws without the composite.
  delete mFramebuffer;
  mFramebuffer = new QGLFramebufferObject(w, h, QGLFramebufferObject::Depth, GL_TEXTURE_2D, GL_RGBA8);
  if (!mFramebuffer->isValid()) {
    std::cerr << "Framebuffer invalid" << std::endl;
    delete mFramebuffer;
    mFramebuffer = nullptr;
  }

  if (mDepthTexture != 0) glDeleteTextures(1, &mDepthTexture);
  glEnable(GL_TEXTURE_2D);
  glGenTextures(1, &mDepthTexture);
  glBindTexture(GL_TEXTURE_2D, mDepthTexture);
  // Nearest filtering keeps neighbouring depths from being blended into a depth that no surface
  // has.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Null data reserves storage only; _composite copies the depths in.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  checkForOpenGLError(__LINE__);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The caller owns the program, as it gets no parent. Null means a source file could not be opened;
// compile and link messages appear in the printed log.
QGLShaderProgram* JXView::loadShader(const char* vertexFile, const char* fragmentFile) {
  QGLShaderProgram* program = new QGLShaderProgram(context(), nullptr);
  QFile vertex(assetPath(QString("shaders/") + vertexFile));
  QFile fragment(assetPath(QString("shaders/") + fragmentFile));
  if (vertex.open(QIODevice::ReadOnly | QIODevice::Text) && fragment.open(QIODevice::ReadOnly | QIODevice::Text)) {
    program->addShaderFromSourceCode(QGLShader::Vertex, vertex.readAll());
    program->addShaderFromSourceCode(QGLShader::Fragment, fragment.readAll());
    program->link();
    std::cout << "Linked shader log: " << program->log().toStdString();
    return program;
  }
  std::cerr << "Couldn't load shader: " << vertexFile << "/" << fragmentFile << std::endl;
  delete program;
  return nullptr;
}

// glGetError also clears the error it returns, so a report concerns the GL calls since the
// previous check. The argument is the caller's own position.
void JXView::checkForOpenGLError(int line) {
  GLenum err = glGetError();
  if (err == GL_NO_ERROR) return;
  const GLubyte* text = gluErrorString(err);
  if (text) std::cerr << "GL ERROR: " << text << " (line " << line << " in jxview)" << std::endl;
}

void JXView::drawOrigin() {
  // The push and pop keep the line width and the disabled lighting from reaching what is drawn
  // next.
  glPushAttrib(GL_LINE_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glLineWidth(2.0f);
  jx::GLRenderer::renderAxes(1.0);
  glPopAttrib();
}

void JXView::drawGroundPlane() {
  // GL_CURRENT_BIT is included so that the grey set below does not colour later drawing.
  glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glLineWidth(1.0f);
  glColor3f(0.5f, 0.5f, 0.5f);
  glBegin(GL_LINES);
  // Eleven lines each way, one unit apart from -5 to 5, in the plane y = 0.
  for (int x = -5; x <= 5; ++x) {
    glVertex3f((float)x, 0.0f, -5.0f);
    glVertex3f((float)x, 0.0f, 5.0f);
  }
  for (int z = -5; z <= 5; ++z) {
    glVertex3f(-5.0f, 0.0f, (float)z);
    glVertex3f(5.0f, 0.0f, (float)z);
  }
  glEnd();
  glPopAttrib();
}

// ---- one frame

bool JXView::_guarded(const std::function<void()>& draw) {
  GLDepths depths;
  depths.save();
  std::string message;
  try {
    draw();
    return true;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (const char* s) {
    message = s ? s : "";
  } catch (...) {
    message = "Unknown C++ exception";
  }
  // Put the GL back as the frame expects it and go on with the rest.
  depths.restore();
  // Which program was bound when the step failed is not known here, so all that exist are
  // released.
  if (mPhongShader) mPhongShader->release();
  if (mOverWireShader) mOverWireShader->release();
  if (mAOShader) mAOShader->release();
  glColor3f(1.0f, 1.0f, 1.0f);
  mFrameFailed = true;
  // One report per run of failing frames, not one per frame.
  if (!mDrawFailing) {
    std::cerr << "Error: " << message << std::endl;
    mDrawFailing = true;
  }
  return false;
}

void JXView::paintGL() {
  mFrameFailed = false;
  // Decided once: the frame goes off-screen and through the composite.
  const bool offscreen = mShadersSupported && mSSAO && mFramebuffer && mAOShader && mFramebufferEntryPoints;

  if (offscreen && !mFramebuffer->bind()) std::cerr << "Couldn't bind framebuffer";
  checkForOpenGLError(__LINE__);
  // Clears the framebuffer when it is bound, otherwise the widget.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0.0, 0.0, EYE_DISTANCE, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

  // The matching pop also removes the zoom's scale, which _drawScene applies without a push of its
  // own.
  glPushMatrix();
  glMultMatrixf(&mRotationMatrix[0][0]);
  glTranslatef(mTranslation[0], mTranslation[1], mTranslation[2]);
  _guarded([this] { _drawScene(); });
  glPopMatrix();

  if (offscreen) {
    // If the composite failed before its own release, the framebuffer is still bound and later
    // drawing would go there instead of to the widget.
    if (!_guarded([this] { _composite(); }) && mFramebuffer->isBound()) mFramebuffer->release();
  }
  // A frame without failures re-arms the report, so the next failure is printed again.
  if (!mFrameFailed) mDrawFailing = false;
}

void JXView::_drawScene() {
  glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT | GL_ENABLE_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  // The sky leaves no depth behind, so everything drawn after it appears in front, whatever its
  // distance.
  glDepthMask(GL_FALSE);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  const jx::Vec3 horizon = rgb(mBackgroundHorizonColour), sky = rgb(mBackgroundSkyColour);
  // Drawn before the zoom's scale, so zooming leaves it alone while turning and panning move it.
  // The eye, 4 from the origin, is inside the radius of 20 until the scene is panned far.
  jx::GLRenderer::renderSkySphere(20.0, 64, 64, horizon, sky, sky);
  glPopAttrib();

  if (mLighting) {
    // The last 0 makes this a direction and not a point. It is transformed by the current matrix,
    // rotation included, so the light turns with the scene.
    const GLfloat position[] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
  } else {
    glDisable(GL_LIGHTING);
  }

  // Must be the factor _sceneToEye uses. It comes before the axes and the ground, so they zoom
  // with the meshes.
  const float s = std::exp(-mZoom);
  glScalef(s, s, s);

  if (mDrawOrigin) drawOrigin();
  if (mDrawGround) drawGroundPlane();

  if (!mUniverse) return;

  // A copy: drawing must not depend on the universe's list staying put.
  const std::list<boost::shared_ptr<jx::MeshNode> > meshNodes = mUniverse->meshNodes();
  // Guarded one by one, so a mesh that fails does not keep the others from being drawn.
  for (const boost::shared_ptr<jx::MeshNode>& node : meshNodes) _guarded([this, &node] { _drawMeshNode(node); });
  if (mShadersSupported && mPhongShader) mPhongShader->release();

  if (mShowNodeAxes) {
    // All nodes get axes here, not just those with a mesh.
    const std::list<boost::shared_ptr<jx::Node> > nodes = mUniverse->nodes();
    for (const boost::shared_ptr<jx::Node>& node : nodes) {
      if (!node) continue;
      glPushMatrix();
      jx::GLRenderer::multTransform(node->getCompoundTransform());
      jx::GLRenderer::renderAxes(1.0);
      glPopMatrix();
    }
  }
}

namespace {

// Puts a node's own mesh back when the preview's draw ends, however it ends.
struct MeshRestorer {
  jx::MeshNode* node;
  boost::shared_ptr<jx::Mesh> kept;
  // Also runs when an exception leaves _drawMeshNode, so the script never finds the preview in its
  // node. A null node means nothing was swapped.
  ~MeshRestorer() {
    if (node) node->mMesh = kept;
  }
};

}  // namespace

void JXView::_drawMeshNode(const boost::shared_ptr<jx::MeshNode>& node) {
  if (!node || !node->mMesh) return;
  glColor3f(1.0f, 1.0f, 1.0f);
  // Comes before the subdivision, so the preview is cloned from the mesh in its prepared state.
  node->prepareForDrawing();

  MeshRestorer restorer = {nullptr, boost::shared_ptr<jx::Mesh>()};
  if (mNumSubdivs > 0) {
    // Held to the limit of the script's command, asked before the copy is
    // made: a refusal is reported as any failing draw is.
    const int passes = jx::subdivisionPasses(*node->mMesh, mNumSubdivs);
    // If cloning or subdividing throws, the node still has its own mesh and the restorer has
    // nothing to do. It is armed just before the swap.
    boost::shared_ptr<jx::Mesh> preview = node->mMesh->clone();
    preview->smoothSubdivide(passes);
    restorer.kept = node->mMesh;
    restorer.node = node.get();
    node->mMesh = preview;
  }

  const jx::GLRenderer::ColourMode colour = static_cast<jx::GLRenderer::ColourMode>(mColourMode);
  const bool phong = mShadersSupported && mPhongShader && mDrawMode == DRAW_PHONG;
  if (phong) {
    mPhongShader->bind();
    // Replaces the value from initializeGL for each mesh drawn in this mode.
    mPhongShader->setUniformValue("shininess", 25.0f);
    mPhongShader->setUniformValue("useVertexColour", 0);
    if (mColourMode == jx::GLRenderer::COLOUR_VERTEX) mPhongShader->setUniformValue("useVertexColour", 1);
  }
  jx::GLRenderer::renderMeshNode(node, renderModeOf(mDrawMode), colour);
  if (mShadersSupported) {
    if (phong) mPhongShader->release();
    // The second pass runs while the preview is still in the node, so the lines follow the
    // subdivided faces.
    if (mShowOverWire && overlaidMode(mDrawMode) && mOverWireShader) {
      mOverWireShader->bind();
      glColor3f(0.1f, 0.1f, 0.1f);
      jx::GLRenderer::renderMeshNode(node, jx::GLRenderer::RENDER_WIREFRAME, jx::GLRenderer::COLOUR_NONE);
      mOverWireShader->release();
    }
  }
}

// Puts the off-screen picture on the widget through the occlusion shader. It relies on paintGL
// having drawn the scene with mFramebuffer still bound.
void JXView::_composite() {
  const int w = width(), h = height();
  checkForOpenGLError(__LINE__);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, mDepthTexture);
  // Reads from the bound framebuffer, so it must come before the release below; afterwards it
  // would read the widget's depths.
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, 0, 0, w, h, 0);
  checkForOpenGLError(__LINE__);

  const GLuint colourTexture = mFramebuffer->texture();
  checkForOpenGLError(__LINE__);
  mFramebuffer->release();
  checkForOpenGLError(__LINE__);

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  // Saved because the perspective is set again only on a resize. The modelview matrix needs no
  // such care here, as paintGL reloads it in each frame.
  glPushMatrix();
  glLoadIdentity();
  // One unit is one pixel, so the w by h polygon below covers the widget exactly.
  gluOrtho2D(0.0, (double)w, 0.0, (double)h);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  checkForOpenGLError(__LINE__);

  if (!mAOShader->bind()) std::cerr << "Couldn't bind AO shader" << std::endl;
  // A location is -1 when the linked program has no such active uniform. That is reported and the
  // drawing goes on.
  const int texture0 = mAOShader->uniformLocation("texture0");
  const int texture1 = mAOShader->uniformLocation("texture1");
  const int camerarange = mAOShader->uniformLocation("camerarange");
  const int screensize = mAOShader->uniformLocation("screensize");
  checkForOpenGLError(__LINE__);
  // Samplers take integers; the vec2s take floats.
  if (texture0 >= 0)
    mAOShader->setUniformValue(texture0, (GLint)0);
  else
    std::cerr << "Couldn't find texture0\n";
  if (texture1 >= 0)
    mAOShader->setUniformValue(texture1, (GLint)1);
  else
    std::cerr << "Couldn't find texture1\n";
  if (camerarange >= 0)
    mAOShader->setUniformValue(camerarange, (GLfloat)NEAR_PLANE, (GLfloat)FAR_PLANE);
  else
    std::cerr << "Couldn't find camerarange\n";
  if (screensize >= 0)
    mAOShader->setUniformValue(screensize, (GLfloat)w, (GLfloat)h);
  else
    std::cerr << "Couldn't find screensize\n";

  glEnable(GL_TEXTURE_2D);
  // The units must match the sampler values above: depth on 0, colour on 1.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, mDepthTexture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, colourTexture);
  checkForOpenGLError(__LINE__);

  glPushMatrix();
  glBegin(GL_POLYGON);
  // Texture and vertex corners both start at the bottom left, so the picture is neither flipped
  // nor mirrored.
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(0.0f, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f((float)w, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f((float)w, (float)h);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(0.0f, (float)h);
  glEnd();
  glPopMatrix();

  mAOShader->release();
  // glBindTexture works on the active unit, so unit 0 has to be active again for the code that
  // follows.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  checkForOpenGLError(__LINE__);

  // initializeGL turns the depth test on once and paintGL does not, so the next frame depends on
  // this.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  // Brings the perspective back. If the composite throws before this point, GLDepths does the pop.
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}
