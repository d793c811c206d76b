#ifndef JX_COMMON_PATH_H
#define JX_COMMON_PATH_H

#include <string>

namespace jx {

/* The path that an open of name tries: absolute, without "." parts or
   doubled slashes, its folders resolved through the file system as far as
   they exist, as the open resolves them. A ".." after a symbolic link leads
   out of the link's target, not out of the folder that holds the link, so
   no part is resolved by its text alone: from the first part that is not a
   folder (missing, a file, a dangling link, not searchable) the rest stands
   as written, ".." included. The file's own name is never resolved. What
   messages name and what the window records, so neither names a file the
   system would not open. */
std::string triedPath(const std::string& name);

/* Whether two paths name one file. While both exist they do when the system
   gives them one device and inode: every spelling, a symbolic link and a
   second hard link all reach the same file (hard links have different
   canonical paths). While neither exists, when their tried paths are one.
   A path that exists and one that does not never name one file. */
bool sameFile(const std::string& a, const std::string& b);

/* The folder that holds the file at path, by its text: what stands before
   the last slash ("/" for a file at the root, "." for a bare name). */
std::string folderOf(const std::string& path);

}  // namespace jx

#endif
