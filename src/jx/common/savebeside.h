#ifndef JX_COMMON_SAVEBESIDE_H
#define JX_COMMON_SAVEBESIDE_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace jx {

/* The new file that a save writes beside the file it replaces, before it
   gives it the file's name (jx/common/savefile.h), and what saves cut short
   left of them.

   Its name tells which file it is for: hidden, the file's name, ".saving-"
   and six hexadecimal digits. A name of 200 bytes or more is shortened to
   its first 200 bytes (less a character cut in two), "~" and sixteen
   hexadecimal digits of a hash of the whole name, so that two files whose
   names begin alike never share their new files, and the name stays short
   of the longest one a folder takes. A new file of a name kept at its first
   200 bytes and nothing more was made by an earlier rule, which shortened
   every long name so: whose it is cannot be told, and no file claims it.

   While a save writes its new file and renames it, it holds a lock on it
   (flock): the look for leftovers, of this process or another, leaves it
   alone. A process that is killed holds no lock. */

/* A file that a save of a file cut short left beside it: a kill or a power
   cut came after the save made its new file and before that file took the
   old one's name, so it holds all or part of what was saved, perhaps the
   only copy. */
struct SaveLeftover {
  std::string path;
  long long size;
  long long modified;  // seconds since 1970, UTC
  bool ours;           // the saving user's (its file-system id): his next save of the file removes it
};

/* The leftovers beside file (the file a save replaces, links resolved), in
   the order of their names: regular files of the name its saves give, that
   no save holds. One this user may not open cannot be told from a save in
   progress, and is left out. */
std::vector<SaveLeftover> leftoversBeside(const std::string& file);

/* Removes the leftovers beside file that the saving user owns, each while
   it holds the lock a save would hold, so that none is a save that began
   since they were found. */
void removeOurLeftoversBeside(const std::string& file);

/* A new file for a save of file, beside it, made with mode (less the umask),
   open for writing and locked until the descriptor is closed; its name in
   made. -1 with errno when the folder takes none. */
int makeNewFileBeside(const std::string& file, mode_t mode, std::string* made);

}  // namespace jx

#endif
