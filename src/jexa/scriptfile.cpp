#include "jexa/scriptfile.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

#include <limits>

#include "jx/common/path.h"
#include "jx/common/savefile.h"

namespace {

// The window's texts, translated in its context.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString words(const std::string& why) { return QString::fromLocal8Bit(why.c_str()); }

// Whether the folder that holds the file at path is there (links followed).
bool folderStands(const std::string& path) {
  struct stat st;
  return ::stat(jx::folderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether path names a symbolic link (itself, not what it points at).
bool isLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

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
      // A save goes through a link to its target and makes no file for a
      // link that points at nothing.
      if (isLink(native(path)))
        return tr("%1 is no longer there: it is a link to a file that is gone. The tab keeps its text; Save As "
                  "writes it elsewhere.")
            .arg(path);
      // Save writes to the recorded path, which needs its folder.
      if (!folderStands(native(path)))
        return tr("%1 is no longer there, nor is its folder: the tab keeps its text; Save As writes it elsewhere.")
            .arg(path);
      // Nor can it make the file again where the folder refuses new files.
      if (!jx::folderTakesNewFile(native(path)))
        return tr("%1 is no longer there, and its folder takes no new file: the tab keeps its text; Save As "
                  "writes it elsewhere.")
            .arg(path);
      return tr("%1 is no longer there: it was deleted or moved. The tab keeps its text, and Save writes it back.")
          .arg(path);
    case jx::FileKind::NotRegular:
      return tr("Cannot run %1: %2.").arg(path, why);
    default:
      // A file that cannot be read is the module system's to report.
      return QString();
  }
}
