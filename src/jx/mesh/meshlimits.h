#ifndef JX_MESH_MESHLIMITS_H
#define JX_MESH_MESHLIMITS_H

/* The share of the cost limits (jx/common/costlimits.h) that needs to look
   into a mesh, or into a mesh file. */

#include <cstddef>
#include <string>

#include "jx/common/costlimits.h"
#include "jx/common/heldmemory.h"
#include "jx/mesh/meshcheck.h"

namespace jx {

class Mesh;
class MeshImpl;

extern const std::string kTooManySubdivisionFaces;
extern const std::string kTooManySubdivisionVertices;

/* The passes of subdivide or smoothSubdivide to run when a script asks for
   n, or the view previews n: n itself, at most 1 on a mesh without faces
   (every further pass would do the same nothing). Refused, before anything
   is made, with kTooManySubdivisionFaces when the faces would pass
   limits::kMaxSubdivisionFaces (each pass makes four of one), else with
   kTooManySubdivisionVertices when the vertices would pass
   limits::kMaxSubdivisionVertices (each pass makes one of every edge: about
   half a vertex a new face in a closed mesh, one and a half in separate
   triangles). Counted in storage slots, deleted ones too. */
int subdivisionPasses(const Mesh& m, int n);

/* What a command on m would hold at its peak beside what m holds now, by
   the figures of the cost limits, for a universe's budget to admit before
   the command allocates:
   - subdivisionBytes: passes (as subdivisionPasses gives them) of either
     subdivision, by the figures of the result's vertices and faces, its
     edges taken at their most (three a face);
   - cloneBytes: the copy and the adjacency built for it;
   - extrudeBytes: an extrusion of any width: its tables over the patch,
     at most the whole mesh, and addingBytes of its rim (at most every live
     vertex) and two wall faces a rim vertex, the adjacency rebuilt;
   - splitBytes: addingBytes of an edge split's vertex and four faces, the
     adjacency rebuilt;
   - selectionBytes: a handle of every live vertex (faces false) or face,
     of bytesEach each;
   - ringQueryBytes: the tables of the walk of a ring query (the vertices
     at or within a distance; with loop, nloop's, which orders its ring),
     at most over the whole mesh; the handles it makes are asked for once
     it knows how many. */
double subdivisionBytes(const Mesh& m, int passes);
double cloneBytes(const Mesh& m);
double extrudeBytes(const Mesh& m);
double splitBytes(const Mesh& m);
double selectionBytes(const Mesh& m, bool faces, std::size_t bytesEach);
double ringQueryBytes(const Mesh& m, bool loop);

/* The bytes of m's element storage, spare room included. */
double storageBytes(const MeshImpl& m);
/* What m's storage holds at its peak beside what it holds now while
   vertices and then faces more are added: a vector short of room moves
   into room for size + max(size, added), as the standard library grows
   one, beside the old room until the move ends; then, where rebuilt is
   set, the adjacency is rebuilt over the whole mesh. */
double addingBytes(const MeshImpl& m, std::size_t vertices, std::size_t faces, bool rebuilt);
/* The tables of an adjacency rebuilt over these vertices and faces. */
double adjacencyBytes(double vertices, double faces);

/* What the load of a mesh file would hold at its peak: that of the dearer
   of its steps, reading the file by the figures of its format and route,
   and making the mesh; from what is known of the file so far: its bytes,
   then those of a PLY header, then the counts that its check finds. A
   gate, where given, is asked each time (memory a universe has left); the
   readers' sizes stay within what it leaves. */
class _LoadCost {
public:
  explicit _LoadCost(const limits::LoadStep& reading, const MemoryGate* gate = nullptr)
      : mReading(&reading), mGate(gate) {}

  void setFileBytes(long long n) { mFileBytes = n; }
  void setHeaderBytes(long long n) { mHeaderBytes = n; }
  /* The file is read by a route of other figures from here on. */
  void setReading(const limits::LoadStep& reading) { mReading = &reading; }

  /* The bytes at the peak of a load of this file with these counts. */
  double bytes(const _Counts& counts) const;
  /* Why the file is refused, with these counts or by its bytes alone, when
     it would take more than limits::kCommandBytes; else an empty string,
     once the gate has admitted it (its MemoryRefusal otherwise). */
  std::string refusal(const _Counts& counts) const;
  std::string refusal() const { return refusal(_Counts()); }
  /* The most bytes that a file read by this route may have. */
  std::size_t mostFileBytes() const;
  /* The most faces that may come with these vertices (-1 when none may). */
  long long mostFaces(long long vertices) const;
  /* The bytes left beside this file with these counts while it is read,
     for a file that a check reads whole besides (an OBJ file's material
     library). */
  std::size_t bytesLeft(const _Counts& counts) const;

private:
  double stepBytes(const limits::LoadStep& step, const _Counts& counts) const;
  /* What a load may take: a load's limit, or less where the gate leaves less. */
  double allowance() const;

  const limits::LoadStep* mReading;
  const MemoryGate* mGate;
  long long mFileBytes = 0, mHeaderBytes = 0;
};

/* Why a material library of size bytes is refused when at most `left` are. */
std::string _materialLibraryRefusal(const std::string& name, long long size, std::size_t left);

}  // namespace jx

#endif
