// The exporter of one frame: file names, the files of a run, nodes it
// skips, failures and frames refused for a non-finite number; and the
// export dialog's form.
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <cerrno>
#include <cmath>
#include <functional>
#include <cstring>
#include <iostream>
#include <sstream>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "jexa/exportdialog.h"
#include "jexa/exporter.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/script/universe.h"
#include "support/fileconditions.h"

namespace {

// The frame is padded with zeros to as many digits as the frame count has, so the files of one run
// sort in frame order by name. Frame 7 of 120 becomes 007, and frame 3 of 12 becomes 03. Hour,
// minute and second take two digits each, and the node stays as it is.
TEST(ExportFileName, PadsTheTimeAndTheFrameButNotTheNode) {
  struct Row {
    QTime time;
    int node, frame, numFrames;
    const char* name;
  };
  const Row rows[] = {
      {QTime(9, 5, 3), 2, 7, 120, "obj_090503_2_007.obj"},
      {QTime(10, 15, 30), 0, 0, 1, "obj_101530_0_0.obj"},
      {QTime(0, 0, 0), 10, 9, 10, "obj_000000_10_09.obj"},
      {QTime(23, 59, 59), 3, 9, 9, "obj_235959_3_9.obj"},
      {QTime(12, 0, 7), 1, 42, 100, "obj_120007_1_042.obj"},
      {QTime(12, 0, 7), 1, 99, 100, "obj_120007_1_099.obj"},
      {QTime(12, 0, 7), 1, 5, 99999, "obj_120007_1_00005.obj"},
  };
  // The name is turned into a std::string so that the comparison is by content and a failure
  // prints readable text.
  for (const Row& r : rows)
    EXPECT_EQ(Exporter::fileName(r.time, r.node, r.frame, r.numFrames).toStdString(), r.name);
  // Ten frames run from 0 to 9 in two digits.
  EXPECT_EQ(Exporter::fileName(QTime(1, 2, 3), 0, 0, 10), QStringLiteral("obj_010203_0_00.obj"));
  EXPECT_EQ(Exporter::fileName(QTime(1, 2, 3), 0, 9, 10), QStringLiteral("obj_010203_0_09.obj"));
}

// Each test gets a fresh fixture with its own folder and universe. Members are destroyed in
// reverse order, so the universe goes before the temporary folder is removed.
class ExporterTest : public ::testing::Test {
 protected:
  // This also runs a second time within a test: the non-finite cases call it to get an empty
  // universe. Only the universe is replaced then; the temporary folder stays the same.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mUniverse.reset(new jx::Universe(
        QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/")).toStdString()));
  }
  // A node's number in file names and messages is its place in the order of these calls, counted
  // from 0. The returned pointer shares the node with the universe, so a test can still change it
  // after adding.
  boost::shared_ptr<jx::MeshNode> addNode(boost::shared_ptr<jx::Mesh> mesh) {
    auto node = boost::make_shared<jx::MeshNode>(mesh);
    mUniverse->add(node);
    return node;
  }
  // Sorted by name, so files of one frame with the same time and single-digit nodes come in node
  // order. A folder that does not exist gives an empty list.
  QStringList files(const QString& path) const { return QDir(path).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir mDir;
  std::unique_ptr<jx::Universe> mUniverse;
};

TEST_F(ExporterTest, WritesOneFilePerMeshNodeIntoAFolderItMakes) {
  addNode(jx::Mesh::Primitives::Cube());
  auto moved = addNode(jx::Mesh::Primitives::Tetrahedron());
  moved->setRelativeTransform(jx::Mat4().setTranslate(5, 0, 0));
  mUniverse->update(0.0);

  // None of the three levels exists yet, so the exporter has to make the whole path.
  const QString target = mDir.filePath(QStringLiteral("a/b/export"));
  Exporter exporter = Exporter::ExportFrameToObj(mUniverse.get());
  exporter.setDir(QDir(target));
  ASSERT_TRUE(exporter.run(3, 12));
  const QStringList names = files(target);
  ASSERT_EQ(names.size(), 2);
  // Only the time and the node are left open. The frame must read 03, as 12 frames take two
  // digits.
  const QRegularExpression pattern(QStringLiteral("^obj_(\\d{6})_([01])_03\\.obj$"));
  const QRegularExpressionMatch first = pattern.match(names[0]), second = pattern.match(names[1]);
  ASSERT_TRUE(first.hasMatch()) << names[0].toStdString();
  ASSERT_TRUE(second.hasMatch()) << names[1].toStdString();
  EXPECT_EQ(first.captured(1), second.captured(1));  // one time for the frame
  // Joining the two captured nodes checks both at once: the same node twice would give 00 or 11.
  EXPECT_EQ(first.captured(2) + second.captured(2), QStringLiteral("01"));

  // Node 1 is written under its compound transform.
  boost::shared_ptr<jx::Mesh> back =
      jx::Mesh::Load(QFile::encodeName(QDir(target).filePath(names[1])).toStdString());
  ASSERT_TRUE(back);
  // Four vertices and four faces tell the tetrahedron from the cube of node 0, which has eight
  // vertices.
  EXPECT_EQ(back->_impl()->vn, 4);
  EXPECT_EQ(back->_impl()->fn, 4);
  double minX, minY, minZ, maxX, maxY, maxZ;
  back->getBounds(minX, minY, minZ, maxX, maxY, maxZ);
  // The tetrahedron reaches down to -1 in x, so moved by 5 it starts at 4. Written without its
  // transform it would start at -1 and fail here.
  EXPECT_GT(minX, 3.0);
}

TEST_F(ExporterTest, NoMeshNodesIsSuccessWithoutFiles) {
  Exporter exporter = Exporter::ExportFrameToObj(mUniverse.get());
  exporter.setDir(QDir(mDir.path()));
  EXPECT_TRUE(exporter.run(0, 1));
  EXPECT_TRUE(files(mDir.path()).isEmpty());
}

// Skipped nodes still use up their number: the one good node is the third added and its file
// carries a 2, not a 0. Skipping does not make the run fail.
TEST_F(ExporterTest, SkipsNodesWithoutAMeshOrWithAnEmptyOneWithOneWarningEach) {
  auto missing = addNode(jx::Mesh::Primitives::Cube());
  // The node is made with a mesh and then loses it, which is a different case from the next node,
  // whose mesh exists but holds nothing.
  missing->mMesh.reset();
  addNode(boost::make_shared<jx::Mesh>());
  addNode(jx::Mesh::Primitives::Cube());
  Exporter exporter = Exporter::ExportFrameToObj(mUniverse.get());
  exporter.setDir(QDir(mDir.path()));
  std::ostringstream out;
  // The warnings go to std::cout, so its buffer is swapped for the run. It must be put back before
  // the local stream dies, or std::cout would write into a destroyed buffer. The result is kept in
  // a variable and checked only afterwards, so no assertion can leave the test in between.
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  const bool ok = exporter.run(0, 1);
  std::cout.rdbuf(old);
  EXPECT_TRUE(ok);
  const QStringList names = files(mDir.path());
  ASSERT_EQ(names.size(), 1);
  EXPECT_TRUE(names[0].contains(QRegularExpression(QStringLiteral("^obj_\\d{6}_2_0\\.obj$"))));
  EXPECT_EQ(out.str(),
            "Warning: mesh node 0 has no mesh; it is not exported.\n"
            "Warning: mesh node 1 has an empty mesh; it is not exported.\n");
}

TEST_F(ExporterTest, FailuresLeaveTheReason) {
  addNode(jx::Mesh::Primitives::Cube());
  // A folder inside a regular file can be neither made nor opened (even
  // by root).
  QFile blocker(mDir.filePath(QStringLiteral("file")));
  // Opening for writing is what creates the file; it stays empty.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Exporter exporter = Exporter::ExportFrameToObj(mUniverse.get());
  exporter.setDir(QDir(mDir.filePath(QStringLiteral("file/export"))));
  EXPECT_FALSE(exporter.run(0, 1));
  // The error holds the short general text, while the path and the system's reason go into the
  // detail.
  EXPECT_EQ(exporter.error(), QStringLiteral("Can't open file"));
  // Where, and the system's reason.
  const QString detail = exporter.detail();
  EXPECT_TRUE(detail.startsWith(mDir.filePath(QStringLiteral("file/export/obj_")))) << detail.toStdString();
  // The expected reason comes from strerror itself, so the check holds in any locale. The text is
  // in the local encoding, hence fromLocal8Bit.
  EXPECT_TRUE(detail.endsWith(QStringLiteral(".obj: ") + QString::fromLocal8Bit(std::strerror(ENOTDIR))))
      << detail.toStdString();

  // An exporter without a format, or without a universe, writes nothing.
  Exporter plain(mUniverse.get());
  plain.setDir(QDir(mDir.path()));
  EXPECT_FALSE(plain.run(0, 1));
  EXPECT_EQ(plain.error(), QStringLiteral("Unknown Error"));
  EXPECT_TRUE(plain.detail().isEmpty());
  Exporter none = Exporter::ExportFrameToObj(nullptr);
  EXPECT_FALSE(none.run(0, 1));
  // The blocker is still the only file in the folder at which the plain exporter was aimed.
  EXPECT_EQ(files(mDir.path()), QStringList{QStringLiteral("file")});
  // The plain exporter starts in the working directory with no error.
  EXPECT_EQ(Exporter(nullptr).dir().absolutePath(), QDir::current().absolutePath());
  EXPECT_TRUE(Exporter(nullptr).error().isEmpty());
}

/* A frame past the process's file-size limit fails with the system's
   reason, and the program goes on: the limit's signal would end it with
   every unsaved tab. */
TEST_F(ExporterTest, AFileSizeLimitFailsTheFrameNotTheProgram) {
  addNode(jx::Mesh::Primitives::Sphere());
  Exporter exporter = Exporter::ExportFrameToObj(mUniverse.get());
  exporter.setDir(QDir(mDir.path()));
  // Declared outside the block so that it can be checked once the limit is lifted; it starts as
  // true so that only a failed run can turn it false.
  bool ran = true;
  {
    // The limit lasts as long as this object, and the closing brace ends it. The sphere's file
    // must be larger than these 4096 bytes for the test to mean anything.
    jxtest::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.set());
    ran = exporter.run(0, 1);
  }
  EXPECT_FALSE(ran);
  EXPECT_TRUE(exporter.detail().endsWith(QString::fromLocal8Bit(std::strerror(EFBIG)))) << exporter.detail().toStdString();
  // The limit gone, the same frame is written.
  EXPECT_TRUE(exporter.run(0, 1)) << exporter.detail().toStdString();
}

/* A node that would write a non-finite number refuses the whole frame:
   the message names the node, what is not finite, the vertex (numbered as
   in the file) and the value, and no file of the frame is written, not
   even for the good node before it; the folder is not even made. */
TEST_F(ExporterTest, ANonFiniteNumberRefusesTheWholeFrame) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    const char* name;
    // Spoils the middle one of three nodes, before the universe is updated and the frame exported.
    std::function<void(jx::MeshNode&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"NaN position", [=](jx::MeshNode& n) { n.mMesh->_impl()->vert[2].P() = vcg::Point3d(0.5, nan, 2); },
       "Mesh node 1 has a non-finite position at vertex 3: (0.5, nan, 2)."},
      // The view's sync, which the exporter repeats, leaves a vertex that
      // may not be written alone.
      {"infinite normal",
       [=](jx::MeshNode& n) {
         n.mMesh->_impl()->vert[0].N() = vcg::Point3d(0, -inf, 0);
         // With the vertex still writable, the sync would compute its normal anew and the infinite
         // value would be gone before the exporter looked.
         n.mMesh->_impl()->vert[0].ClearW();
       },
       "Mesh node 1 has a non-finite normal at vertex 1: (0, -inf, 0)."},
      // After a paint the position has made every normal around it NaN,
      // vertex 1's first; the position is the cause.
      {"infinite position after a paint",
       [=](jx::MeshNode& n) {
         // Only z changes, so the message still shows the vertex's own x and y, both -1.
         n.mMesh->_impl()->vert[2].P()[2] = inf;
         // Runs the sync ahead of the exporter, so the normals are already spoiled when the check
         // begins. A check that went through all normals first would blame vertex 1.
         n.prepareForDrawing();
       },
       "Mesh node 1 has a non-finite position at vertex 3: (-1, -1, inf)."},
      {"NaN texture coordinate",
       [=](jx::MeshNode& n) {
         n.mMesh->_impl()->vert[3].T().U() = nan;
         // V gets a known finite value because the message prints both coordinates.
         n.mMesh->_impl()->vert[3].T().V() = 0.25;
       },
       "Mesh node 1 has a non-finite texture coordinate at vertex 4: (nan, 0.25)."},
      {"position overflowing under the transform",
       [](jx::MeshNode& n) {
         // All other vertices stay finite under the scale: 0.25 times 1e308 is 2.5e307. The blame
         // can then fall only on the vertex set next.
         for (auto& v : n.mMesh->_impl()->vert) v.P() = vcg::Point3d(0.25, 0, 0);
         // Finite before the transform, but a double ends near 1.8e308: 2 becomes 2e308 and so
         // inf, 0.5 becomes 5e307, and -3 becomes -inf. The message gives both triples, since the
         // stored position alone looks harmless.
         n.mMesh->_impl()->vert[1].P() = vcg::Point3d(2, 0.5, -3);
         n.setRelativeTransform(jx::Mat4().setScale(1e308));
       },
       "Mesh node 1 has a non-finite position at vertex 2 under its transform: (inf, 5e+307, -inf), "
       "from (2, 0.5, -3)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new universe makes the bad node number 1 again in every case; without it the nodes of
    // earlier cases would pile up.
    SetUp();
    addNode(jx::Mesh::Primitives::Cube());
    auto bad = addNode(jx::Mesh::Primitives::Tetrahedron());
    addNode(jx::Mesh::Primitives::Cube());
    c.spoil(*bad);
    mUniverse->update(0.0);
    const QString target = mDir.filePath(QStringLiteral("refused"));
    Exporter exporter = Exporter::ExportFrameToObj(mUniverse.get());
    exporter.setDir(QDir(target));
    EXPECT_FALSE(exporter.run(0, 1));
    // A refusal puts its whole message into the error and leaves the detail empty, unlike a file
    // that can't be opened.
    EXPECT_EQ(exporter.error().toStdString(), c.message);
    EXPECT_TRUE(exporter.detail().isEmpty());
    // The folder name is the same for all cases, so a folder made by one case would also fail
    // those after it.
    EXPECT_FALSE(QDir(target).exists());
  }
}

TEST(ExportDialogForm, FieldsTextsAndButtons) {
  // The dialog owns the widgets that setupUi creates, and the form only points to them, so the
  // form's pointers are good only while the dialog lives.
  QDialog dialog;
  Ui_ExportDialog form;
  form.setupUi(&dialog);
  EXPECT_EQ(dialog.objectName(), QStringLiteral("ExportDialog"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export"));
  EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(dialog.size(), QSize(357, 129));

  auto* dir = dialog.findChild<QLineEdit*>(QStringLiteral("dirLineEdit"));
  auto* frames = dialog.findChild<QLineEdit*>(QStringLiteral("numFramesLineEdit"));
  auto* choose = dialog.findChild<QPushButton*>(QStringLiteral("chooseDirectoryPushButton"));
  // findChild gives null for an unknown name, so the test stops here before using the pointers.
  ASSERT_TRUE(dir && frames && choose);
  EXPECT_TRUE(dir->text().isEmpty());
  EXPECT_EQ(frames->text(), QStringLiteral("1"));
  // Five digits allow up to 99999 frames.
  EXPECT_EQ(frames->maxLength(), 5);
  EXPECT_TRUE(frames->inputMask().isEmpty());
  EXPECT_EQ(frames->maximumWidth(), 50);
  EXPECT_EQ(choose->text(), QStringLiteral("..."));
  EXPECT_EQ(form.label->text(), QStringLiteral("Directory: "));
  EXPECT_EQ(form.label->buddy(), dir);
  EXPECT_EQ(form.label_2->text(), QStringLiteral("Frames:"));
  EXPECT_EQ(form.label_2->buddy(), frames);
  EXPECT_EQ(form.frame->geometry(), QRect(20, 20, 327, 92));
  EXPECT_EQ(form.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

  // The maximum length also applies to text set by code: nine digits are cut to the first five.
  frames->setText(QStringLiteral("123456789"));
  EXPECT_EQ(frames->text(), QStringLiteral("12345"));
  dir->setText(QStringLiteral("/x"));
  // Setting the texts again also resets both fields, so a call after the user has typed discards
  // the input.
  form.retranslateUi(&dialog);
  EXPECT_TRUE(dir->text().isEmpty());
  EXPECT_EQ(frames->text(), QStringLiteral("1"));

  dialog.show();
  // Ok is tried before Cancel because a new dialog's result is already Rejected. The click acts at
  // once, without an event loop.
  form.buttonBox->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Accepting has hidden the dialog, so it is shown again for the second button.
  dialog.show();
  form.buttonBox->button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(ExportDialogForm, CarriesTheDarkSheetWithNarrowButtonsAndDarkFields) {
  QDialog dialog;
  Ui_ExportDialog form;
  form.setupUi(&dialog);
  QString sheet = dialog.styleSheet();
  ASSERT_FALSE(sheet.isEmpty());
  // Comments go first, as a brace or a selector inside one would be taken for a rule. The match is
  // non-greedy, or it would run from the first comment's start to the last one's end.
  sheet.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
  QStringList selectors;
  // Each match is one rule: the text before the brace, then the body. Selectors spread over
  // several lines are reduced to single spaces for the comparisons below.
  QRegularExpressionMatchIterator rules =
      QRegularExpression(QStringLiteral("([^{}]+)\\{([^}]*)\\}")).globalMatch(sheet);
  while (rules.hasNext()) selectors << rules.next().captured(1).simplified();
  // Rules are counted, not selectors: a comma list counts once.
  EXPECT_EQ(selectors.size(), 57);
  EXPECT_EQ(selectors.first(), QStringLiteral("QWidget"));
  EXPECT_EQ(selectors.last(), QStringLiteral("QLineEdit"));
  // The list is searched for whole entries, so the up-arrow selector is absent alone although it
  // appears in the grouped rule checked next.
  for (const char* gone : {"QDockWidget", "QMainWindow::separator", "QComboBox::drop-down",
                           "QScrollBar::up-arrow:vertical"})
    EXPECT_FALSE(selectors.contains(QString::fromLatin1(gone))) << gone;
  EXPECT_TRUE(selectors.contains(QStringLiteral("QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("min-width: 1em")));
  // Without any url the sheet depends on no image files or resources.
  EXPECT_FALSE(sheet.contains(QStringLiteral("url(")));
  // This is the last rule, and in a style sheet the later of two equally specific rules wins.
  EXPECT_TRUE(sheet.contains(QStringLiteral("QLineEdit { background: #101010; }")));
}

}  // namespace
