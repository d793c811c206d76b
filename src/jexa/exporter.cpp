#include "jexa/exporter.h"

#include <QFile>
#include <QTime>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/scene/exportmeshnode.h"
#include "jx/script/universe.h"

namespace {

typedef vcg::tri::io::ExporterOBJ_Point3d<jx::MeshImpl> ObjWriter;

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
  // A folder that cannot be made shows up as the writer's open error.
  if (!mDir.exists()) QDir().mkpath(mDir.absolutePath());

  // One time for all files of the frame.
  const QTime now = QTime::currentTime();
  int k = 0;
  for (const boost::shared_ptr<jx::MeshNode>& node : mUniverse->meshNodes()) {
    const int index = k++;
    if (!node->mMesh) {
      std::cout << "Warning: mesh node " << index << " has no mesh; it is not exported." << std::endl;
      continue;
    }
    jx::MeshImpl& mesh = *node->mMesh->_impl();
    if (mesh.vn <= 0) {
      std::cout << "Warning: mesh node " << index << " has an empty mesh; it is not exported." << std::endl;
      continue;
    }
    const QString path = mDir.absoluteFilePath(fileName(now, index, frame, numFrames));
    const QByteArray name = QFile::encodeName(path);
    errno = 0;
    const int code = ObjWriter::Save(mesh, name.constData(), node->getCompoundTransform());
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
