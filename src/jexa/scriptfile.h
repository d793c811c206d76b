#ifndef JEXA_SCRIPTFILE_H
#define JEXA_SCRIPTFILE_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "jx/common/regularfile.h"

/* A script's file as it stands on disk, read by the core's rule for regular
   files (jx/common/regularfile.h): what another program put under a
   script's name (a named pipe, a device, a folder) is refused at once,
   never waited on. Every route that reads a script's file, or looks at it
   before it runs or is written, asks here. */
struct ScriptFile {
  jx::FileKind kind = jx::FileKind::Unknown;  // Regular once its bytes are read
  QByteArray bytes;
  QString why;  // for any other kind, or a read that failed: the reason in words

  bool read() const { return kind == jx::FileKind::Regular; }
  // Something may stand there that was not read whole (too large, not
  // readable, a read error): what it holds is not known.
  bool unread() const { return kind == jx::FileKind::Unknown; }
};

ScriptFile readScriptFile(const QString& path);

// What stands at path, looked at without opening it; why as above.
jx::FileKind scriptFileKind(const QString& path, QString* why);

// One line that says why the script at path cannot run as a module, when
// its file is gone or no regular file; empty when it can be required.
QString scriptFileRefusal(const QString& path);

// One line for each file that a save of the script at path cut short left
// beside it (jx::saveLeftoversOf): its name, size and time, and that it
// holds an interrupted save, which a file dialog does not show.
QStringList interruptedSaveLines(const QString& path);

#endif
