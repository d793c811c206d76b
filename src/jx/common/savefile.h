#ifndef JX_COMMON_SAVEFILE_H
#define JX_COMMON_SAVEFILE_H

#include <string>
#include <vector>

#include "jx/common/savebeside.h"

namespace jx {

/* Makes bytes the whole content of the file at path, so that a kill or a
   crash at any moment leaves the old content or the new, whole; true when
   they are written and on disk.

   The new content goes into a new file beside the old one, is flushed to
   the disk, is given the old file's owner, group and mode, and is renamed
   over it. A symbolic link is saved through: its target is replaced, and
   the link stays. A missing file is made the same way (mode 0666 less the
   umask), never over one that comes in the meantime.

   The new file is given the old one's extended attributes too (a user's
   own, an access list) before the rename, and they are compared. Where a
   new file would change what other programs see, the file is written in
   place instead (see rewriteFile): a file with a second hard link, whose
   owner, group, mode or extended attributes (a label the user may not
   set) a new file in its folder cannot be given, or in a folder that
   takes no new file. What is not a regular file is refused, and so is a
   file the saving user may not write (one he made read-only), whichever
   way it would be saved. A failed save leaves the old file as it was and
   no new file behind; on failure, reason holds the system's words for
   why. A save that succeeds removes what saves of the file cut short left
   beside it (saveLeftoversOf) that the saving user owns; a save in
   progress, of this process or another, is no leftover. */
bool saveFile(const std::string& path, const std::string& bytes, std::string* reason);

/* Whether the folder that holds path stands and takes a new file from the
   saving user, asked with the effective, file-system ids as an open asks
   (root passes the permission bits, not a read-only mount). Where it does
   not, a save writes an existing file in place and cannot make a missing
   one. */
bool folderTakesNewFile(const std::string& path);

/* Whether a save of path, where no file stands, makes it again, or why
   not: path is a symbolic link to nothing (a save goes through a link and
   makes no file for one that points nowhere), its folder is gone, or the
   folder takes no new file. */
enum class Remaking { Makes, LinkToNothing, FolderGone, FolderRefuses };
Remaking remakingOf(const std::string& path);

// What saves of path cut short left beside the file it replaces (a link's
// target): leftoversBeside (jx/common/savebeside.h) of that file.
std::vector<SaveLeftover> saveLeftoversOf(const std::string& path);

}  // namespace jx

#endif
