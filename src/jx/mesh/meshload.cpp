/* Mesh file import: the mesh library's importers read into the single-
   precision import mesh, which is then copied into a new Mesh. */

#include "jx/mesh/meshload.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "vcg/complex/algorithms/update/topology.h"
#include "wrap/io_trimesh/import.h"

#include "jx/common/costlimits.h"
#include "jx/common/path.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshcheck.h"
#include "jx/mesh/meshfile.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshlimits.h"
#include "jx/mesh/meshread.h"
#include "jx/mesh/meshstorage.h"

namespace jx {
namespace {

/* How far the OBJ importer has read the private copy it reads. Its line
   reader is a static function of the library's, given the stream alone, so
   the load says here which copy is being read; nothing else is kept beside
   the object. The importer reads the copy once, from its first byte, and
   keeps nothing of a line once it has the line's tokens: what it has read
   goes back to the system as it reads on, and the whole copy once it has
   read the last line, before it makes its faces. */
class ObjCopyReading {
public:
  explicit ObjCopyReading(PrivateCopy& copy) : mCopy(copy), mRead(0) { sReading = this; }
  ~ObjCopyReading() { sReading = nullptr; }

  /* The line reader has taken bytes more of the copy being read, if one
     is; atTheEnd, the last of them. */
  static void took(std::size_t bytes, bool atTheEnd) {
    if (!sReading) return;
    sReading->mRead += bytes;
    sReading->mCopy.letGoBefore(atTheEnd ? static_cast<std::size_t>(-1) : sReading->mRead);
  }

private:
  ObjCopyReading(const ObjCopyReading&) = delete;
  ObjCopyReading& operator=(const ObjCopyReading&) = delete;
  PrivateCopy& mCopy;
  std::size_t mRead;
  // The one the importer is reading on this thread, if any.
  static thread_local ObjCopyReading* sReading;
};

thread_local ObjCopyReading* ObjCopyReading::sReading = nullptr;

}  // namespace
}  // namespace jx

/* Mends of the library's importers for our import mesh. They must come
   before the importers are first used below. */
namespace vcg {
namespace tri {
namespace io {

/* The library's binary test leaves the file open, works out the expected
   size in an int, lets a file 5% short of its facets through (its missing
   facets would then be read past the end), and takes a text file with a
   byte above 127 near its start for binary and a binary one without one
   for text. */
template <>
bool ImporterSTL<jx::_FloatMeshImpl>::IsSTLBinary(const char* filename, bool& binaryFlag) {
  binaryFlag = false;
  FILE* fp = std::fopen(filename, "rb");
  if (!fp) return false;
  unsigned char head[jx::kStlHeadSize];
  std::size_t got = std::fread(head, 1, sizeof head, fp);
  bool sized = std::fseek(fp, 0, SEEK_END) == 0;
  long long size = std::ftell(fp);
  std::fclose(fp);
  return sized && size >= 0 && jx::_stlLayout(head, got, size, binaryFlag).empty();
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

/* The library checks OBJ indices as if they were still 1-based after it has
   made them 0-based: it refused every face at the first vertex and let one
   past the last through. */
template <>
bool ImporterOBJ<jx::_FloatMeshImpl>::GoodObjIndex(int& index, const int maxVal) {
  if (index < 0) index += maxVal + 1;  // counted back from the last one read
  return index >= 0 && index < maxVal;
}

/* The library's line reader, which the OBJ reader shares with the material
   reader, as the library's but for two kinds of line that the OBJ reader
   must not be shown (colVec is given for OBJ lines only):
   - line elements, which it would turn into edges this mesh does not have;
   - face lines of fewer than three corners that its counting pass did not
     count (their first physical line is two characters or fewer): it would
     take them off a face count they were never on, and assert.
   It also stays inside the strings where a line continued with a backslash
   ends the file, which the library's does not (the OBJ check refuses such
   files; material libraries are checked too), and tells how far it has
   read the copy that the importer reads. */
template <>
void ImporterOBJ<jx::_FloatMeshImpl>::TokenizeNextLine(std::ifstream& stream, std::vector<std::string>& tokens,
                                                        std::string& line, std::vector<Color4b>* colVec) {
  if (stream.eof()) return;
  bool countedAsFace = false;
  // A physical line, with its line feed but the last of the file: the
  // comments it passes over may make up most of the file.
  auto getline = [&](std::string& into) {
    std::getline(stream, into);
    jx::ObjCopyReading::took(into.size() + !stream.eof(), stream.eof());
  };
  do {
    getline(line);
    countedAsFace = line.size() > 2 && (line[0] == 'f' || line[0] == 'q');
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (!line.empty() && line.back() == '\\') {
      std::string more;
      getline(more);
      // As the library's: where the next line ends in a carriage return,
      // the character before the backslash goes too.
      if (!more.empty() && more.back() == '\r') line.pop_back();
      if (!line.empty()) line.pop_back();
      line.append(more);
    }
    if (colVec && line.size() >= 5 && line.compare(0, 5, "#MRGB") == 0) {
      // Per-vertex colours in comments, 8 hexadecimal digits a vertex.
      MRGBLineCount()++;
      for (std::size_t i = 6; i + 7 < line.size(); i += 8) {
        Color4b c(Color4b::Black);
        for (int j = 1; j < 4; ++j) {
          char hex[3] = {line[i + j * 2], line[i + j * 2 + 1], 0};
          c[j - 1] = static_cast<unsigned char>(std::strtoul(hex, 0, 16));
        }
        colVec->push_back(c);
      }
    }
  } while ((line.empty() || line[0] == '#') && !stream.eof());
  if (line.empty() || line[0] == '#') return;
  tokens.clear();
  for (std::size_t from = 0, n = line.size(); from < n;) {
    while (from != n && (line[from] == ' ' || line[from] == '\t' || line[from] == '\r')) ++from;
    if (from == n) break;
    std::size_t to = from + 1;
    while (to != n && line[to] != ' ' && line[to] != '\t' && line[to] != '\r') ++to;
    tokens.push_back(line.substr(from, to - from));
    from = to;
  }
  if (colVec && !tokens.empty() &&
      (tokens[0] == "l" || (tokens[0] == "f" && tokens.size() < 4 && !countedAsFace)))
    tokens.clear();
}

/* A material library gives faces colours and textures, neither of which
   this mesh keeps: it is not read at all (the library would open it by
   name, whatever that names by then). The OBJ check reads it. */
template <>
bool ImporterOBJ<jx::_FloatMeshImpl>::LoadMaterials(const char*, std::vector<Material>&, std::vector<std::string>&) {
  return false;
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

/* Why the file named could not be read, with the path that was tried: a
   relative name is looked up in the working folder, which need not be the
   script's. */
std::string cannotOpen(const std::string& name, const std::string& why) {
  return "cannot open the file \"" + jx::triedPath(name) + "\" (" + why + ")";
}

/* The facets of a text STL, each with three vertices of its own. */
void addFacets(_FloatMeshImpl& m, const std::vector<float>& corners) {
  const std::size_t facets = corners.size() / 9;
  if (facets == 0) return;
  vcg::tri::Allocator<_FloatMeshImpl>::AddFaces(m, facets);
  vcg::tri::Allocator<_FloatMeshImpl>::AddVertices(m, 3 * facets);
  for (std::size_t i = 0; i < 3 * facets; ++i) {
    m.vert[i].P() = vcg::Point3f(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    m.face[i / 3].V(i % 3) = &m.vert[i];
  }
}

/* The importer reads a vertex colour when the file has a red (or
   diffuse_red) byte, and takes green and blue from where the record it
   reads into was left when the file has none of them: those channels are
   zero instead. */
void clearUnreadChannels(const _PlyHeader& header, _FloatMeshImpl& m) {
  const _PlyElement* vertices = 0;
  for (const _PlyElement& e : header.elements)
    if (!vertices && e.name == "vertex") vertices = &e;
  if (!vertices) return;
  auto type = [&](const char* name) {
    for (const _PlyProperty& p : vertices->props)
      if (p.name == name) return p.list ? -1 : p.type;
    return -1;
  };
  auto byte = [&](const char* name) { return type(name) == _PlyProperty::UCHAR; };
  const bool red = byte("red"), diffuse = byte("diffuse_red");
  if (!(red || diffuse) || type("intensity") == _PlyProperty::FLOAT) return;
  const bool green = (red && byte("green")) || (diffuse && byte("diffuse_green"));
  const bool blue = (red && byte("blue")) || (diffuse && byte("diffuse_blue"));
  if (green && blue) return;
  for (_FloatVertexImpl& v : m.vert) {
    if (!green) v.C()[1] = 0;
    if (!blue) v.C()[2] = 0;
  }
}

/* The import mesh as arrays: every vertex slot, and every face whose
   corners are three distinct vertex slots (the others counted as
   dropped). A corner is the index of a source vertex slot, found from its
   address without reading through it: the importer may have left anything
   there. */
void arraysOf(const _FloatMeshImpl& source, _ReadMesh& out) {
  const std::size_t nv = source.vert.size();
  out.positions.resize(3 * nv);
  out.normals.resize(3 * nv);
  out.colours.resize(3 * nv);
  out.texCoords.resize(2 * nv);
  for (std::size_t i = 0; i < nv; ++i) {
    const _FloatVertexImpl& v = source.vert[i];
    for (int k = 0; k < 3; ++k) {
      out.positions[3 * i + k] = v.cP()[k];
      out.normals[3 * i + k] = v.cN()[k];
      out.colours[3 * i + k] = v.cC()[k];
    }
    out.texCoords[2 * i] = v.cT().P()[0];
    out.texCoords[2 * i + 1] = v.cT().P()[1];
  }
  out.corners.reserve(3 * source.face.size());
  for (const _FloatFaceImpl& f : source.face) {
    const long a = _slotIndex(source.vert, f.cV(0)), b = _slotIndex(source.vert, f.cV(1)),
               c = _slotIndex(source.vert, f.cV(2));
    if (a < 0 || b < 0 || c < 0 || a == b || a == c || b == c) {
      ++out.facesDropped;
      continue;
    }
    out.corners.push_back(static_cast<std::uint32_t>(a));
    out.corners.push_back(static_cast<std::uint32_t>(b));
    out.corners.push_back(static_cast<std::uint32_t>(c));
  }
}

/* The figures of reading a file of this format, through the direct
   readers where they may read it. */
const limits::LoadStep& readingOf(Format format, bool directReaders) {
  switch (format) {
    case PLY: return limits::kPlyReading;
    case STL: return limits::kStlReading;
    case OFF: return limits::kOffReading;
    case OBJ: return directReaders ? limits::kObjReadingDirectly : limits::kObjImporting;
    default: return limits::kVmiReading;
  }
}

/* Room in the import mesh for the counted elements before the importer
   adds them: it adds a polygon's triangles one polygon at a time, and a
   vector grown that way may come to hold three times its elements while it
   moves. */
void reserveCounted(_FloatMeshImpl& m, const _Counts& counts) {
  m.vert.reserve(static_cast<std::size_t>(counts.vertices));
  m.face.reserve(static_cast<std::size_t>(counts.faces));
}

/* Reads the file into out, through the direct readers where they may read
   it (direct tells whether they did) or the library's importers. Returns
   why it could not, or an empty string; notes tells what was skipped and
   what the importer itself dropped. The importers are given a private
   copy of the bytes that were read and checked, never the name again: that
   might name another file by now, and the file might hold other bytes. A
   file that would take more than a load may use is refused by its size
   before it is read, and by the counts its check finds before anything is
   sized by them. */
std::string importFile(const std::string& name, bool directReaders, const MemoryGate* gate, bool copyHeldWhole,
                       _ReadMesh& out, _CheckNotes& notes, bool& direct) {
  direct = false;
  Format format = formatOf(name);
  if (format == UNKNOWN) return "no importer for this file name";
  LargeFile file(name);
  if (!file.isOpen()) return cannotOpen(name, file.why());
  _LoadCost cost(readingOf(format, directReaders), gate);
  cost.setFileBytes(file.size());
  std::string problem = cost.refusal();
  if (!problem.empty()) return problem;
  std::string data;
  if (!file.readAll(data, cost.mostFileBytes())) {
    if (file.error() != EFBIG) return cannotOpen(name, std::strerror(file.error()));
    // It has grown since its size was looked at.
    cost.setFileBytes(std::max(file.size(), static_cast<long long>(cost.mostFileBytes()) + 1));
    return cost.refusal();
  }
  cost.setFileBytes(static_cast<long long>(data.size()));
  std::unique_ptr<PrivateCopy> copy;
  // Made once the checks are done, and the file's bytes then let go.
  auto copyFor = [&](const PrivateCopy::Cuts& cuts) {
    copy.reset(new PrivateCopy(data, cuts));
    std::string().swap(data);
    return copy->name().empty() ? "cannot make the copy that the importer reads (" + copy->why() + ")"
                                : std::string();
  };
  std::vector<float> texCoords;  // from the OBJ check, two a vertex
  _FloatMeshImpl m;
  _Counts counts;
  int mask = 0;
  int r = 0;
  switch (format) {
    case PLY: {
      cost.setHeaderBytes(static_cast<long long>(_plyHeaderEnd(data)));
      if (!(problem = cost.refusal()).empty()) return problem;
      _PlyHeader header;
      if (!(problem = _checkPlyHeader(data, notes, header)).empty()) return problem;
      // The header's counts, the faces' as if every one were a triangle.
      for (const _PlyElement& e : header.elements) {
        if (e.name == "vertex") counts.vertices = e.count;
        if (e.name == "face") counts.faces = e.count;
      }
      if (!(problem = cost.refusal(counts)).empty()) return problem;
      if (directReaders && notes.cuts.empty() &&
          _readPlainPly(data, header, cost.mostFaces(counts.vertices), out)) {
        direct = true;
        return std::string();
      }
      out = _ReadMesh();
      std::string nonFinite;
      if (!(problem = _checkPlyBody(data, header, nonFinite, counts)).empty()) return problem;
      if (!(problem = cost.refusal(counts)).empty()) return problem;
      _plyPlainIndices(data, header, notes);
      _plyLittleEndian(data, header, notes);
      problem = copyFor(notes.cuts);
      // A row for each skipped header line, not wanted once the copy is made.
      std::vector<std::pair<std::size_t, std::size_t> >().swap(notes.cuts);
      if (!problem.empty()) return problem;
      reserveCounted(m, counts);
      vcg::tri::io::PlyInfo info;
      r = ImporterPLY::Open(m, copy->name().c_str(), info);
      if (ImporterPLY::ErrorCritical(r)) return ImporterPLY::ErrorMsg(r);
      if (!nonFinite.empty()) return nonFinite;
      clearUnreadChannels(header, m);
      break;
    }
    case STL: {
      bool binary;
      const unsigned char* head = reinterpret_cast<const unsigned char*>(data.data());
      if (!(problem = _stlLayout(head, std::min(data.size(), kStlHeadSize), data.size(), binary)).empty())
        return problem;
      if (!binary) {
        std::vector<float> corners;
        if (!(problem = _readTextStl(data, corners, notes)).empty()) return problem;
        std::string().swap(data);
        // Three vertices of its own a facet.
        counts.faces = static_cast<long long>(corners.size() / 9);
        counts.vertices = 3 * counts.faces;
        if (!(problem = cost.refusal(counts)).empty()) return problem;
        addFacets(m, corners);
        break;
      }
      if (!(problem = _checkBinaryStl(data, counts)).empty()) return problem;
      if (!(problem = cost.refusal(counts)).empty()) return problem;
      if (!(problem = copyFor(PrivateCopy::Cuts())).empty()) return problem;
      r = ImporterSTL::OpenBinary(m, copy->name().c_str(), mask);
      if (r != 0) return ImporterSTL::ErrorMsg(r);
      break;
    }
    case OFF: {
      if (!(problem = _checkOff(data, counts)).empty()) return problem;
      if (!(problem = cost.refusal(counts)).empty()) return problem;
      if (!(problem = copyFor(PrivateCopy::Cuts())).empty()) return problem;
      reserveCounted(m, counts);
      r = ImporterOFF::Open(m, copy->name().c_str(), mask);
      // The importer keeps the diagonals it gave quads in a table of its
      // own until its next file: emptied now.
      std::vector<_FloatVertexImpl*> none;
      vcg::tri::BitQuad<_FloatMeshImpl>::QuadTriangulate(none);
      if (r != 0) return ImporterOFF::ErrorMsg(r);
      break;
    }
    case OBJ: {
      if (data.empty()) return "empty file";
      counts = _countObj(data);
      if (!(problem = cost.refusal(counts)).empty()) return problem;
      if (directReaders && _readPlainObj(data, counts, out)) {
        direct = true;
        return std::string();
      }
      out = _ReadMesh();
      cost.setReading(limits::kObjImporting);
      if (!(problem = cost.refusal(counts)).empty()) return problem;
      // The check looks for a material library named like the file, as
      // the library's importer would, in place of its last four characters.
      std::string objName = name.size() < 4 ? "./" + name : name;
      if (!(problem = _checkObj(data, objName, notes, texCoords, cost.bytesLeft(counts))).empty()) return problem;
      if (!(problem = copyFor(PrivateCopy::Cuts())).empty()) return problem;
      ObjAttributes attributes(m);
      ImporterOBJ::Info info;
      info.numVertices = info.numEdges = info.numFaces = info.numTexCoords = info.numNormals = 0;
      // The texture coordinates are the check's: the importer keeps them
      // only with one a vertex, and then the last corner's. With its mask
      // not zero, Open does not count the file again.
      ImporterOBJ::LoadMask(copy->name().c_str(), info);
      info.mask &= ~(vcg::tri::io::Mask::IOM_VERTTEXCOORD | vcg::tri::io::Mask::IOM_WEDGTEXCOORD);
      info.mask |= vcg::tri::io::Mask::IOM_VERTCOORD;
      {
        std::unique_ptr<ObjCopyReading> reading(copyHeldWhole ? nullptr : new ObjCopyReading(*copy));
        r = ImporterOBJ::Open(m, copy->name().c_str(), info);
      }
      if (ImporterOBJ::ErrorCritical(r)) return ImporterOBJ::ErrorMsg(r);
      break;
    }
    case VMI: {
      if (!(problem = _prepareVmi(data, counts)).empty()) return problem;
      if (!(problem = cost.refusal(counts)).empty()) return problem;
      r = ImporterVMI::ReadFromMem(m, mask, &data[0]);
      if (r != 0) return ImporterVMI::ErrorMsg(r);
      break;
    }
    default:
      return "no importer for this file name";
  }
  arraysOf(m, out);
  if (!texCoords.empty()) {
    if (texCoords.size() != out.texCoords.size()) return "vertex lines the importer counts differently";
    out.texCoords.swap(texCoords);
  }
  return std::string();
}

}  // namespace

boost::shared_ptr<Mesh> _loadMesh(const std::string& name, bool directReaders, bool* readDirectly,
                                  const MemoryGate* gate, bool copyHeldWhole) {
  boost::shared_ptr<Mesh> mesh(new Mesh);
  std::string problem;
  _CheckNotes notes;
  bool direct = false;
  try {
    _ReadMesh arrays;
    problem = importFile(name, directReaders, gate, copyHeldWhole, arrays, notes, direct);
    if (problem.empty()) {
      _fillMesh(arrays, *mesh->_impl());
      notes.facesDropped += arrays.facesDropped;
    }
  } catch (const MemoryRefusal&) {
    // The universe's memory refused it, not the file: the caller's error.
    throw;
  } catch (const std::exception& e) {
    problem = e.what();
  } catch (...) {
    problem = "unreadable file";
  }
  if (readDirectly) *readDirectly = direct && problem.empty();
  if (!problem.empty()) {
    // Whatever the importer or the copy left behind is not a mesh to use.
    mesh.reset(new Mesh);
    std::cout << "Warning: could not load mesh file \"" << name << "\": " << problem << std::endl;
    return mesh;
  }
  for (const std::string& skipped : notes.skipped)
    std::cout << "Warning: mesh file \"" << name << "\": " << skipped << std::endl;
  if (notes.facesDropped > 0)
    std::cout << "Warning: mesh file \"" << name << "\": dropped " << notes.facesDropped
              << (notes.facesDropped == 1 ? " face whose corners are" : " faces whose corners are")
              << " not three distinct vertices" << std::endl;
  mesh->sync();
  return mesh;
}

boost::shared_ptr<Mesh> Mesh::Load(const boost::filesystem::path& p) {
  return _loadMesh(p.string(), true, 0);
}

boost::shared_ptr<Mesh> Mesh::Load(const std::string& name) {
  return Load(boost::filesystem::path(name));
}

boost::shared_ptr<Mesh> Mesh::Load(const std::string& name, const MemoryGate* gate) {
  return _loadMesh(name, true, 0, gate);
}

}  // namespace jx
