#ifndef JEXA_SCRIPTFILE_H
#define JEXA_SCRIPTFILE_H

#include <QByteArray>
#include <QString>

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
};

ScriptFile readScriptFile(const QString& path);

// What stands at path, looked at without opening it; why as above.
jx::FileKind scriptFileKind(const QString& path, QString* why);

// One line that says why the script at path cannot run as a module, when
// its file is gone or no regular file; empty when it can be required.
QString scriptFileRefusal(const QString& path);

#endif
