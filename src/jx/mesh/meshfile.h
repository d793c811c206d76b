#ifndef JX_MESH_MESHFILE_H
#define JX_MESH_MESHFILE_H

/* The one way in which a mesh file or a material library is opened: a
   regular file only. A named pipe would keep a load waiting for a writer
   for ever, and a device such as /dev/zero would be read until memory runs
   out; a folder reads as nothing. */

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace jx {

class RegularFile {
public:
  /* Opens name for reading without waiting (a pipe's open waits for a
     writer) and keeps it open when what was opened, links followed, is a
     regular file. The kind is that of the opened descriptor, so a name
     that is swapped for a pipe after a look at it is still refused. */
  explicit RegularFile(const std::string& name);
  ~RegularFile();

  bool isOpen() const { return mFd >= 0; }
  /* Why it is not open: the open's error number (EISDIR for a folder), or
     0 for a file of another kind. */
  int error() const { return mError; }
  /* For a file that is neither regular nor a folder, what it is ("a named
     pipe", "a character device", ...); else null. */
  const char* kind() const { return mKind; }
  /* Why it is not open, in words: the error's text, or "not a regular
     file but a named pipe". */
  std::string why() const;

  /* The file's size as it stands now, or -1 when it is not open. */
  long long size() const;
  /* The whole file into data; false (with error() set) when a read fails,
     or (with EFBIG) when the file holds more than most bytes: it may have
     grown since its size was looked at, and is not read past them. */
  bool readAll(std::string& data, std::size_t most);

private:
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  int mFd;
  int mError;
  const char* mKind;
};

/* Bytes that were read and checked, less the cuts ([first, second) ranges
   of them, in order), copied into memory of this process: for the
   importers, which take names only and open them afresh. They read what
   was checked, not what the file holds by the time they open it (it may
   have grown past what the load was let through by, or lines the check
   refused may stand there now), and a file of /proc, which cannot seek to
   its end, reads as any file. The copy is an anonymous memory file, which
   the importers open by the name /proc/self/fd/<its descriptor>: that
   opens the same file anew, at its first byte, for as long as this object
   keeps the descriptor open. */
class PrivateCopy {
public:
  typedef std::vector<std::pair<std::size_t, std::size_t> > Cuts;
  explicit PrivateCopy(const std::string& data, const Cuts& cuts = Cuts());
  ~PrivateCopy();

  /* The name that opens the copy; empty when it could not be made. */
  std::string name() const;
  /* Why it could not be made, in words. */
  std::string why() const { return std::strerror(mError); }

  /* Gives the memory of the copy's first bytes back to the system: an
     importer that reads the copy once, from its start, has done with them
     (they read as zeros from then on). Given back a megabyte or more at a
     time, in whole pages; everything once bytes reach the copy's end. */
  void letGoBefore(std::size_t bytes);

private:
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;
  int mFd;
  int mError;
  long long mBytes;
  // The bytes from the start that were given back.
  long long mLetGo;
};

/* Told of the bytes that private copies come to hold (and, negative, give
   back) when it is set: they are no heap, and a count of what a load holds
   must take them in. */
extern void (*_privateCopyHeld)(long long bytes);

}  // namespace jx

#endif
