#include "jx/common/savebeside.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "jx/common/path.h"

namespace jx {

namespace {

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name of this many bytes or more is shortened; the digits that end a
// new file's name, which tell one save's from another's.
const std::size_t kShortenedAt = 200;
const int kTailDigits = 6;

// FNV-1a, 64 bits: names that begin alike differ in it.
std::uint64_t nameHash(const std::string& name) {
  std::uint64_t h = 14695981039346656037ULL;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return h;
}

/* What of a file's name its new files carry: the whole name, or one of
   kShortenedAt bytes or more shortened with its hash, which is longer than
   any name kept whole and than the names of the earlier rule, so no two
   files share it. */
std::string namePart(const std::string& name) {
  if (name.size() < kShortenedAt) return name;
  std::size_t cut = kShortenedAt;
  // Not in the middle of a UTF-8 character (at most three bytes follow its
  // first), so the name shows as it is.
  for (int back = 0; back < 3 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80; ++back) --cut;
  char hash[24];
  std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(nameHash(name)));
  return name.substr(0, cut) + hash;
}

// The name of a new file beside the file named name, but for its tail of
// kTailDigits hexadecimal digits.
std::string newFileStem(const std::string& name) { return "." + namePart(name) + ".saving-"; }

bool isNewFileName(const std::string& entry, const std::string& stem) {
  return entry.size() == stem.size() + kTailDigits && entry.compare(0, stem.size(), stem) == 0 &&
         std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(stem.size()), entry.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the lock (LOCK_SH to look, LOCK_EX to remove or to write) could
// not be had on fd because another holds it. A file system without locks
// has none held.
bool heldByAnother(int fd, int lock) { return ::flock(fd, lock | LOCK_NB) != 0 && errno == EWOULDBLOCK; }

/* The regular file at path, opened (no link followed) with lock taken on it,
   when no save holds it; its descriptor, or -1. st: what it is. Looked at
   first: what is no regular file is never opened (an open of a pipe wakes
   the program that waits to write into it). A save gives its new file the
   old one's mode, which may let its user write it but not read it; a lock
   is had through either, and nothing is written or cut. */
int openUnheld(const std::string& path, int lock, struct stat* st) {
  struct stat named;
  if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return -1;
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = ::open(path.c_str(), O_RDONLY | flags);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | flags);
  if (fd < 0) return -1;
  if (::fstat(fd, st) != 0 || !sameInode(*st, named) || heldByAnother(fd, lock)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The user whose files this process makes: its file-system id, which a
// call that is refused (-1 is no user) gives back unchanged.
uid_t fileSystemUser() { return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))); }

// Calls found(path, st) for each leftover beside file, with lock held on
// it for the call.
template <typename Found>
void forEachLeftover(const std::string& file, int lock, Found found) {
  const std::string folder = folderOf(file), stem = newFileStem(nameOf(file));
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (!isNewFileName(e->d_name, stem)) continue;
    const std::string path = folder + "/" + e->d_name;
    struct stat st;
    const int fd = openUnheld(path, lock, &st);
    if (fd < 0) continue;
    found(path, st);
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace

std::vector<SaveLeftover> leftoversBeside(const std::string& file) {
  std::vector<SaveLeftover> found;
  const uid_t user = fileSystemUser();
  forEachLeftover(file, LOCK_SH, [&](const std::string& path, const struct stat& st) {
    found.push_back(SaveLeftover{path, static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtime),
                                 st.st_uid == user});
  });
  std::sort(found.begin(), found.end(),
            [](const SaveLeftover& a, const SaveLeftover& b) { return a.path < b.path; });
  return found;
}

void removeOurLeftoversBeside(const std::string& file) {
  const uid_t user = fileSystemUser();
  // While the lock is held no save takes the file for its own; it is
  // removed if it is still the one at that name.
  forEachLeftover(file, LOCK_EX, [&](const std::string& path, const struct stat& st) {
    struct stat now;
    if (st.st_uid == user && ::lstat(path.c_str(), &now) == 0 && sameInode(now, st)) ::unlink(path.c_str());
  });
}

int makeNewFileBeside(const std::string& file, mode_t mode, std::string* made) {
  const std::string stem = folderOf(file) + "/" + newFileStem(nameOf(file));
  const unsigned long tails = (1UL << (4 * kTailDigits)) - 1;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long tail = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 20);
  for (int attempt = 0; attempt < 64; ++attempt) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%0*lx", kTailDigits,
                  (tail + 7919UL * static_cast<unsigned long>(attempt)) & tails);
    *made = stem + digits;
    const int fd = ::open(made->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno != EEXIST) return -1;
    if (fd < 0) continue;
    // Between the open and the lock, a look for leftovers may have taken
    // it for one (and removed it): then another name.
    const bool held = !heldByAnother(fd, LOCK_EX);
    struct stat mine, named;
    const bool atItsName =
        ::fstat(fd, &mine) == 0 && ::lstat(made->c_str(), &named) == 0 && sameInode(mine, named);
    if (held && atItsName) return fd;
    if (atItsName) ::unlink(made->c_str());
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

}  // namespace jx
