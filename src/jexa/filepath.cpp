/*
 * Passes Qt paths to the core's path functions in the file system's own byte encoding, and decodes
 * what comes back.
 */
#include "jexa/filepath.h"

#include <QFile>

#include "jx/common/path.h"

namespace {

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QString cleanFilePath(const QString& path) {
  if (path.isEmpty()) return path;
  return QFile::decodeName(QByteArray::fromStdString(jx::triedPath(native(path))));
}

bool sameFile(const QString& a, const QString& b) { return jx::sameFile(native(a), native(b)); }
