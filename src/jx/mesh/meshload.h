#ifndef JX_MESH_MESHLOAD_H
#define JX_MESH_MESHLOAD_H

/* The single-precision mesh that the file importers read into. It lives only
   for one Mesh::Load; its vertices and faces then go into a new Mesh. */

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "vcg/complex/complex.h"

namespace jx {

class _FloatVertexImpl;
class _FloatFaceImpl;

struct _FloatMyUsedTypes
    : public vcg::UsedTypes<vcg::Use<_FloatVertexImpl>::AsVertexType,
                            vcg::Use<_FloatFaceImpl>::AsFaceType> {};

/* Position, colour (opaque white when new), texture coordinate, normal,
   flags, vertex-face link, mark. */
class _FloatVertexImpl
    : public vcg::Vertex<_FloatMyUsedTypes, vcg::vertex::Coord3f, vcg::vertex::Color4b,
                         vcg::vertex::TexCoord2f, vcg::vertex::Normal3f,
                         vcg::vertex::BitFlags, vcg::vertex::VFAdj, vcg::vertex::Mark> {
public:
  /* Importers fill in only what their format holds: start from zeros so
     that nothing unread is garbage. */
  _FloatVertexImpl() {
    P() = vcg::Point3f(0, 0, 0);
    N() = vcg::Point3f(0, 0, 0);
    T().P() = vcg::Point2f(0, 0);
    T().N() = 0;
  }
};

class _FloatFaceImpl
    : public vcg::Face<_FloatMyUsedTypes, vcg::face::FFAdj, vcg::face::VFAdj, vcg::face::Mark,
                       vcg::face::VertexRef, vcg::face::BitFlags, vcg::face::Normal3d> {};

class _FloatMeshImpl
    : public vcg::tri::TriMesh<std::vector<_FloatVertexImpl>, std::vector<_FloatFaceImpl> > {};

class Mesh;

class MemoryGate;
/* Mesh::Load, with the direct readers of plain layouts allowed or not (the
   library's importers read every file then); readDirectly, when given,
   tells whether a direct reader read the file; gate, when given, admits
   what the load will take. copyHeldWhole keeps the OBJ importer's copy of
   the file whole until the importer is done, as loads once did: for the
   benchmark that weighs the two ways, never for use. */
boost::shared_ptr<Mesh> _loadMesh(const std::string& name, bool directReaders, bool* readDirectly,
                                  const MemoryGate* gate = nullptr, bool copyHeldWhole = false);

}  // namespace jx

#endif
