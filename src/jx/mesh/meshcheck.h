#ifndef JX_MESH_MESHCHECK_H
#define JX_MESH_MESHCHECK_H

/* Structure checks of mesh files, run on the file's bytes before the mesh
   library's importer reads the same file. The importers trust counts,
   lengths and indices that they read; each check walks the file the way
   its importer will and accepts only what that importer reads without
   running outside its buffers, allocating by an absurd count or stopping
   on one of its assertions. Each returns an empty string when the file may
   be read, else why not.

   An element the mesh does not use, or one bad line of a text format, is
   skipped rather than refused: the check reports it in its notes, and cuts
   it out of what the importer is shown where the importer would misread
   it. */

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace jx {

struct _CheckNotes {
  /* One line for each kind of element skipped, such as "skipped 3 line
     elements". */
  std::vector<std::string> skipped;
  /* Byte ranges [first, second) of the file, in order, that the importer
     must be given a copy without. */
  std::vector<std::pair<std::size_t, std::size_t> > cuts;
  /* Faces that the importer drops by itself (a corner repeated). */
  std::size_t facesDropped = 0;
};

/* What a file holds by its own counts, which the import is sized by: its
   vertices, the faces of its polygons once split into triangles (those
   with a repeated corner included), and an OBJ file's texture coordinate
   and normal lines. */
struct _Counts {
  long long vertices = 0;
  long long faces = 0;
  long long texCoords = 0;
  long long normals = 0;
};

/* A PLY header as the check reads it, which is how the importer reads it. */
struct _PlyProperty {
  enum Type { NONE, CHAR, SHORT, INT, UCHAR, USHORT, UINT, FLOAT, DOUBLE };
  // Bytes of each type in a binary body.
  static constexpr int kSize[9] = {0, 1, 2, 4, 1, 2, 4, 4, 8};
  /* What the importer does with a list. */
  enum Role { SKIPPED, INDICES, COLOURS };
  std::string name;
  int type;
  bool list;
  int countType;
  int role;
  // The property's header line, [lineAt, lineEnd) without its line feed.
  std::size_t lineAt, lineEnd;
  /* "position", "normal", "texture coordinate" or "colour" for a number
     that the file must hold finite once stored in a float, else null. */
  const char* measure = nullptr;
  /* A measure that the importer turns into a byte, which is undefined for
     a number that is not finite: such a file must not reach it. */
  bool toByte = false;
  /* A colour component that the importer reads as a byte, which a text
     body must hold as one of 0..255: the importer would wrap it round. */
  bool byteColour = false;
};
struct _PlyElement {
  std::string name;
  long long count;
  std::vector<_PlyProperty> props;
};
struct _PlyHeader {
  int format;  // 0 ascii, 1 little endian, 2 big endian
  std::size_t formatAt;  // where the format's name begins
  std::size_t body;  // where the elements begin
  std::vector<_PlyElement> elements;
  long long vertexCount;  // the vertices that face indices may name
};
/* Why a file is refused whose header counts more elements than its bytes
   can hold; nothing is sized by such a count. */
extern const char* const kCountsDoNotFit;

/* The structure check of a PLY file in two halves: the header (filled in
   when the header may be read), then the elements it lays out. The face
   index list is "vertex_indices", else "vertex_index", of any integer
   count and index types. The body's check also sets nonFinite to why the
   file is refused for its first position, normal, kept texture coordinate
   or colour that is not finite once stored (empty for none): the load
   refuses on it after the importer has read the file, whose own refusals
   come first, unless a colour is among them; then the body's check
   refuses the file itself. A number that the importer cannot read, or a
   colour byte out of range, is refused with its line and text. The body's
   check also gives the file's counts. */
std::string _checkPlyHeader(const std::string& data, _CheckNotes& notes, _PlyHeader& header);
std::string _checkPlyBody(const std::string& data, const _PlyHeader& header, std::string& nonFinite,
                          _Counts& counts);
/* Where a PLY body begins, as the header check will find it: after the
   line whose first word is end_header (the whole file when none is; 0 for
   a file that is not PLY). The header check keeps something of every line
   before it. */
std::size_t _plyHeaderEnd(const std::string& data);
/* The importer cannot turn round the bytes of a double in a big-endian
   body (it reads them as they stand, or stops at an assertion). For a body
   with doubles that the check has accepted, this rewrites data (and the
   header and cuts that describe it) as the same file in little-endian
   order; false when it has no doubles to read, or is not big-endian. */
bool _plyLittleEndian(std::string& data, _PlyHeader& header, _CheckNotes& notes);
/* The importer reads face index lists of only some pairings of count and
   index type, and honours the count's width only in some of those. For a
   file the check has accepted whose list is not of one-byte counts and int
   indices, this rewrites data (and the header and cuts that describe it)
   as the same file with such a list; false when it is one already. */
bool _plyPlainIndices(std::string& data, _PlyHeader& header, _CheckNotes& notes);
/* The text checks refuse, besides what their importers cannot read, a
   position or normal anywhere in the file, and a texture coordinate that
   the mesh may keep (in OBJ any) or a colour component that the importer
   reads, that is
   not finite once stored in a float, and a finite colour component that
   the importer cannot store as the byte it stands for. */
/* The OFF check also gives the file's counts. */
std::string _checkOff(const std::string& data, _Counts& counts);
/* The OBJ check also gives the texture coordinate that each vertex keeps,
   two a vertex, or none when no corner names one: the first that one of
   its corners names, in the order of the faces (a note says where corners
   name different ones, and where no corner names one of the file's). The
   library's importer keeps them only from files
   of as many as there are vertices, and then the last corner's, so it is
   not given them. A material library that the file names is refused when
   it is larger than materialBytes: the check reads it whole. */
std::string _checkObj(const std::string& data, const std::string& fileName, _CheckNotes& notes,
                      std::vector<float>& vertexTexCoords, std::size_t materialBytes);
/* The counts of an OBJ file, at least what any of its readers sizes its
   tables by, in one quick pass: vertex lines as the importer counts them,
   texture coordinate and normal lines, and the fan of every face line with
   all the corners of its continuation lines. */
_Counts _countObj(const std::string& data);

/* An STL file's layout from its size and its first bytes (at most
   kStlHeadSize are looked at): binary is set when it is binary. Returns why
   it can be read neither way. A binary file may begin with "solid" just as
   a text one does. */
const std::size_t kStlHeadSize = 1084;
std::string _stlLayout(const unsigned char* head, std::size_t headSize, unsigned long long fileSize,
                       bool& binary);
/* Reads a text STL: the corners of every facet of every solid, nine floats
   a facet, appended to corners. A facet read whole holds finite numbers
   only, its normal's included, or the file is refused. */
std::string _readTextStl(const std::string& data, std::vector<float>& corners, _CheckNotes& notes);
/* The numbers of a binary STL whose layout _stlLayout has accepted: every
   facet's normal and corners must be finite. Also gives its counts. */
std::string _checkBinaryStl(const std::string& data, _Counts& counts);

/* A VMI file is a memory image: besides checking every length and count,
   this clears the image's adjacency pointers (rebuilt after import in any
   case) so that their relocation stays well defined, and refuses a vertex
   whose position, normal or texture coordinate is not finite; and gives
   the image's counts. */
std::string _prepareVmi(std::string& data, _Counts& counts);

}  // namespace jx

#endif
