/* Mesh file import: the mesh library's importers read into the single-
   precision import mesh, which is then copied into a new Mesh. */

#include "jx/mesh/meshload.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <boost/filesystem/path.hpp>

#include "vcg/complex/algorithms/update/topology.h"
#include "wrap/io_trimesh/import.h"

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshcheck.h"
#include "jx/mesh/meshimpl.h"

/* Mends of the library's importers for our import mesh. They must come
   before the importers are first used below. */
namespace vcg {
namespace tri {
namespace io {

/* The library's binary test leaves the file open, works out the expected
   size in an int and lets a file 5% short of its facets through, whose
   missing facets would then be read past the end. */
template <>
bool ImporterSTL<jx::_FloatMeshImpl>::IsSTLBinary(const char* filename, bool& binaryFlag) {
  binaryFlag = false;
  FILE* fp = std::fopen(filename, "rb");
  if (!fp) return false;
  std::fseek(fp, 0, SEEK_END);
  long long size = std::ftell(fp);
  std::uint32_t facets = 0;
  bool counted = size >= STL_LABEL_SIZE + 4 && std::fseek(fp, STL_LABEL_SIZE, SEEK_SET) == 0 &&
                 std::fread(&facets, 4, 1, fp) == 1;
  long long expected = STL_LABEL_SIZE + 4 + 50LL * facets;
  unsigned char buf[1000];
  size_t got = counted && size != expected ? std::fread(buf, 1, sizeof buf, fp) : 0;
  std::fclose(fp);
  if (counted && size == expected) {
    binaryFlag = true;
    return true;
  }
  // Text STL is plain ASCII; a byte above 127 makes it binary after all.
  for (size_t i = 0; i < got && !binaryFlag; ++i) binaryFlag = buf[i] > 127;
  if (!binaryFlag) return true;
  return size > expected && size - expected <= size / 20;
}

/* The library's colour test reads the 80-byte label as a string without an
   end and leaves the file open. */
template <>
bool ImporterSTL<jx::_FloatMeshImpl>::IsSTLColored(const char* filename, bool& coloredFlag, bool& magicsMode) {
  coloredFlag = magicsMode = false;
  bool binaryFlag;
  if (!IsSTLBinary(filename, binaryFlag)) return false;
  if (!binaryFlag) return true;
  FILE* fp = std::fopen(filename, "rb");
  if (!fp) return false;
  char label[STL_LABEL_SIZE + 1] = {0};
  std::uint32_t facets = 0;
  bool ok = std::fread(label, 1, STL_LABEL_SIZE, fp) == STL_LABEL_SIZE && std::fread(&facets, 4, 1, fp) == 1;
  std::string text(label);
  magicsMode = text.rfind("COLOR=") != std::string::npos && text.rfind("MATERIAL=") != std::string::npos;
  for (std::uint32_t i = 0; ok && i < std::min<std::uint32_t>(facets, 1000); ++i) {
    unsigned char facet[50];
    if (std::fread(facet, 1, sizeof facet, fp) != sizeof facet) break;
    unsigned short attr;
    std::memcpy(&attr, facet + 48, sizeof attr);
    if (attr != 0 && Color4b::FromUnsignedR5G5B5(attr) != Color4b(Color4b::White)) coloredFlag = true;
  }
  std::fclose(fp);
  return true;
}

/* The library's text reader leaves the file open (a descriptor lost per
   load) when a facet ends early, and skips the first line by reading up to
   a line break that may never come. Otherwise it reads as the library's. */
template <>
int ImporterSTL<jx::_FloatMeshImpl>::OpenAscii(jx::_FloatMeshImpl& m, const char* filename, CallBackPos*) {
  FILE* fp = std::fopen(filename, "r");
  if (!fp) return E_CANTOPEN;
  m.Clear();
  for (int c = 0; c != '\n' && c != EOF;) c = std::getc(fp);
  int result = E_NOERROR;
  STLFacet f;
  while (!std::feof(fp)) {
    // "facet normal x y z"; anything else (such as the end of one solid and
    // the start of the next) is skipped a token pair at a time.
    if (std::fscanf(fp, "%*s %*s %f %f %f\n", &f.n.X(), &f.n.Y(), &f.n.Z()) != 3) continue;
    if (std::fscanf(fp, "%*s %*s") < 0) {}  // "outer loop"
    bool whole = true;
    for (int k = 0; k < 3 && whole; ++k)
      whole = std::fscanf(fp, "%*s %f %f %f\n", &f.v[k].X(), &f.v[k].Y(), &f.v[k].Z()) == 3;
    if (!whole) {
      result = E_UNESPECTEDEOF;
      break;
    }
    if (std::fscanf(fp, "%*s") < 0) {}  // "endloop"
    if (std::fscanf(fp, "%*s") < 0) {}  // "endfacet"
    if (std::feof(fp)) break;
    FaceIterator fi = Allocator<jx::_FloatMeshImpl>::AddFaces(m, 1);
    VertexIterator vi = Allocator<jx::_FloatMeshImpl>::AddVertices(m, 3);
    for (int k = 0; k < 3; ++k, ++vi) {
      vi->P().Import(f.v[k]);
      fi->V(k) = &*vi;
    }
  }
  std::fclose(fp);
  return result;
}

/* The library checks OBJ indices as if they were still 1-based after it has
   made them 0-based: it refused every face at the first vertex and let one
   past the last through. */
template <>
bool ImporterOBJ<jx::_FloatMeshImpl>::GoodObjIndex(int& index, const int maxVal) {
  if (index < 0) index += maxVal + 1;  // counted back from the last one read
  return index >= 0 && index < maxVal;
}

}  // namespace io
}  // namespace tri
}  // namespace vcg

namespace jx {

namespace {

typedef vcg::tri::io::Importer<_FloatMeshImpl> Importer;
typedef vcg::tri::io::ImporterPLY<_FloatMeshImpl> ImporterPLY;
typedef vcg::tri::io::ImporterSTL<_FloatMeshImpl> ImporterSTL;
typedef vcg::tri::io::ImporterOFF<_FloatMeshImpl> ImporterOFF;
typedef vcg::tri::io::ImporterOBJ<_FloatMeshImpl> ImporterOBJ;
typedef vcg::tri::io::ImporterVMI<_FloatMeshImpl> ImporterVMI;

enum Format { PLY, STL, OFF, OBJ, VMI, UNKNOWN };

/* The last characters of the name, whatever their case; a name shorter than
   the extension matches nothing. */
Format formatOf(const std::string& name) {
  static const char* const extensions[] = {"ply", "stl", "off", "obj", "vmi"};
  for (int i = 0; i < UNKNOWN; ++i)
    if (name.size() >= std::strlen(extensions[i]) && Importer::FileExtension(name, extensions[i]))
      return static_cast<Format>(i);
  return UNKNOWN;
}

/* The OBJ importer hangs its materials on the mesh as attributes, which the
   mesh does not free by itself. */
struct ObjAttributes {
  explicit ObjAttributes(_FloatMeshImpl& m) : mMesh(m) {}
  ~ObjAttributes() {
    typedef vcg::tri::Allocator<_FloatMeshImpl> A;
    auto materials = A::FindPerMeshAttribute<std::vector<vcg::tri::io::Material> >(mMesh, "materialVector");
    if (A::IsValidHandle(mMesh, materials)) A::DeletePerMeshAttribute(mMesh, materials);
    auto indices = A::FindPerFaceAttribute<int>(mMesh, "materialIndex");
    if (A::IsValidHandle(mMesh, indices)) A::DeletePerFaceAttribute(mMesh, indices);
  }
  _FloatMeshImpl& mMesh;
};

bool readWholeFile(const std::string& name, std::string& data) {
  std::ifstream in(name.c_str(), std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

/* Reads the file into m. Returns why it could not, or an empty string;
   skipped counts faces that the importer itself dropped. */
std::string importFile(const std::string& name, _FloatMeshImpl& m, std::size_t& skipped) {
  skipped = 0;
  Format format = formatOf(name);
  if (format == UNKNOWN) return "no importer for this file name";
  std::string data;
  if (!readWholeFile(name, data)) return "cannot open the file";
  std::string problem;
  int mask = 0;
  int r = 0;
  switch (format) {
    case PLY: {
      if (!(problem = _checkPly(data, name)).empty()) return problem;
      std::string().swap(data);
      vcg::tri::io::PlyInfo info;
      r = ImporterPLY::Open(m, name.c_str(), info);
      if (ImporterPLY::ErrorCritical(r)) return ImporterPLY::ErrorMsg(r);
      return std::string();
    }
    case STL: {
      bool binary;
      if (!ImporterSTL::IsSTLBinary(name.c_str(), binary)) return "binary STL shorter than its facet count";
      if (!binary && !(problem = _checkAsciiStl(data)).empty()) return problem;
      std::string().swap(data);
      r = ImporterSTL::Open(m, name.c_str(), mask);
      if (r != 0) return ImporterSTL::ErrorMsg(r);
      return std::string();
    }
    case OFF: {
      if (!(problem = _checkOff(data)).empty()) return problem;
      std::string().swap(data);
      r = ImporterOFF::Open(m, name.c_str(), mask);
      if (r != 0) return ImporterOFF::ErrorMsg(r);
      return std::string();
    }
    case OBJ: {
      if (data.empty()) return "empty file";
      // The importer replaces the last four characters of the name when it
      // looks for a material library of the same name.
      std::string objName = name.size() < 4 ? "./" + name : name;
      if (!(problem = _checkObj(data, objName, skipped)).empty()) return problem;
      std::string().swap(data);
      ObjAttributes attributes(m);
      ImporterOBJ::Info info;
      info.numVertices = info.numEdges = info.numFaces = info.numTexCoords = info.numNormals = 0;
      r = ImporterOBJ::Open(m, objName.c_str(), info);
      if (ImporterOBJ::ErrorCritical(r)) return ImporterOBJ::ErrorMsg(r);
      return std::string();
    }
    case VMI: {
      if (!(problem = _prepareVmi(data)).empty()) return problem;
      r = ImporterVMI::ReadFromMem(m, mask, &data[0]);
      if (r != 0) return ImporterVMI::ErrorMsg(r);
      return std::string();
    }
    default:
      return "no importer for this file name";
  }
}

}  // namespace

void _copyFloatMeshIntoMesh(_FloatMeshImpl& source, MeshImpl& target) {
  typedef vcg::tri::Allocator<MeshImpl> Allocator;
  const size_t nv = source.vert.size();
  Allocator::AddVertices(target, nv);
  for (size_t i = 0; i < nv; ++i) {
    const _FloatVertexImpl& s = source.vert[i];
    VertexImpl& t = target.vert[i];
    t.P().Import(s.cP());
    t.N().Import(s.cN());
    t.C() = vcg::Color4b(s.cC()[0], s.cC()[1], s.cC()[2], 255);
    t.T().P().Import(s.cT().P());
  }

  // A corner is the index of a source vertex slot, found from its address
  // without reading through it: the importer may have left anything there.
  auto indexOf = [&](const _FloatVertexImpl* v) { return _slotIndex(source.vert, v); };
  std::vector<long> corners;
  corners.reserve(source.face.size() * 3);
  for (const _FloatFaceImpl& f : source.face) {
    long a = indexOf(f.cV(0)), b = indexOf(f.cV(1)), c = indexOf(f.cV(2));
    if (a < 0 || b < 0 || c < 0 || a == b || a == c || b == c) continue;
    corners.push_back(a);
    corners.push_back(b);
    corners.push_back(c);
  }
  const size_t nf = corners.size() / 3;
  Allocator::AddFaces(target, nf);
  for (size_t j = 0; j < nf; ++j)
    for (int k = 0; k < 3; ++k) target.face[j].V(k) = &target.vert[corners[3 * j + k]];

  vcg::tri::UpdateTopology<MeshImpl>::VertexFace(target);
  if (nf > 0) vcg::tri::UpdateTopology<MeshImpl>::FaceFace(target);
}

boost::shared_ptr<Mesh> Mesh::Load(const boost::filesystem::path& p) {
  const std::string name = p.string();
  boost::shared_ptr<Mesh> mesh(new Mesh);
  std::string problem;
  std::size_t dropped = 0;
  {
    _FloatMeshImpl imported;
    try {
      problem = importFile(name, imported, dropped);
      if (problem.empty()) {
        _copyFloatMeshIntoMesh(imported, *mesh->_impl());
        dropped += imported.face.size() - mesh->_impl()->face.size();
      }
    } catch (const std::exception& e) {
      problem = e.what();
    } catch (...) {
      problem = "unreadable file";
    }
  }
  if (!problem.empty()) {
    // Whatever the importer or the copy left behind is not a mesh to use.
    mesh.reset(new Mesh);
    std::cout << "Warning: could not load mesh file \"" << name << "\": " << problem << std::endl;
    return mesh;
  }
  if (dropped > 0)
    std::cout << "Warning: mesh file \"" << name << "\": dropped " << dropped
              << " faces whose corners are not three distinct vertices" << std::endl;
  mesh->sync();
  return mesh;
}

boost::shared_ptr<Mesh> Mesh::Load(const std::string& name) {
  return Load(boost::filesystem::path(name));
}

}  // namespace jx
