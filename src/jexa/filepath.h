#ifndef JEXA_FILEPATH_H
#define JEXA_FILEPATH_H

#include <QString>

// The window's paths by the core's rules (jx/common/path.h), for Qt strings:
// the one place the window cleans a path or asks whether two name one file.

// The path an open of path tries (see jx::triedPath): what the window
// records for a tab and shows in messages. Empty stays empty.
QString cleanFilePath(const QString& path);

// Whether a and b name one file (see jx::sameFile): by device and inode,
// so hard links count as one file.
bool sameFile(const QString& a, const QString& b);

#endif
