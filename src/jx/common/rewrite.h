#ifndef JX_COMMON_REWRITE_H
#define JX_COMMON_REWRITE_H

#include <string>

namespace jx {

/* Makes bytes the whole content of the file at path; true when they are
   written and on disk. An existing file is written in place, so it stays
   the file it was: its inode and so its other hard links, its owner, group
   and mode, and no new file is needed in its folder (which may refuse
   one). Its old bytes are kept in memory until the new ones are complete,
   and put back when any step fails (a full disk, a size limit, an error of
   the device), so a failed write leaves the old content. A file this
   process may write but not read has no old bytes to keep and is refused,
   as is what is not a regular file. A missing file is made (mode 0666 less
   the umask) and removed again when its write fails. On failure, reason
   holds the system's words for why. */
bool rewriteFile(const std::string& path, const std::string& bytes, std::string* reason);

/* All of data at offset 0 of the open file fd, through short writes and
   signals, then the file cut to its size and flushed to the disk; false
   with errno set at the first failure. touched tells whether the file may
   have changed by then. */
bool writeWhole(int fd, const std::string& data, bool* touched);

}  // namespace jx

#endif
