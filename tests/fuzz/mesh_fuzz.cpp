/* Fuzz target: jx::Mesh::Load of one format, built once per format with
   JX_FUZZ_EXTENSION set to its extension. Besides not crashing, the result
   must be a sound mesh: corners inside its own vertices and distinct,
   adjacency built, counts consistent, every number finite; and where a direct reader of plain
   layouts read the file, the library's importer must give the same mesh
   and the same warnings. */

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzzfile.h"
#include "jx/mesh/meshload.h"
#include "support/meshcompare.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"

namespace {

using jxfuzz::require;

template <class T>
bool inside(const T* p, const std::vector<T>& v) {
  return !v.empty() && p >= &v.front() && p <= &v.back();
}

void checkMesh(jx::MeshImpl& m) {
  require(m.vn == static_cast<int>(m.vert.size()), "vertex count differs from the vertex slots");
  require(m.fn == static_cast<int>(m.face.size()), "face count differs from the face slots");
  for (const jx::VertexImpl& v : m.vert)
    for (int k = 0; k < 3; ++k)
      require(std::isfinite(v.cP()[k]) && std::isfinite(v.cN()[k]) && std::isfinite(v.cT().P()[k % 2]),
              "a position, normal or texture coordinate not finite");
  for (jx::FaceImpl& f : m.face) {
    require(!f.IsD(), "deleted face");
    for (int k = 0; k < 3; ++k) {
      require(inside(f.V(k), m.vert), "corner outside the vertices");
      require(f.V(k) != f.V((k + 1) % 3), "corner repeated");
      require(inside(f.FFp(k), m.face) && f.FFi(k) >= 0 && f.FFi(k) < 3, "face-face adjacency unset");
      require(inside(f.V(k)->VFp(), m.face), "vertex-face adjacency unset");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* extension = JX_FUZZ_EXTENSION;
  std::string path = jxfuzz::writeInput(extension, data, size);
  // The OBJ reader falls back to a material library of the file's own name;
  // the same bytes serve as one, so the material parser is fuzzed as well.
  if (std::string(extension) == "obj") jxfuzz::writeInput("mtl", data, size);
  // Refusals print a warning per input: kept for the comparison, never shown.
  auto load = [&path](bool directReaders, bool* readDirectly, std::string& output) {
    std::ostringstream captured;
    std::streambuf* out = std::cout.rdbuf(captured.rdbuf());
    boost::shared_ptr<jx::Mesh> m = jx::_loadMesh(path, directReaders, readDirectly);
    std::cout.rdbuf(out);
    std::cout.clear();
    output = captured.str();
    return m;
  };
  bool direct = false;
  std::string output;
  boost::shared_ptr<jx::Mesh> mesh = load(true, &direct, output);
  require(mesh != nullptr, "no mesh returned");
  checkMesh(*mesh->_impl());
  if (direct) {
    std::string libraryOutput;
    boost::shared_ptr<jx::Mesh> library = load(false, nullptr, libraryOutput);
    require(output == libraryOutput, "the direct reader warns otherwise than the library's importer");
    require(jxtest::firstDifference(*mesh->_impl(), *library->_impl()).empty(),
            "the direct reader gives another mesh than the library's importer");
  }
  return 0;
}
