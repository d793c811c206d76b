// File > Export... driven through the main window: the dialog filled in
// from a timer, the files of every frame, the steps taken, and what the
// user sees when something is wrong.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>

#include "jexa/app/app_fixture.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/scene/exportmeshnode.h"
#include "support/objtext.h"

namespace {

// Two mesh nodes; the second moves along x with the time.
const char* const kTwoNodes =
    "local M = {}\n"
    "local moving\n"
    "function M.setup()\n"
    "  M.jxu:add(jx.meshnode(cube()))\n"
    "  moving = jx.meshnode(icosahedron())\n"
    "  M.jxu:add(moving)\n"
    "end\n"
    "function M.update(dt)\n"
    "  moving:set_transform(mat4():set_translate(vec3(100 * (M.jxu:time() + dt), 0, 0)))\n"
    "end\n"
    "return M\n";

/* Answers what comes up modally while the command runs: fills the export
   dialog and presses one of its buttons, records and confirms message
   boxes, picks a folder in a directory chooser, and presses Abort on a
   progress dialog. */
class Operator : public QObject {
 public:
  QString dir;
  QString frames = QStringLiteral("3");
  bool accept = true;
  QString chosenDir;     // for the directory chooser; empty: cancel it
  bool pressChooser = false;
  bool abortProgress = false;
  std::deque<QString> boxes;  // "title: text"
  std::deque<QString> details;  // the detailed text of each box
  QString dirAfterChooser;
  // Set: the box is answered with this key, sent through its window once
  // the progress dialog's minimum duration has passed, as a user would.
  Qt::Key boxKey = Qt::Key_unknown;
  bool progressOverBox = false;  // a progress dialog was up when the key went
  bool stuck = false;            // the box ignored the key: Abort and OK freed it

  // Two timers: a timer does not fire again while its own slot runs, and
  // the directory chooser runs inside the poll that pressed its button.
  Operator() {
    for (QTimer* t : {&mTimer, &mNestedTimer}) {
      connect(t, &QTimer::timeout, this, &Operator::poll);
      t->start(5);
    }
  }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (boxKey != Qt::Key_unknown && (mBox || qobject_cast<QMessageBox*>(modal))) {
      answerByKey(qobject_cast<QMessageBox*>(modal));
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      boxes.push_back(box->windowTitle() + QStringLiteral(": ") + box->text());
      details.push_back(box->detailedText());
      box->button(QMessageBox::Ok)->click();
    } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
      if (chosenDir.isEmpty()) {
        chooser->reject();
      } else {
        chooser->setDirectory(chosenDir);
        chooser->selectFile(chosenDir);
        static_cast<QDialog*>(chooser)->accept();
      }
    } else if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
      if (abortProgress) progress->cancel();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      auto* dirField = dialog->findChild<QLineEdit*>(QStringLiteral("dirLineEdit"));
      auto* framesField = dialog->findChild<QLineEdit*>(QStringLiteral("numFramesLineEdit"));
      if (!dirField || !framesField) return;
      mDefaultDir = dirField->text();
      if (pressChooser) {
        pressChooser = false;
        // The chooser opens when the button goes down; it runs its own loop.
        QTest::mousePress(dialog->findChild<QPushButton*>(QStringLiteral("chooseDirectoryPushButton")),
                          Qt::LeftButton);
        dirAfterChooser = dirField->text();
        QTest::mouseRelease(dialog->findChild<QPushButton*>(QStringLiteral("chooseDirectoryPushButton")),
                            Qt::LeftButton);
      }
      if (!dir.isEmpty()) dirField->setText(dir);
      framesField->setText(frames);
      dialog->findChild<QDialogButtonBox*>()
          ->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
          ->click();
    }
  }

  static QList<QProgressDialog*> visibleProgress() {
    QList<QProgressDialog*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<QProgressDialog*>(w))
        if (p->isVisible()) shown << p;
    return shown;
  }

  void answerByKey(QMessageBox* modalBox) {
    if (!mBox) {
      // Each box in turn, the one before it closed.
      mBox = modalBox;
      mKeySent = false;
      boxes.push_back(mBox->windowTitle() + QStringLiteral(": ") + mBox->text());
      details.push_back(mBox->detailedText());
      mSince.start();
      return;
    }
    if (!mBox->isVisible()) return;
    if (!mKeySent) {
      if (mSince.elapsed() < 1300) return;
      progressOverBox = !visibleProgress().isEmpty();
      QTest::keyClick(mBox->windowHandle(), boxKey);
      mKeySent = true;
      mSince.start();
    } else if (mSince.elapsed() > 1500) {
      stuck = true;
      for (QProgressDialog* p : visibleProgress()) p->cancel();
      // A question has no Ok: its default answers it.
      QAbstractButton* ok = mBox->button(QMessageBox::Ok);
      (ok ? ok : mBox->defaultButton())->click();
    }
  }

  QTimer mTimer;
  QTimer mNestedTimer;
  QPointer<QMessageBox> mBox;
  QElapsedTimer mSince;
  bool mKeySent = false;

 public:
  QString mDefaultDir;
};

class ExportCommandTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(mOut.isValid());
    load("twonodes", kTwoNodes);
  }
  void load(const char* module, const char* text) {
    openScript(module, text);
    w().makeCurrentScriptActive();
    ASSERT_NE(universe(), nullptr);
  }
  QStringList files() const { return QDir(mOut.path()).entryList(QDir::Files, QDir::Name); }
  QString outDir() const { return mOut.path(); }

  QTemporaryDir mOut;
};

TEST_F(ExportCommandTest, WritesEveryNodeOfEveryFrameThenLeavesTheSimulationStepsLaterAndPaused) {
  act("actionPlay")->setChecked(true);
  ASSERT_EQ(state(), MainWindow::STATE_PLAYING);
  const double before = time();
  Operator op;
  op.dir = outDir();
  w().exportSimulation();

  EXPECT_TRUE(op.boxes.empty()) << op.boxes.front().toStdString();
  EXPECT_EQ(op.mDefaultDir, QDir(QCoreApplication::applicationDirPath()).absolutePath() + QStringLiteral("/export"));
  EXPECT_NEAR(time() - before, 0.03, 1e-12);
  EXPECT_FALSE(act("actionPlay")->isChecked());
  EXPECT_EQ(state(), MainWindow::STATE_PAUSED);
  EXPECT_FALSE(timer()->isActive());
  // The dialog went with the command.
  EXPECT_EQ(w().findChild<QDialog*>(QStringLiteral("ExportDialog")), nullptr);

  const QStringList names = files();
  ASSERT_EQ(names.size(), 6);
  const QRegularExpression pattern(QStringLiteral("^obj_\\d{6}_([01])_([012])\\.obj$"));
  std::vector<jx::MeshImpl*> meshes;
  for (const auto& node : universe()->meshNodes()) meshes.push_back(node->mMesh->_impl());
  QSet<QString> seen;
  for (const QString& name : names) {
    const QRegularExpressionMatch m = pattern.match(name);
    ASSERT_TRUE(m.hasMatch()) << name.toStdString();
    seen << m.captured(1) + m.captured(2);
    const int node = m.captured(1).toInt(), frame = m.captured(2).toInt();
    boost::shared_ptr<jx::Mesh> back = jx::Mesh::Load(QFile::encodeName(QDir(outDir()).filePath(name)).toStdString());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->_impl()->vn, meshes[node]->vn) << name.toStdString();
    EXPECT_EQ(back->_impl()->fn, meshes[node]->fn) << name.toStdString();
    // Each frame is the state before its step: the moving node sits at
    // x = 100 * its time, advancing by one per frame.
    if (node == 1) {
      double minX, minY, minZ, maxX, maxY, maxZ;
      back->getBounds(minX, minY, minZ, maxX, maxY, maxZ);
      EXPECT_NEAR((minX + maxX) / 2, 100 * before + frame, 1e-4) << name.toStdString();
    }
  }
  EXPECT_EQ(seen.size(), 6);
}

TEST_F(ExportCommandTest, CancelInvalidFrameCountsAndNoUniverseWriteNothing) {
  act("actionPlay")->setChecked(true);
  const double before = time();
  {
    Operator op;
    op.dir = outDir();
    op.accept = false;
    w().exportSimulation();
    EXPECT_TRUE(op.boxes.empty());
  }
  EXPECT_FALSE(act("actionPlay")->isChecked());
  for (const char* frames : {"0", "-2", "abc", ""}) {
    Operator op;
    op.dir = outDir();
    op.frames = QString::fromLatin1(frames);
    w().exportSimulation();
    EXPECT_EQ(op.boxes, std::deque<QString>{QStringLiteral("Export: Number of frames is invalid or less than 1!")})
        << frames;
  }
  EXPECT_EQ(time(), before);
  EXPECT_TRUE(files().isEmpty());
  EXPECT_EQ(w().findChild<QDialog*>(QStringLiteral("ExportDialog")), nullptr);

  w().unload();
  Operator op;
  w().exportSimulation();
  EXPECT_EQ(op.boxes, std::deque<QString>{QStringLiteral("Export: There is no simulation to export!")});
}

TEST_F(ExportCommandTest, AnUnwritableFolderShowsTheOpenErrorAndStepsNothing) {
  QFile blocker(QDir(outDir()).filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const double before = time();
  Operator op;
  op.dir = QDir(outDir()).filePath(QStringLiteral("file/export"));
  w().exportSimulation();
  EXPECT_EQ(op.boxes, std::deque<QString>{QStringLiteral("Export: Can't open file")});
  EXPECT_EQ(time(), before);
  EXPECT_NE(universe(), nullptr);
}

TEST_F(ExportCommandTest, AFailingStepUnloadsAndEndsTheExport) {
  load("breaks",
       "local M = {}\n"
       "function M.setup() M.jxu:add(jx.meshnode(cube())) end\n"
       "function M.update(dt) if M.jxu:time() > 0.015 then error('boom') end end\n"
       "return M\n");
  apptest::CerrCapture err;
  Operator op;
  op.dir = outDir();
  op.frames = QStringLiteral("10");
  w().exportSimulation();
  EXPECT_EQ(op.boxes, std::deque<QString>{QStringLiteral("Export: The universe imploded, sorry.")});
  EXPECT_NE(err.text().find("boom"), std::string::npos) << err.text();
  EXPECT_EQ(universe(), nullptr);
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  // Frames 0, 1 and 2 were written; the step after frame 2 failed.
  EXPECT_EQ(files().size(), 3);
}

TEST_F(ExportCommandTest, AbortStopsBeforeTheNextFrame) {
  // Slow steps make the progress dialog appear; the operator aborts it.
  load("slow",
       "local M = {}\n"
       "function M.setup() M.jxu:add(jx.meshnode(cube())) end\n"
       "function M.update(dt) local t = os.clock() while os.clock() - t < 0.25 do end end\n"
       "return M\n");
  const double before = time();
  Operator op;
  op.dir = outDir();
  op.frames = QStringLiteral("40");
  op.abortProgress = true;
  w().exportSimulation();
  EXPECT_TRUE(op.boxes.empty());
  const int written = files().size();
  EXPECT_GE(written, 1);
  EXPECT_LT(written, 40);
  // One step per written frame.
  EXPECT_NEAR(time() - before, 0.01 * written, 1e-12);
}

TEST_F(ExportCommandTest, TheChooserPutsTheChosenFolderIntoTheField) {
  QDir(outDir()).mkdir(QStringLiteral("picked"));
  Operator op;
  op.pressChooser = true;
  op.chosenDir = QDir(outDir()).filePath(QStringLiteral("picked"));
  op.frames = QStringLiteral("1");
  w().exportSimulation();
  EXPECT_EQ(op.dirAfterChooser, op.chosenDir);
  EXPECT_EQ(QDir(op.chosenDir).entryList(QDir::Files).size(), 2);
}

/* With the window on screen: the error box of an unwritable folder, or of a
   failing step, is still up when the progress dialog's minimum duration has
   passed, and a key sent through the box's window closes it, Return as well
   as Esc. Afterwards no dialog is left and the window takes keys again. */
TEST_F(ExportCommandTest, KeysCloseTheErrorBoxes) {
  w().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  const QString folder = QStringLiteral("/proc/jexa_nope/export");  // no one can make it, root neither
  struct Case {
    const char* name;
    Qt::Key key;
    bool failingStep;
  } cases[] = {
      {"unwritable, Return", Qt::Key_Return, false},
      {"unwritable, Esc", Qt::Key_Escape, false},
      {"failing step, Return", Qt::Key_Return, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.failingStep) load("fails", "local M = {}\nfunction M.setup() M.jxu:add(jx.meshnode(cube())) end\n"
                                     "function M.update(dt) error('boom') end\nreturn M\n");
    apptest::CerrCapture err;
    Operator op;
    op.dir = c.failingStep ? outDir() : folder;
    op.boxKey = c.key;
    w().exportSimulation();
    EXPECT_FALSE(op.progressOverBox);
    EXPECT_FALSE(op.stuck);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (QWidget* top : QApplication::topLevelWidgets())
      EXPECT_FALSE(qobject_cast<QDialog*>(top) && top->isVisible()) << top->metaObject()->className();
    ASSERT_EQ(op.details.size(), 1u);
    if (c.failingStep) {
      EXPECT_EQ(op.boxes, std::deque<QString>{QStringLiteral("Export: The universe imploded, sorry.")});
      continue;
    }
    EXPECT_EQ(op.boxes, std::deque<QString>{QStringLiteral("Export: Can't open file")});
    EXPECT_TRUE(op.details.front().startsWith(folder + QStringLiteral("/obj_"))) << op.details.front().toStdString();
    EXPECT_TRUE(op.details.front().endsWith(QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT))))
        << op.details.front().toStdString();
  }
  // A key typed into the window reaches the editor.
  auto* editor = qobject_cast<QsciScintilla*>(mEditors->currentWidget());
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  const QString before = editor->text();
  QTest::keyClick(w().windowHandle(), Qt::Key_X);
  EXPECT_EQ(editor->text().size(), before.size() + 1);
  EXPECT_TRUE(editor->text().contains(QLatin1Char('x')));
}

/* A step of the export that does not return: the question whether to stop
   it stands above the progress dialog, which shows meanwhile, and takes
   its key; Return stops the step, and the export ends as after a failing
   one, with the frame before it written. */
TEST_F(ExportCommandTest, AStepThatDoesNotReturnIsAskedAboutAboveTheProgress) {
  w().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  struct Patience {
    Patience() { MainWindow::sLongCallSeconds = 0.3; }
    ~Patience() { MainWindow::sLongCallSeconds = 5; }
  } patience;
  load("loops", "local M = {}\nfunction M.setup() M.jxu:add(jx.meshnode(cube())) end\n"
                "function M.update(dt) local t0 = os.clock() while os.clock() - t0 < 20 do end end\nreturn M\n");
  apptest::CerrCapture err;
  Operator op;
  op.dir = outDir();
  op.boxKey = Qt::Key_Return;
  w().exportSimulation();
  EXPECT_FALSE(op.stuck);
  ASSERT_EQ(op.boxes.size(), 2u);
  EXPECT_TRUE(op.boxes[0].startsWith(
      QStringLiteral("Script still running: loops.lua has been running update() for ")))
      << op.boxes[0].toStdString();
  EXPECT_EQ(op.boxes[1], QStringLiteral("Export: The universe imploded, sorry."));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(state(), MainWindow::STATE_ERROR);
  EXPECT_EQ(universe(), nullptr);
  EXPECT_EQ(files().size(), 1);
  EXPECT_NE(err.text().find("update() was stopped"), std::string::npos) << err.text();
}

/* From its third frame on, the second node's transform carries the cube's
   corners at x = 1 beyond the largest double: that frame is refused whole,
   the box names the node, the vertex and the value, the two frames before
   stay as written (with no "nan" or "inf" in them), and the simulation
   stops after the steps of the written frames, paused and loaded. */
TEST_F(ExportCommandTest, AFrameWithANonFiniteNumberStopsTheExportWithTheNodeNamed) {
  load("overflows",
       "local M = {}\n"
       "local far, start\n"
       "function M.setup()\n"
       "  start = M.jxu:time()\n"
       "  M.jxu:add(jx.meshnode(icosahedron()))\n"
       "  far = jx.meshnode(cube())\n"
       "  M.jxu:add(far)\n"
       "end\n"
       "function M.update(dt)\n"
       "  if M.jxu:time() + dt - start > 0.015 then\n"
       "    far:set_transform(mat4():set_translate(vec3(1e308, 0, 0)) * mat4():set_scale(1e308))\n"
       "  end\n"
       "end\n"
       "return M\n");
  act("actionPlay")->setChecked(true);
  const double before = time();
  Operator op;
  op.dir = outDir();
  op.frames = QStringLiteral("5");
  w().exportSimulation();
  ASSERT_EQ(op.boxes.size(), 1u);
  const QRegularExpression message(QStringLiteral(
      "^Export: Mesh node 1 has a non-finite position at vertex \\d+ under its transform: "
      "\\(inf, -?1e\\+308, -?1e\\+308\\), from \\(1, -?1, -?1\\)\\.$"));
  EXPECT_TRUE(message.match(op.boxes.front()).hasMatch()) << op.boxes.front().toStdString();
  EXPECT_TRUE(op.details.front().isEmpty());
  EXPECT_NEAR(time() - before, 0.02, 1e-12);
  EXPECT_EQ(state(), MainWindow::STATE_PAUSED);
  EXPECT_NE(universe(), nullptr);

  const QStringList names = files();
  ASSERT_EQ(names.size(), 4);
  for (const QString& name : names) {
    EXPECT_TRUE(name.contains(QRegularExpression(QStringLiteral("^obj_\\d{6}_[01]_[01]\\.obj$"))))
        << name.toStdString();
    QFile file(QDir(outDir()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("nan") || text.contains("inf")) << name.toStdString();
  }
}

/* Vertices moved by handles in update, and a mesh transformed in place,
   neither followed by a sync: the normals are left to the view. */
const char* const kMovesVertices =
    "local M = {}\n"
    "local sheared, stretched\n"
    "function M.setup()\n"
    "  sheared = sphere()\n"
    "  M.jxu:add(jx.meshnode(sheared))\n"
    "  stretched = icosahedron()\n"
    "  local node = jx.meshnode(stretched)\n"
    "  node:set_transform(mat4():set_rotate_rad(0.7, vec3(1, 2, 3)) * mat4():set_scale(2, 1, 0.5))\n"
    "  M.jxu:add(node)\n"
    "end\n"
    "function M.update(dt)\n"
    "  for v in sheared:select_all_vertices().all do\n"
    "    local p = v.p\n"
    "    v.p = p + vec3(0.3 * p.y, 0.2 * p.z * p.z, -0.25 * p.x)\n"
    "  end\n"
    "  stretched:apply_transform(mat4():set_scale(1, 1.3, 1))\n"
    "end\n"
    "return M\n";

/* The largest angle between a written vn and the normalised sum of the
   cross products of the written faces around its vertex: the normal the
   view's sync gives the state the file shows. */
double worstNormalAngle(const jxtest::Written& w) {
  std::vector<jxtest::Triple> sums(w.v.size(), jxtest::Triple{0, 0, 0});
  for (const auto& f : w.f) {
    const jxtest::Triple n =
        jxtest::cross(jxtest::minus(w.v[f[1]], w.v[f[0]]), jxtest::minus(w.v[f[2]], w.v[f[0]]));
    for (int c : f)
      for (int k = 0; k < 3; ++k) sums[c][k] += n[k];
  }
  double worst = 0;
  for (size_t i = 0; i < w.v.size(); ++i) {
    const jxtest::Triple across = jxtest::cross(w.vn[i], sums[i]);
    worst = std::max(worst, std::atan2(std::sqrt(jxtest::dot(across, across)), jxtest::dot(w.vn[i], sums[i])));
  }
  return worst;
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/* The export steps the simulation between frames without a paint: each
   frame still holds the normals a paint would draw for its state, and frame
   0 is, byte for byte, what the writer makes of the state the command
   found (here synchronised by the primitives, as after any paint). */
TEST_F(ExportCommandTest, EveryFrameHoldsTheNormalsTheViewWouldDraw) {
  load("moves", kMovesVertices);
  std::vector<boost::shared_ptr<jx::Mesh>> found;
  std::vector<jx::Mat4> placed;
  for (const auto& node : universe()->meshNodes()) {
    found.push_back(node->mMesh->clone());
    placed.push_back(node->getCompoundTransform());
  }
  Operator op;
  op.dir = outDir();
  op.frames = QStringLiteral("4");
  w().exportSimulation();
  EXPECT_TRUE(op.boxes.empty());

  const QStringList names = files();
  ASSERT_EQ(names.size(), 8);
  QTemporaryDir reference;
  ASSERT_TRUE(reference.isValid());
  const QRegularExpression pattern(QStringLiteral("^obj_\\d{6}_([01])_([0-3])\\.obj$"));
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QRegularExpressionMatch m = pattern.match(name);
    ASSERT_TRUE(m.hasMatch());
    const int node = m.captured(1).toInt(), frame = m.captured(2).toInt();
    const QByteArray text = readAll(QDir(outDir()).filePath(name));
    const jxtest::Written written = jxtest::parse(text.toStdString());
    ASSERT_EQ(written.vn.size(), written.v.size());
    ASSERT_FALSE(written.f.empty());
    EXPECT_LT(worstNormalAngle(written), 1e-4);
    if (frame == 0) {
      const QByteArray path = QFile::encodeName(QDir(reference.path()).filePath(name));
      ASSERT_EQ(vcg::tri::io::ExporterOBJ_Point3d<jx::MeshImpl>::Save(*found[node]->_impl(), path.constData(),
                                                                      placed[node]),
                0);
      EXPECT_EQ(text, readAll(QString::fromLocal8Bit(path)));
    }
  }
}

// Which universe time each paint of a widget showed.
class PaintWatcher : public QObject {
 public:
  PaintWatcher(QWidget* widget, std::function<double()> time) : mTime(std::move(time)) {
    widget->installEventFilter(this);
  }
  std::vector<double> times;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) times.push_back(mTime());
    return false;
  }

 private:
  std::function<double()> mTime;
};

TEST_F(ExportCommandTest, TheViewShowsTheLastFrameAfterTheExport) {
  w().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  QTest::qWait(100);  // the paints of showing the window
  const double before = time();
  PaintWatcher paints(mView, [this] { return time(); });
  {
    Operator op;
    op.dir = outDir();
    w().exportSimulation();
    EXPECT_TRUE(op.boxes.empty());
  }
  paints.times.clear();  // what showed while the dialog was up
  for (int i = 0; i < 500 && paints.times.empty(); ++i) QTest::qWait(20);
  ASSERT_FALSE(paints.times.empty());
  EXPECT_NEAR(paints.times.back(), before + 0.03, 1e-12);
}

}  // namespace
