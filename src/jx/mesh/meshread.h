#ifndef JX_MESH_MESHREAD_H
#define JX_MESH_MESHREAD_H

/* Direct readers of the plainest layouts of binary PLY and OBJ files, the
   ones large scans and exports come in. They give what the library's
   importer and the conversion of its import mesh give, without either:
   the file's bytes go straight into arrays, and the arrays into the mesh.
   Where a reader is not sure of what the importer would do (a property,
   line or value outside its layout, anything the structure check would
   refuse or skip), it returns false and the file goes the library's way,
   which gives the mesh or the refusal. */

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jx {

class MeshImpl;
struct _Counts;
struct _PlyHeader;

/* A mesh as arrays: what the conversion takes from an import mesh. */
struct _ReadMesh {
  std::vector<float> positions;         // 3 a vertex
  std::vector<float> normals;           // 3 a vertex, or empty
  std::vector<unsigned char> colours;   // red, green, blue a vertex, or empty
  std::vector<float> texCoords;         // 2 a vertex, or empty
  std::vector<std::uint32_t> corners;   // 3 a face, three distinct vertices
  std::size_t facesDropped = 0;         // faces left out for a repeated corner
};

/* A binary PLY file whose header the structure check has accepted without
   cuts: one vertex element, then one face element with a list of indices
   and no other list, whose polygons split into at most mostFaces
   triangles. */
bool _readPlainPly(const std::string& data, const _PlyHeader& header, long long mostFaces, _ReadMesh& out);

/* An OBJ file of "v" lines (position only) and "f" lines of plain indices,
   with comments, blank lines and group, object and smoothing lines, whose
   counts (by _countObj) its arrays are sized by. */
bool _readPlainObj(const std::string& data, const _Counts& counts, _ReadMesh& out);

/* Fills an empty storage: every vertex (missing normals and texture
   coordinates zero, missing colours white, alpha always 255), every face,
   then vertex-face and face-face adjacency. */
void _fillMesh(const _ReadMesh& in, MeshImpl& target);

}  // namespace jx

#endif
