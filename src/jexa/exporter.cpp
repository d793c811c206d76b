#include "jexa/exporter.h"

#include <QFile>
#include <QStringList>
#include <QTime>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <utility>
#include <vector>

#include "jx/common/filesizesignal.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/scene/exportmeshnode.h"
#include "jx/script/universe.h"

namespace {

typedef vcg::tri::io::ExporterOBJ_Point3d<jx::MeshImpl> ObjWriter;

QString triple(const double* x, int count) {
  QStringList parts;
  for (int i = 0; i < count; ++i) parts << QString::number(x[i]);
  return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Names the node, what is not finite, where and its value: the stored one
// when that is not finite, else what the transform made of it.
QString nonFiniteMessage(int node, const ObjWriter::NonFinite& where) {
  bool storedFinite = true;
  for (int i = 0; i < where.count; ++i) storedFinite = storedFinite && std::isfinite(where.stored[i]);
  const QString head = QStringLiteral("Mesh node %1 has a non-finite %2 at vertex %3")
                           .arg(node)
                           .arg(QString::fromLatin1(where.what))
                           .arg(where.vertex);
  if (!storedFinite) return head + QStringLiteral(": %1.").arg(triple(where.stored, where.count));
  return head + QStringLiteral(" under its transform: %1, from %2.")
                    .arg(triple(where.written, where.count), triple(where.stored, where.count));
}

int decimalDigits(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

Exporter::Exporter(jx::Universe* universe) : mUniverse(universe), mType(NONE), mDir(QString()) {}

Exporter::~Exporter() {}

Exporter Exporter::ExportFrameToObj(jx::Universe* universe) {
  Exporter exporter(universe);
  exporter.mType = OBJ;
  return exporter;
}

QString Exporter::fileName(const QTime& time, int node, int frame, int numFrames) {
  // Minutes and seconds are padded like the hour, so names of one folder
  // never collide across exports.
  return QStringLiteral("obj_%1%2%3_%4_%5.obj")
      .arg(time.hour(), 2, 10, QLatin1Char('0'))
      .arg(time.minute(), 2, 10, QLatin1Char('0'))
      .arg(time.second(), 2, 10, QLatin1Char('0'))
      .arg(node)
      .arg(frame, decimalDigits(numFrames), 10, QLatin1Char('0'));
}

bool Exporter::run(int frame, int numFrames) {
  mError = QStringLiteral("Unknown Error");
  mDetail.clear();
  if (mType != OBJ || !mUniverse) return false;

  // Every node is checked before any file of the frame is written, so a
  // refused frame leaves the folder as it was.
  std::vector<std::pair<int, jx::MeshNode*>> written;
  int k = 0;
  for (const boost::shared_ptr<jx::MeshNode>& node : mUniverse->meshNodes()) {
    const int index = k++;
    if (!node->mMesh) {
      std::cout << "Warning: mesh node " << index << " has no mesh; it is not exported." << std::endl;
      continue;
    }
    // As a paint would: the simulation steps between frames without one.
    node->prepareForDrawing();
    const jx::MeshImpl& mesh = *node->mMesh->_impl();
    if (mesh.vn <= 0) {
      std::cout << "Warning: mesh node " << index << " has an empty mesh; it is not exported." << std::endl;
      continue;
    }
    ObjWriter::NonFinite where;
    if (!ObjWriter::AllFinite(mesh, node->getCompoundTransform(), &where)) {
      mError = nonFiniteMessage(index, where);
      return false;
    }
    written.emplace_back(index, node.get());
  }

  // A folder that cannot be made shows up as the writer's open error.
  if (!mDir.exists()) QDir().mkpath(mDir.absolutePath());
  // One time for all files of the frame.
  const QTime now = QTime::currentTime();
  // A file-size limit fails the frame with its reason, not the program.
  jx::FileSizeSignalIgnored quiet;
  for (const auto& entry : written) {
    jx::MeshNode* node = entry.second;
    const QString path = mDir.absoluteFilePath(fileName(now, entry.first, frame, numFrames));
    const QByteArray name = QFile::encodeName(path);
    errno = 0;
    const int code = ObjWriter::Save(*node->mMesh->_impl(), name.constData(), node->getCompoundTransform());
    const int reason = errno;
    if (code != ObjWriter::E_NOERROR) {
      mError = QString::fromLatin1(ObjWriter::ErrorMsg(code));
      // Open, write and close failures leave the system's reason in errno.
      mDetail = reason != 0 ? path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(reason)) : path;
      return false;
    }
  }
  return true;
}

void outputObjCb(void*) {}
