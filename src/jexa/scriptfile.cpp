#include "jexa/scriptfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "jx/common/savefile.h"

namespace {

// The window's texts, translated in its context.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString words(const std::string& why) { return QString::fromLocal8Bit(why.c_str()); }

}  // namespace

ScriptFile readScriptFile(const QString& path, long long most, long long onlyOfSize) {
  ScriptFile file;
  jx::RegularFile opened(native(path));
  if (!opened.isOpen()) {
    file.why = words(opened.why());
    file.kind = opened.fileKind();
    return file;
  }
  file.size = opened.size();
  if (onlyOfSize >= 0 && file.size != onlyOfSize) {
    file.kind = jx::FileKind::Regular;
    file.otherSize = true;
    return file;
  }
  // The read takes room for one byte past the file's end.
  const long long largest = std::min(most, kLargestByteArray - 1);
  bool whole = false;
  try {
    whole = opened.readAll(file.bytes, static_cast<std::size_t>(std::max(0LL, largest)));
  } catch (const std::bad_alloc&) {
    file.bytes.clear();
    file.why = words(std::strerror(ENOMEM));
    return file;
  }
  if (!whole) {
    // It may have grown while it was read: its size now.
    file.why = opened.error() == EFBIG ? tr("File too large: it holds %1 bytes, more than the %2 a tab holds")
                                             .arg(opened.size())
                                             .arg(largest)
                                       : words(opened.why());
    return file;
  }
  file.kind = jx::FileKind::Regular;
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

QStringList interruptedSaveLines(const QString& path) {
  QStringList lines;
  const QString name = QFileInfo(path).fileName();
  for (const jx::SaveLeftover& left : jx::saveLeftoversOf(native(path))) {
    // In one arg: a name may hold "%2".
    const QString line =
        tr("%1 (%2 bytes, %3) holds an interrupted save of %4")
            .arg(QFile::decodeName(left.path.c_str()), QString::number(left.size),
                 QDateTime::fromSecsSinceEpoch(left.modified).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), name);
    // Another user's stays, and may be the only copy of his work.
    lines << (left.ours ? line + tr(": the next save of %1 removes it.").arg(name) : line + QStringLiteral("."));
  }
  return lines;
}
