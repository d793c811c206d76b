#include "jexa/scriptfile.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The window's texts, translated in its context.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString words(const std::string& why) { return QString::fromLocal8Bit(why.c_str()); }

}  // namespace

ScriptFile readScriptFile(const QString& path) {
  ScriptFile file;
  const jx::RegularFile opened(native(path));
  if (!opened.isOpen()) {
    file.why = words(opened.why());
    if (opened.kind() || opened.error() == EISDIR)
      file.kind = jx::FileKind::NotRegular;
    else if (opened.error() == ENOENT || opened.error() == ENOTDIR)
      file.kind = jx::FileKind::Missing;
    return file;
  }
  QByteArray bytes("");  // empty, but read
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(opened.fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      file.why = words(std::strerror(errno));
      return file;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<int>(n));
  }
  file.kind = jx::FileKind::Regular;
  file.bytes = bytes;
  return file;
}

jx::FileKind scriptFileKind(const QString& path, QString* why) {
  std::string reason;
  const jx::FileKind kind = jx::fileKindAt(native(path), &reason);
  if (why) *why = words(reason);
  return kind;
}

QString scriptFileRefusal(const QString& path) {
  QString why;
  switch (scriptFileKind(path, &why)) {
    case jx::FileKind::Missing:
      return tr("%1 is no longer there: it was deleted or moved. The tab keeps its text, and Save writes it back.")
          .arg(path);
    case jx::FileKind::NotRegular:
      return tr("Cannot run %1: %2.").arg(path, why);
    default:
      // A file that cannot be read is the module system's to report.
      return QString();
  }
}
