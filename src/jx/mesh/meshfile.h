#ifndef JX_MESH_MESHFILE_H
#define JX_MESH_MESHFILE_H

/* The one way in which a mesh file or a material library is opened: a
   regular file only. A named pipe would keep a load waiting for a writer
   for ever, and a device such as /dev/zero would be read until memory runs
   out; a folder reads as nothing. */

#include <cstddef>
#include <string>

namespace jx {

class _RegularFile {
public:
  /* Opens name for reading without waiting (a pipe's open waits for a
     writer) and keeps it open when what was opened, links followed, is a
     regular file. The kind is that of the opened descriptor, so a name
     that is swapped for a pipe after a look at it is still refused. */
  explicit _RegularFile(const std::string& name);
  ~_RegularFile();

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
  /* A name that opens this same file, whatever the name given now names:
     for readers that take names only. */
  std::string openedName() const;

private:
  _RegularFile(const _RegularFile&) = delete;
  _RegularFile& operator=(const _RegularFile&) = delete;
  int mFd;
  int mError;
  const char* mKind;
};

}  // namespace jx

#endif
