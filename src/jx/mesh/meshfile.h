#ifndef JX_MESH_MESHFILE_H
#define JX_MESH_MESHFILE_H

/* The one way in which a mesh file or a material library is opened: a
   regular file only (jx/common/regularfile.h), read no further than a load
   may hold. */

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "jx/common/regularfile.h"

namespace jx {

/* A regular file read whole into memory advised for large pages: mesh
   files run to gigabytes. */
class LargeFile : public RegularFile {
public:
  using RegularFile::RegularFile;

  /* As RegularFile's, into memory advised for large pages. */
  bool readAll(std::string& data, std::size_t most);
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
