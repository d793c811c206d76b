#ifndef JEXA_SCRIPTFILE_H
#define JEXA_SCRIPTFILE_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <limits>

#include "jx/common/regularfile.h"

/* A script's file as it stands on disk, read by the core's rule for regular
   files (jx/common/regularfile.h): what another program put under a
   script's name (a named pipe, a device, a folder) is refused at once,
   never waited on. Every route that reads a script's file, or looks at it
   before it runs or is written, asks here. */
struct ScriptFile {
  jx::FileKind kind = jx::FileKind::Unknown;  // Regular once it is read, or found of another size
  long long size = -1;                        // once it is open: the bytes it held then
  bool otherSize = false;                     // Regular but not read: it held another number of bytes than asked
  QByteArray bytes;
  QString why;  // for any other kind, or a read that failed: the reason in words

  bool read() const { return kind == jx::FileKind::Regular && !otherSize; }
  // Something may stand there that was not read whole (too large, not
  // readable, a read error, more than memory takes): what it holds is not
  // known.
  bool unread() const { return kind == jx::FileKind::Unknown; }
};

// The most bytes one QByteArray holds: INT_MAX less its header and a
// closing NUL. Qt asks malloc for no more (a larger request would be refused
// by a throw, or end a sanitizer's process).
const long long kLargestByteArray = std::numeric_limits<int>::max() - static_cast<long long>(sizeof(QByteArrayData)) - 1;

/* The most bytes of a script a tab holds, and so the most a read takes. A
   tab's text goes to the editor as UTF-8, for which Qt sets aside three
   bytes for each character in one QByteArray, and each byte of the file
   shows as one character at most (a byte that is not UTF-8 as U+FFFD,
   which takes three). */
const long long kLargestScriptBytes = kLargestByteArray / 3;

/* The file at path, read whole where it is a regular file of at most most
   bytes; a larger one is not read ("too large", with its size). Where
   onlyOfSize is not -1, a file that holds another number of bytes is not
   read either: it is Regular, its size set, otherSize true. A read never
   throws: one that memory cannot hold is not read, and says so. */
ScriptFile readScriptFile(const QString& path, long long most, long long onlyOfSize = -1);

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
