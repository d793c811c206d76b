#include "jexa/scriptfile.h"

#include <QCoreApplication>
#include <QFile>

#include <limits>

#include "jx/common/savefile.h"

namespace {

// The window's texts, translated in its context.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString words(const std::string& why) { return QString::fromLocal8Bit(why.c_str()); }

}  // namespace

ScriptFile readScriptFile(const QString& path) {
  ScriptFile file;
  jx::RegularFile opened(native(path));
  if (!opened.isOpen()) {
    file.why = words(opened.why());
    file.kind = opened.fileKind();
    return file;
  }
  std::string bytes;
  if (!opened.readAll(bytes, static_cast<std::size_t>(std::numeric_limits<int>::max()))) {
    file.why = words(opened.why());
    return file;
  }
  file.kind = jx::FileKind::Regular;
  file.bytes = QByteArray(bytes.data(), static_cast<int>(bytes.size()));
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
      // The line promises what Save to the recorded path will do.
      switch (jx::remakingOf(native(path))) {
        case jx::Remaking::LinkToNothing:
          return tr("%1 is no longer there: it is a link to a file that is gone. The tab keeps its text; Save As "
                    "writes it elsewhere.")
              .arg(path);
        case jx::Remaking::FolderGone:
          return tr("%1 is no longer there, nor is its folder: the tab keeps its text; Save As writes it "
                    "elsewhere.")
              .arg(path);
        case jx::Remaking::FolderRefuses:
          return tr("%1 is no longer there, and its folder takes no new file: the tab keeps its text; Save As "
                    "writes it elsewhere.")
              .arg(path);
        case jx::Remaking::Makes:
          break;
      }
      return tr("%1 is no longer there: it was deleted or moved. The tab keeps its text, and Save writes it back.")
          .arg(path);
    case jx::FileKind::NotRegular:
      return tr("Cannot run %1: %2.").arg(path, why);
    default:
      // A file that cannot be read is the module system's to report.
      return QString();
  }
}
