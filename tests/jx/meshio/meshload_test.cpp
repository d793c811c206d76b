/* Mesh file import: every format, the extension rules, and malformed files
   that must give an empty or cleaned mesh and a warning, never a crash. */

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "wrap/io_trimesh/export_vmi.h"

#include "jx/common/error.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshcheck.h"
#include "jx/mesh/meshfile.h"
#include "jx/mesh/meshload.h"
#include "jx/mesh/meshread.h"
#include "allocwatch.h"
#include "support/blockedwriter.h"
#include "support/bytes.h"
#include "support/descriptors.h"

namespace {

using boost::shared_ptr;
using jx::Mesh;
using jx::MeshImpl;

using jxtest::Bytes;

const char* kTetraPly =
    "ply\nformat ascii 1.0\ncomment a tetrahedron\n"
    "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
    "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
    "element face 4\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0 255 0 0 10\n1 0 0 0 255 0 20\n0 1 0 0 0 255 30\n0 0 1 10 20 30 0\n"
    "3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";

const float kTetra[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const int kTetraFaces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};

std::string binaryTetraPly(bool bigEndian) {
  Bytes b;
  b.bigEndian = bigEndian;
  b.text(std::string("ply\nformat ") + (bigEndian ? "binary_big_endian" : "binary_little_endian") +
         " 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
         "property uchar red\nproperty uchar green\nproperty uchar blue\n"
         "element face 4\nproperty list uchar int vertex_indices\nend_header\n");
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) b.put(kTetra[i][k]);
    b.put<uint8_t>(10 * i).put<uint8_t>(20 * i).put<uint8_t>(30 * i);
  }
  for (int j = 0; j < 4; ++j) {
    b.put<uint8_t>(3);
    for (int k = 0; k < 3; ++k) b.put<int32_t>(kTetraFaces[j][k]);
  }
  return b.s;
}

std::string asciiStlFacet(const char* a, const char* b, const char* c) {
  return std::string("facet normal 0 0 1\n outer loop\n  vertex ") + a + "\n  vertex " + b + "\n  vertex " + c +
         "\n endloop\nendfacet\n";
}

std::string asciiStl() {
  return "solid two\n" + asciiStlFacet("0 0 0", "1 0 0", "0 1 0") + asciiStlFacet("1 0 0", "1 1 0", "0 1 0") +
         "endsolid two\n";
}

/* A cube of 12 facets, as a binary STL claiming `claimed` facets; facet
   normals are left zero. */
std::string binaryCubeStl(uint32_t claimed = 12, int written = 12, float side = 1,
                          const std::string& label = std::string(80, ' ')) {
  static const float c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  static const int t[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                               {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  Bytes b;
  b.text(label.substr(0, 80) + std::string(80 - std::min<size_t>(label.size(), 80), ' '));
  b.put<uint32_t>(claimed);
  for (int f = 0; f < written; ++f) {
    for (int k = 0; k < 3; ++k) b.put<float>(0);
    for (int v = 0; v < 3; ++v)
      for (int k = 0; k < 3; ++k) b.put<float>(side * c[t[f][v]][k]);
    b.put<uint16_t>(0);
  }
  return b.s;
}

const char* kTetraOff = "OFF\n# a tetrahedron\n4 4 6\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";
const char* kQuadObj = "# a unit quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1 2 3 4\n";

/* A VMI image of the tetrahedron, written by the library's own exporter
   after edit (when given) has changed it. */
std::string tetraVmi(const std::string& path, const std::function<void(jx::_FloatMeshImpl&)>& edit = nullptr) {
  jx::_FloatMeshImpl m;
  vcg::tri::Allocator<jx::_FloatMeshImpl>::AddVertices(m, 4);
  vcg::tri::Allocator<jx::_FloatMeshImpl>::AddFaces(m, 4);
  for (int i = 0; i < 4; ++i) m.vert[i].P() = vcg::Point3f(kTetra[i][0], kTetra[i][1], kTetra[i][2]);
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 3; ++k) m.face[j].V(k) = &m.vert[kTetraFaces[j][k]];
  if (edit) edit(m);
  vcg::tri::io::ExporterVMI<jx::_FloatMeshImpl>::Save(m, path.c_str());
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/* Runs in a fresh temporary folder, which is also the current directory,
   and catches what a load writes to std::cout. */
class MeshLoad : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/jexa-meshio-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    mDir = tmpl;
    ASSERT_TRUE(getcwd(mOldDir, sizeof mOldDir));
    ASSERT_EQ(0, chdir(mDir.c_str()));
  }
  void TearDown() override {
    if (chdir(mOldDir) != 0) ADD_FAILURE() << "cannot return to " << mOldDir;
    boost::filesystem::remove_all(mDir);
  }

  void write(const std::string& name, const std::string& content) {
    std::ofstream out(name.c_str(), std::ios::binary);
    out << content;
  }

  shared_ptr<Mesh> load(const std::string& name, bool directReaders = true) {
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    shared_ptr<Mesh> m = directReaders ? Mesh::Load(name) : jx::_loadMesh(name, false, 0);
    std::cout.rdbuf(old);
    mOutput = captured.str();
    return m;
  }

  static size_t vertices(const shared_ptr<Mesh>& m) { return m->_impl()->vert.size(); }
  static size_t faces(const shared_ptr<Mesh>& m) { return m->_impl()->face.size(); }

  /* Adjacency is built and every normal that a face decides is of unit length. */
  static void expectReady(const shared_ptr<Mesh>& m) {
    MeshImpl& impl = *m->_impl();
    EXPECT_EQ(impl.vn, static_cast<int>(impl.vert.size()));
    EXPECT_EQ(impl.fn, static_cast<int>(impl.face.size()));
    for (jx::FaceImpl& f : impl.face) {
      EXPECT_NEAR(1.0, f.N().Norm(), 1e-9);
      for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.FFp(i) != nullptr);
        EXPECT_TRUE(f.FFp(i)->FFp(f.FFi(i)) == &f);
        EXPECT_TRUE(f.V(i)->VFp() != nullptr);
        EXPECT_NEAR(1.0, f.V(i)->N().Norm(), 1e-9);
      }
    }
  }

  void expectWarning(const std::string& name) {
    EXPECT_EQ(0u, mOutput.rfind("Warning: ", 0)) << mOutput;
    EXPECT_NE(std::string::npos, mOutput.find(name)) << mOutput;
    EXPECT_EQ(1, std::count(mOutput.begin(), mOutput.end(), '\n')) << mOutput;
  }

  std::string mDir;
  char mOldDir[4096];
  std::string mOutput;
};

TEST_F(MeshLoad, EveryFormatGivesAReadyMesh) {
  struct Case {
    const char* name;
    std::string content;
    size_t vertices, faces;
  } cases[] = {
      {"tetra.ply", kTetraPly, 4, 4},
      {"tetra_le.ply", binaryTetraPly(false), 4, 4},
      {"tetra_be.ply", binaryTetraPly(true), 4, 4},
      {"two.stl", asciiStl(), 6, 2},
      {"cube.stl", binaryCubeStl(), 36, 12},
      {"tetra.off", kTetraOff, 4, 4},
      {"quad.obj", kQuadObj, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.content);
    shared_ptr<Mesh> m = load(c.name);
    EXPECT_EQ("", mOutput);
    EXPECT_EQ(c.vertices, vertices(m));
    EXPECT_EQ(c.faces, faces(m));
    expectReady(m);
  }

  shared_ptr<Mesh> m = load("tetra_be.ply");
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(kTetra[i][k], m->_impl()->vert[i].P()[k]);
  EXPECT_EQ(60, m->_impl()->vert[3].C()[1]);
}

TEST_F(MeshLoad, VmiImageWrittenByTheLibrary) {
  tetraVmi("tetra.vmi");
  shared_ptr<Mesh> m = load("tetra.vmi");
  EXPECT_EQ("", mOutput);
  ASSERT_EQ(4u, vertices(m));
  ASSERT_EQ(4u, faces(m));
  expectReady(m);
  MeshImpl& impl = *m->_impl();
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(&impl.vert[kTetraFaces[j][k]], impl.face[j].V(k));
}

TEST_F(MeshLoad, PlyColoursKeepRgbAndBecomeOpaque) {
  write("tetra.ply", kTetraPly);
  shared_ptr<Mesh> m = load("tetra.ply");
  const int rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
  for (int i = 0; i < 4; ++i) {
    const vcg::Color4b& c = m->_impl()->vert[i].C();
    EXPECT_EQ(rgb[i][0], c[0]);
    EXPECT_EQ(rgb[i][1], c[1]);
    EXPECT_EQ(rgb[i][2], c[2]);
    EXPECT_EQ(255, c[3]);
  }
}

/* Positions of every byte order and width, through the direct reader and
   through the library's importer (which read big-endian doubles as zero). */
TEST_F(MeshLoad, PlyPositionsOfEveryByteOrderAndWidth) {
  const double p[3][3] = {{0.5, -2, 3}, {1e-3, 4, -0.25}, {7, 8, 9.75}};
  for (const char* format : {"binary_little_endian", "binary_big_endian"})
    for (bool doubles : {false, true})
      for (bool direct : {true, false}) {
        SCOPED_TRACE(std::string(format) + (doubles ? " double" : " float") + (direct ? " direct" : " library"));
        const char* type = doubles ? "double" : "float";
        Bytes b;
        b.bigEndian = std::strcmp(format, "binary_big_endian") == 0;
        b.text(std::string("ply\nformat ") + format + " 1.0\nelement vertex 3\n");
        for (const char* axis : {"x", "y", "z"}) b.text(std::string("property ") + type + " " + axis + "\n");
        b.text("element face 1\nproperty list uchar int vertex_indices\nend_header\n");
        for (const auto& v : p)
          for (double c : v) doubles ? b.put(c) : b.put(static_cast<float>(c));
        b.put(static_cast<unsigned char>(3)).put(0).put(1).put(2);
        write("v.ply", b.s);
        shared_ptr<Mesh> m = jx::_loadMesh("v.ply", direct, 0);
        ASSERT_EQ(3u, vertices(m));
        for (int i = 0; i < 3; ++i)
          for (int k = 0; k < 3; ++k)
            EXPECT_EQ(static_cast<double>(static_cast<float>(p[i][k])), m->_impl()->vert[i].P()[k]);
      }
}

/* The importer reads a vertex colour from a red byte alone; the channels
   the file does not give are zero, not what was left in its record. */
TEST_F(MeshLoad, PlyColourChannelsMissingFromTheFileAreZero) {
  const struct {
    const char* props;
    std::vector<int> bytes;
    int rgb[3];
  } cases[] = {
      {"property uchar red\n", {200}, {200, 0, 0}},
      {"property uchar red\nproperty uchar green\n", {200, 100}, {200, 100, 0}},
      {"property uchar red\nproperty uchar blue\n", {200, 50}, {200, 0, 50}},
      {"property uchar diffuse_red\nproperty uchar diffuse_blue\n", {9, 8}, {9, 0, 8}},
  };
  for (const auto& c : cases)
    for (bool ascii : {true, false}) {
      SCOPED_TRACE(std::string(c.props) + (ascii ? "ascii" : "binary"));
      Bytes b;
      b.text(std::string("ply\nformat ") + (ascii ? "ascii" : "binary_little_endian") + " 1.0\nelement vertex 3\n" +
             "property float x\nproperty float y\nproperty float z\n" + c.props +
             "element face 1\nproperty list uchar int vertex_indices\nend_header\n");
      for (int i = 0; i < 3; ++i) {
        if (ascii) {
          b.text("0 0 0");
          for (int v : c.bytes) b.text(" " + std::to_string(v));
          b.text("\n");
        } else {
          b.put(0.0f).put(0.0f).put(0.0f);
          for (int v : c.bytes) b.put(static_cast<unsigned char>(v));
        }
      }
      if (ascii)
        b.text("3 0 1 2\n");
      else
        b.put(static_cast<unsigned char>(3)).put(0).put(1).put(2);
      write("c.ply", b.s);
      shared_ptr<Mesh> m = load("c.ply");
      ASSERT_EQ(3u, vertices(m));
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(c.rgb[k], m->_impl()->vert[i].C()[k]);
    }
}

TEST_F(MeshLoad, StlFacetsShareNoVertex) {
  write("cube.stl", binaryCubeStl());
  shared_ptr<Mesh> m = load("cube.stl");
  for (jx::FaceImpl& f : m->_impl()->face)
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.FFp(i) == &f) << "every edge is a border";
}

TEST_F(MeshLoad, ObjQuadAndRelativeIndices) {
  write("rel.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf -4 -3 -2 -1\n");
  shared_ptr<Mesh> m = load("rel.obj");
  EXPECT_EQ("", mOutput);
  ASSERT_EQ(2u, faces(m));
  MeshImpl& impl = *m->_impl();
  // A fan from the first corner: the two halves of the quad.
  EXPECT_EQ(&impl.vert[0], impl.face[0].V(0));
  EXPECT_EQ(&impl.vert[0], impl.face[1].V(0));
  EXPECT_EQ(&impl.vert[3], impl.face[1].V(2));
}

/* Every index field that the reader parses must name an element the file
   has, or its atoi and decrement leave the int range (undefined behaviour)
   or wrap round to some other element. */
TEST_F(MeshLoad, ObjIndicesOutsideTheFileAreRefused) {
  const std::string head = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\n";
  struct Case {
    const char* faces;
    bool loads;
    bool namesNone = false;  // no corner names a texture coordinate, as is said
  } cases[] = {
      {"f 1/1/1 2/2/1 3/1/1\n", true},
      {"f -3/-2/-1 -2/-1/-1 -1/-2/-1\n", true},
      {"f 1// 2// 3//\n", true, true},  // empty fields name nothing
      {"f 1/1/-2147483648 3/2/1 2//1\n", false},
      {"f 1/-2147483648 2/1 3/1\n", false},
      {"f -2147483648 2 3\n", false},
      {"f 1 2 4294967299\n", false},  // atoi would wrap it round to 3
      {"f 1/1/2147483648 2/1/1 3/1/1\n", false},
      {"f 1/3 2/1 3/1\n", false},      // two texture coordinates
      {"f 1/-3 2/1 3/1\n", false},
      {"f 1//2 2//1 3//1\n", false},   // one normal
      {"f 1//-2 2//1 3//1\n", false},
      {"f 1/0 2/1 3/1\n", false},
      {"q -2147483648 0 1 2\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faces);
    write("index.obj", head + c.faces);
    shared_ptr<Mesh> m = load("index.obj");
    if (c.loads) {
      EXPECT_EQ(c.namesNone ? "Warning: mesh file \"index.obj\": its 2 texture coordinates are named by no face "
                              "(a corner names one as v/vt or v/vt/vn), so every vertex has (0, 0)\n"
                            : "",
                mOutput);
      EXPECT_EQ(1u, faces(m));
    } else {
      expectWarning("index.obj");
      EXPECT_EQ(0u, vertices(m));
      EXPECT_EQ(0u, faces(m));
    }
  }
  // A normal index in a file without normals names nothing either.
  write("nonormals.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\n");
  EXPECT_EQ(0u, faces(load("nonormals.obj")));
  expectWarning("nonormals.obj");
}

/* Texture coordinates named per face corner, as "v/vt" (or "v/vt/vn"):
   each vertex gets the one its corners name; where they name different
   ones, the first corner's in the order of the faces, and one warning for
   the file. A file of one per vertex loads as it always has. Where no
   corner names one, no vertex has one, and the file's are said to be
   named by no face. Negative indices count back from the last texture
   coordinate read, and an index that names none is refused, through both
   routes. */
TEST_F(MeshLoad, ObjTextureCoordinatesOfFaceCorners) {
  const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
  const std::string square = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  const std::vector<float> corners = {0, 0, 1, 0, 1, 1, 0, 1};
  const std::string differ = "kept the first corner's texture coordinate at ";
  const std::string named = " named by no face (a corner names one as v/vt or v/vt/vn), so every vertex has (0, 0)";
  const std::vector<float> none(8, 0.0f);
  const struct {
    const char* name;
    std::string file;
    std::string warning;  // or the refusal, when there is no texture coordinate
    std::vector<float> texCoords;
  } cases[] = {
      // More texture coordinates than vertices, in an order of their own.
      {"agreeing.obj", quad + "vt 0.5 0.5\nvt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\nf 1/5 2/4 3/3\nf 1/5 3/3 4/2\n", "", corners},
      {"normals.obj", quad + "vt 0.5 0.5\nvt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\nvn 0 0 1\nf 1/5/1 2/4/1 3/3/1\nf 1/5/1 3/3/1 4/2/1\n",
       "", corners},
      {"polygon.obj", quad + "vt 0.5 0.5\nvt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\nf 1/5 2/4 3/3 4/2\n", "", corners},
      // -1 is the last read before the face, not the last of the file.
      {"relative.obj", quad + "vt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\nf -4/-1 -3/-2 -2/-3\nf -4/-1 -2/-3 -1/-4\nvt 9 9\n", "",
       corners},
      {"differing.obj", quad + square + "vt 0.5 0\nvt 0.5 0.5\nf 1/1 2/2 3/3\nf 1/5 3/6 4/4\n", differ + "2 vertices whose corners name different ones",
       corners},
      // Other lines of the same values are no other texture coordinate.
      {"duplicates.obj", quad + square + "vt 0 0\nvt 1 1\nf 1/1 2/2 3/3\nf 1/5 3/6 4/4\n", "", corners},
      // As many as there are vertices: as they always loaded.
      {"per_vertex.obj", quad + square + "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n", "", corners},
      {"per_vertex_differing.obj", quad + square + "f 1/1 2/2 3/3\nf 1/1 3/2 4/4\n",
       differ + "1 vertex whose corners name different ones", corners},
      // A corner without one names none, not the first of the file.
      {"unnamed.obj", quad + "vt 0.25 0.75\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nf 1/1 2 3/3\nf 1//1 3/3 4/4\n", "",
       {0.25f, 0.75f, 0, 0, 1, 1, 0, 1}},
      // One a vertex, and faces that name none: no corner has one.
      {"named_by_none.obj", quad + square + "f 1 2 3\nf 1 3 4\n", "its 4 texture coordinates are" + named, none},
      {"one_named_by_none.obj", quad + "vt 0.5 0.5\nvn 0 0 1\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n",
       "its texture coordinate is" + named, none},
      {"beyond.obj", quad + "vt 0 0\nvt 1 0\nf 1/1 2/2 3/3\n", "texture coordinate index out of range", {}},
      {"ahead.obj", quad + "vt 0 0\nf 1/-2 2/1 3/1\nvt 1 1\n", "texture coordinate index out of range", {}},
  };
  for (const auto& c : cases) {
    write(c.name, c.file);
    for (bool direct : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (direct ? " direct" : " library"));
      shared_ptr<Mesh> m = load(c.name, direct);
      if (c.texCoords.empty()) {
        EXPECT_EQ("Warning: could not load mesh file \"" + std::string(c.name) + "\": " + c.warning + "\n", mOutput);
        EXPECT_EQ(0u, vertices(m));
        continue;
      }
      EXPECT_EQ(c.warning.empty() ? "" : "Warning: mesh file \"" + std::string(c.name) + "\": " + c.warning + "\n", mOutput);
      ASSERT_EQ(4u, vertices(m));
      EXPECT_EQ(2u, faces(m));
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.texCoords[2 * i], m->_impl()->vert[i].T().P()[0]) << "vertex " << i;
        EXPECT_EQ(c.texCoords[2 * i + 1], m->_impl()->vert[i].T().P()[1]) << "vertex " << i;
      }
    }
  }
}

TEST_F(MeshLoad, ExtensionRules) {
  write("tetra.ply", kTetraPly);
  struct Case {
    const char* name;
    bool loads;
  } cases[] = {
      {"TETRA.PLY", true},    // case does not matter
      {"tetraply", true},     // nor does a dot
      {"Tetra.Ply", true},
      {"ly", false},          // shorter than any extension
      {"tetra.plyx", false},  // other extension
      {"missing.ply", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) != "missing.ply") write(c.name, kTetraPly);
    shared_ptr<Mesh> m = load(c.name);
    ASSERT_TRUE(m);
    if (c.loads) {
      EXPECT_EQ("", mOutput);
      EXPECT_EQ(4u, faces(m));
    } else {
      expectWarning(c.name);
      EXPECT_EQ(0u, vertices(m));
      EXPECT_EQ(0u, faces(m));
    }
  }
}

/* A file that cannot be opened is named by the path that was tried: a
   relative name is looked up in the working folder, which need not be the
   script's. Shown clean (no "." parts nor doubled slashes), with its
   folders resolved as the open resolved them: ".." leads out of where a
   link points, and after a part that is not a folder it stands as
   written, so the message never names a file that the open did not try,
   even one that exists. */
TEST_F(MeshLoad, AFileNotOpenedIsNamedByThePathTried) {
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, mkdir("sub", 0755));
  ASSERT_EQ(0, mkdir("folder.ply", 0755));
  // Files that a reading of ".." by its text alone would name.
  write("real.obj", kQuadObj);
  ASSERT_EQ(0, mkdir("meshes", 0755));
  write("meshes/missing.obj", kQuadObj);
  ASSERT_EQ(0, mkdir("deep", 0755));
  ASSERT_EQ(0, mkdir("deep/sub", 0755));
  ASSERT_EQ(0, symlink("deep/sub", "lnk"));
  ASSERT_EQ(0, symlink("nowhere", "dangling"));
  const std::string here = cwd;
  const std::string base = here.substr(here.rfind('/') + 1);
  const struct {
    std::string name;
    std::string tried;
    int error;
  } cases[] = {
      {"knot.ply", here + "/knot.ply", ENOENT},
      {"sub/knot.obj", here + "/sub/knot.obj", ENOENT},
      {"/nonexistent-jexa-folder/knot.stl", "/nonexistent-jexa-folder/knot.stl", ENOENT},
      {"folder.ply", here + "/folder.ply", EISDIR},
      {"../" + base + "/./sub/../knot.stl", here + "/knot.stl", ENOENT},
      {"sub//./knot.off", here + "/sub/knot.off", ENOENT},
      // Through a link: out of the folder it points to.
      {"lnk/../real.obj", here + "/deep/real.obj", ENOENT},
      {here + "/lnk/../real.obj", here + "/deep/real.obj", ENOENT},
      // After a folder that is not there, or a part that is no folder.
      {"nosuch/../meshes//x/./../missing.obj", here + "/nosuch/../meshes/x/../missing.obj", ENOENT},
      {"lnk/nosuch/../../real.obj", here + "/deep/sub/nosuch/../../real.obj", ENOENT},
      {"dangling/../real.obj", here + "/dangling/../real.obj", ENOENT},
      {"real.obj/../real.obj", here + "/real.obj/../real.obj", ENOTDIR},
      {"/nonexistent-jexa-folder/../nonexistent-jexa-other/./knot.ply",
       "/nonexistent-jexa-folder/../nonexistent-jexa-other/knot.ply", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shared_ptr<Mesh> m = load(c.name);
    EXPECT_EQ("Warning: could not load mesh file \"" + std::string(c.name) + "\": cannot open the file \"" + c.tried +
                  "\" (" + std::strerror(c.error) + ")\n",
              mOutput);
    EXPECT_EQ(0u, vertices(m));
    // The path shown fails as the name did: it names no file.
    if (c.error == EISDIR) continue;
    errno = 0;
    const int fd = ::open(c.tried.c_str(), O_RDONLY);
    EXPECT_EQ(c.error, errno);
    if (fd >= 0) ::close(fd);
  }
  // The file next to the link is there: the script's next line loads it.
  EXPECT_EQ(2u, faces(load(here + "/real.obj")));
  EXPECT_EQ("", mOutput);
}

/* A load in a child process, so that one that never ends (a pipe's open
   waits for a writer) or takes memory without end (a device) fails the
   test instead of ending it or the machine: no request of more than 64 MB
   is granted in the child, and a child still running after half a minute
   is killed. Gives what the load printed and the wall-clock seconds it took,
   or finished false. inChild runs in the child before the load, meanwhile
   in the test while the child loads (given the child's id). */
struct ChildLoad {
  bool finished = false;
  std::string output;
  double seconds = 0;
  size_t vertices = 0;
};

ChildLoad loadInChild(const std::string& name, const std::function<void()>& inChild = nullptr,
                      const std::function<void(pid_t)>& meanwhile = nullptr) {
  ChildLoad result;
  int fds[2];
  if (::pipe(fds) != 0) return result;
  std::cout.flush();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (inChild) inChild();
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    const auto start = std::chrono::steady_clock::now();
    size_t vertices;
    {
      jxtest::AllocWatch watch(64 << 20);
      vertices = Mesh::Load(name)->_impl()->vert.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout.rdbuf(old);
    const std::string report = std::to_string(seconds) + " " + std::to_string(vertices) + "\n" + captured.str();
    for (size_t at = 0; at < report.size();) {
      const ssize_t n = ::write(fds[1], report.data() + at, report.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return result;
  }
  if (meanwhile) meanwhile(pid);
  std::string report;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p = {fds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    char buf[4096];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      result.finished = !report.empty();
      break;
    }
    report.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  if (result.finished) {
    std::istringstream head(report.substr(0, report.find('\n')));
    head >> result.seconds >> result.vertices;
    result.output = report.substr(report.find('\n') + 1);
  }
  return result;
}

/* A name that is no regular file, links followed, is refused at once and
   named, in the words of a file that cannot be opened: a named pipe (whose
   open would wait for a writer for ever), a device behind a link (read
   until memory ran out) and a folder (which reads as nothing). */
TEST_F(MeshLoad, NamesOfNoRegularFileAreRefusedAtOnce) {
  ASSERT_EQ(0, ::mkfifo("fifo.obj", 0644));
  ASSERT_EQ(0, ::symlink("/dev/zero", "zero.ply"));
  ASSERT_EQ(0, ::symlink("/dev/urandom", "random.stl"));
  ASSERT_EQ(0, ::mkdir("folder.off", 0755));
  ASSERT_EQ(0, ::symlink("fifo.obj", "pipe.vmi"));
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  const struct {
    const char* name;
    std::string why;
  } cases[] = {
      {"fifo.obj", "not a regular file but a named pipe"},
      {"pipe.vmi", "not a regular file but a named pipe"},
      {"zero.ply", "not a regular file but a character device"},
      {"random.stl", "not a regular file but a character device"},
      {"folder.off", std::strerror(EISDIR)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildLoad child = loadInChild(c.name);
    if (!child.finished) {
      ADD_FAILURE() << "the load did not return";
      continue;
    }
    EXPECT_EQ("Warning: could not load mesh file \"" + std::string(c.name) + "\": cannot open the file \"" +
                  std::string(cwd) + "/" + c.name + "\" (" + c.why + ")\n",
              child.output);
    EXPECT_EQ(0u, child.vertices);
    EXPECT_LT(child.seconds, 1.0);
  }
  // Another program waiting to write into the pipe is left waiting (an open
  // of the pipe would wake it, and the close its write then meets would
  // kill it), and a reader that comes later gets its text.
  for (const char* name : {"fifo.obj", "pipe.vmi"}) {
    SCOPED_TRACE(name);
    jxtest::BlockedWriter writer("fifo.obj", "v 0 0 0\n");
    ASSERT_TRUE(writer.stillWaiting());
    const ChildLoad child = loadInChild(name);
    EXPECT_TRUE(child.finished);
    EXPECT_EQ(0u, child.vertices);
    EXPECT_TRUE(writer.stillWaiting());
    std::string got;
    EXPECT_TRUE(writer.letGo(&got)) << "the writer died";
    EXPECT_EQ(got, "v 0 0 0\n");
  }
}

/* A file of /proc says that it is empty and cannot seek to its end. The
   importers, which open a file again by a name and ask for its size, are
   given a copy of the bytes that the check read, so such a file loads as
   it reads, at once: the OBJ importer's count of it looped for ever. The
   child's thread name stands in /proc/self/comm (15 bytes at most); the
   child's map of its memory is a mesh file of no format. */
TEST_F(MeshLoad, FilesOfProcLoadAsTheyRead) {
  for (const char* name : {"maps.obj", "maps.off", "maps.ply", "maps.stl"})
    ASSERT_EQ(0, ::symlink("/proc/self/maps", name));
  for (const char* name : {"comm.obj", "comm.off"}) ASSERT_EQ(0, ::symlink("/proc/self/comm", name));
  const struct {
    const char* name;
    const char* comm;
    size_t vertices;
    std::string output;  // the start of its one line, if any
  } cases[] = {
      // The texture coordinate sends it to the importer; no face names it.
      {"comm.obj", "v 0 0 0\nvt 1 0", 1, "Warning: mesh file \"comm.obj\": its texture coordinate is named by no face"},
      {"comm.off", "OFF\n1 0 0\n0 0 0", 1, ""},
      {"maps.obj", nullptr, 0, "Warning: could not load mesh file \"maps.obj\": No vertex found\n"},
      {"maps.off", nullptr, 0, "Warning: could not load mesh file \"maps.off\": not an OFF file\n"},
      {"maps.ply", nullptr, 0, "Warning: could not load mesh file \"maps.ply\": not a PLY file\n"},
      {"maps.stl", nullptr, 0, "Warning: mesh file \"maps.stl\": skipped "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildLoad child = loadInChild(c.name, [&] {
      if (c.comm) ::prctl(PR_SET_NAME, c.comm, 0, 0, 0);
    });
    if (!child.finished) {
      ADD_FAILURE() << "the load did not return";
      continue;
    }
    EXPECT_EQ(c.vertices, child.vertices);
    EXPECT_EQ(c.output, child.output.substr(0, c.output.size()));
    EXPECT_EQ(c.output.empty() ? 0 : 1, std::count(child.output.begin(), child.output.end(), '\n')) << child.output;
    EXPECT_LT(child.seconds, 5.0);
  }
}

/* The importers read the bytes that the check read, not what the file
   holds by the time they open it: lines added to the file once it has been
   read are not loaded (they were, and past the counts that the load was
   let through by). The test adds them as soon as the load has read the
   file, while it checks the many comments after the triangle. */
// Appends to the file being loaded once its checked bytes are held: the
// moment between the check and the importer, where another program's write
// once reached the importer unchecked.
void growAfterTheCheck(long long bytes) {
  if (bytes <= 0) return;
  std::string added;
  for (int i = 0; i < 1000; ++i) added += "v 2 2 2\n";
  std::ofstream("growing.obj", std::ios::binary | std::ios::app) << added << "f 4 5 6\n";
}

TEST_F(MeshLoad, TheImportersReadTheBytesThatWereChecked) {
  // Normals send the file through the importer, not the direct reader.
  write("growing.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n");
  const ChildLoad child = loadInChild("growing.obj", [] { jx::_privateCopyHeld = growAfterTheCheck; });
  ASSERT_TRUE(child.finished);
  EXPECT_EQ(3u, child.vertices);
  EXPECT_EQ("", child.output);
  struct stat grown;
  ASSERT_EQ(0, ::stat("growing.obj", &grown));
  EXPECT_GT(grown.st_size, 8000);
}

TEST_F(MeshLoad, MalformedFilesGiveEmptyOrCleanedMeshes) {
  const std::string plyHead =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n";
  const std::string binHead =
      "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nelement face 1\n";
  Bytes vertices3;
  for (int i = 0; i < 9; ++i) vertices3.put<float>(i == 3 || i == 7 ? 1.f : 0.f);

  Bytes longSkippedList;  // a skipped list of 200 ints overruns a 512-byte buffer
  longSkippedList.text(binHead + "property list uchar int vertex_indices\nproperty list uchar int extra\nend_header\n")
      .text(vertices3.s)
      .put<uint8_t>(3).put<int32_t>(0).put<int32_t>(1).put<int32_t>(2)
      .put<uint8_t>(200);
  for (int i = 0; i < 200; ++i) longSkippedList.put<int32_t>(0);

  Bytes truncatedBinary;
  truncatedBinary.text(binHead + "property list uchar int vertex_indices\nend_header\n")
      .text(vertices3.s)
      .put<uint8_t>(3).put<int32_t>(0);

  std::string longList = plyHead + "1000";
  for (int i = 0; i < 1000; ++i) longList += " 0";

  const std::string offHead = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n";
  const std::string objVerts = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

  std::string vmi = tetraVmi("source.vmi");
  std::string vmiTruncated = vmi.substr(0, vmi.size() / 2);
  std::string vmiLongString = vmi;
  vmiLongString.replace(0, 4, std::string("\xf0\xff\xff\xff", 4));
  std::string vmiBadCorner = vmi;
  {
    // The image ends with three attribute sections; the last face is before.
    size_t tail = (4 + 23 + 4) + (4 + 21 + 4) + (4 + 21 + 4);
    size_t at = vmi.size() - tail - sizeof(jx::_FloatFaceImpl);
    std::memset(&vmiBadCorner[at], 0xab, sizeof(jx::_FloatFaceImpl));
  }
  std::string vmiHugeCount = vmi;
  {
    size_t at = vmi.find("SIZE_VECTOR_VERTS") + std::strlen("SIZE_VECTOR_VERTS");
    vmiHugeCount.replace(at, 4, std::string("\xff\xff\xff\x7f", 4));
  }

  struct Case {
    const char* name;
    std::string content;
    size_t faces;  // the faces that survive; 0 with no vertex means refused
    size_t vertices;
  } cases[] = {
      // PLY
      {"trunc.ply", plyHead.substr(0, plyHead.size() - 6), 0, 0},
      {"range.ply", plyHead + "3 0 1 7\n", 0, 0},
      {"repeat.ply", plyHead + "3 0 1 1\n", 0, 3},
      {"fanrange.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
       "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n4 0 1 2 99\n",
       0, 0},
      {"absurd.ply", "ply\nformat ascii 1.0\nelement vertex 2000000000\nproperty float x\nproperty float y\n"
                     "property float z\nend_header\n0 0 0\n", 0, 0},
      {"nocount.ply", "ply\nformat ascii 1.0\nelement vertex\nproperty float x\nend_header\n", 0, 0},
      {"negative.ply", "ply\nformat ascii 1.0\nelement vertex -3\nproperty float x\nend_header\n", 0, 0},
      {"longlist.ply", longList, 0, 0},
      {"skipped.ply", longSkippedList.s, 0, 0},
      {"truncbin.ply", truncatedBinary.s, 0, 0},
      {"strips.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                     "property float z\nelement tristrips 1\nproperty list int int vertex_indices\nend_header\n"
                     "0 0 0\n1 0 0\n0 1 0\n4 0 1 2 9\n", 0, 0},
      {"noheader.ply", "ply\nformat ascii 1.0\nelement vertex 1\n", 0, 0},
      // STL
      {"short.stl", binaryCubeStl(1000, 2), 0, 0},
      {"endless.stl", "solid nothing", 0, 0},
      {"cut.stl", "solid cut\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1", 0, 0},
      // OFF
      {"absurd.off", "OFF\n2000000000 1 0\n0 0 0\n", 0, 0},
      {"range.off", offHead + "3 0 1 5\n", 0, 0},
      {"polyrange.off", offHead + "4 0 1 2 1000000\n", 0, 0},
      {"nofaces.off", offHead, 0, 0},
      {"colour.off", "COFF\n3 1 0\n0 0 0 500\n1 0 0 1\n0 1 0 1\n3 0 1 2\n", 0, 0},
      // a float colour of 5 is 1275 when scaled to a byte
      {"floatcolour.off", "COFF\n3 1 0\n0 0 0 . 5 6\n1 0 0\n0 1 0\n3 0 1 2\n", 0, 0},
      {"nancolour.off", "COFF\n3 1 0\n0 0 0 0.5 nan 1 1\n1 0 0\n0 1 0\n3 0 1 2\n", 0, 0},
      {"repeat.off", offHead + "3 0 2 2\n", 0, 3},
      {"header.off", "nothing here\n", 0, 0},
      // OBJ
      {"range.obj", objVerts + "f 1 2 9\n", 0, 0},
      {"negrange.obj", objVerts + "f -9 1 2\n", 0, 0},
      {"zero.obj", objVerts + "f 0 1 2\n", 0, 0},
      {"repeat.obj", objVerts + "f 1 1 2\nf 1 2 3\n", 1, 3},
      {"indented.obj", objVerts + " v 1 1 1\nf 1 2 3\n", 0, 0},
      {"overrun.obj", objVerts + " v 1 1 1\nf 1 2 4\nvt 1\n", 0, 0},
      {"zerobyte.obj", objVerts + std::string("vt \0 1\nf 1 2 -9\n", 16), 0, 0},
      {"continued.obj", objVerts + "f 1 2 3 \\", 0, 0},
      {"lines.obj", objVerts + "l 1 2\n", 0, 3},  // skipped, and no face is left
      {"mrgb.obj", "#MRGB ff0000ff\n" + objVerts + "f 1 2 3\n", 0, 0},
      {"normals.obj", objVerts + "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1//1 2//2 3//9\n", 0, 0},
      {"empty.obj", "", 0, 0},
      // colours of 0..1 are scaled to bytes, so is the opacity
      {"colour.obj", "v 0 0 0 1 1 0 8\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 0, 0},
      {"bytecolour.obj", "v 0 0 0 300 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 0, 0},
      {"material.obj", objVerts + "mtllib bright.mtl\nusemtl a\nf 1 2 3\n", 0, 0},
      {"opacity.obj", objVerts + "mtllib opaque.mtl\nusemtl a\nf 1 2 3\n", 0, 0},
      {"device.obj", objVerts + "mtllib /dev/zero\nf 1 2 3\n", 0, 0},
      // the library named like the file is read at the first usemtl, even
      // when a later line stops the reader
      {"early.obj", "usemtl a\nv 0\n", 0, 0},
      // VMI
      {"trunc.vmi", vmiTruncated, 0, 0},
      {"string.vmi", vmiLongString, 0, 0},
      {"corner.vmi", vmiBadCorner, 0, 0},
      {"count.vmi", vmiHugeCount, 0, 0},
      {"text.vmi", "not an image", 0, 0},
  };
  write("bright.mtl", "newmtl a\nKd 2 0 0\n");
  write("opaque.mtl", "newmtl a\nKd 1 1 1\nd -3\n");
  write("early.mtl", "newmtl a\nKd 1 1 1 \\");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.content);
    shared_ptr<Mesh> m = load(c.name);
    ASSERT_TRUE(m);
    expectWarning(c.name);
    EXPECT_EQ(c.vertices, vertices(m));
    EXPECT_EQ(c.faces, faces(m));
    if (faces(m) > 0) expectReady(m);
  }

  // A folder opens like a file but reads as nothing.
  for (const char* name : {"folder.ply", "folder.stl", "folder.off", "folder.obj", "folder.vmi"}) {
    SCOPED_TRACE(name);
    boost::filesystem::create_directory(name);
    shared_ptr<Mesh> m = load(name);
    expectWarning(name);
    EXPECT_EQ(0u, vertices(m));
  }
}

/* A triangle as PLY, in the format given: vertices of the real properties
   named (the first three its corners, any others 0.25), each of the type
   given unless named as "type name", and vertex 2's property `edited`
   written as token, parsed for a binary body. */
std::string plyTriangle(const char* format, const char* type, const std::vector<std::string>& props, size_t edited,
                        const std::string& token, const std::string& faceProps = "", const std::string& faceTail = "") {
  const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const bool ascii = std::strcmp(format, "ascii") == 0, doubles = std::strcmp(type, "double") == 0;
  Bytes b;
  b.bigEndian = std::strcmp(format, "binary_big_endian") == 0;
  b.text(std::string("ply\nformat ") + format + " 1.0\nelement vertex 3\n");
  std::vector<bool> wide;
  for (const std::string& p : props) {
    const bool typed = p.find(' ') != std::string::npos;
    b.text("property " + (typed ? p : type + (" " + p)) + "\n");
    wide.push_back(typed ? p.compare(0, 7, "double ") == 0 : doubles);
  }
  b.text("element face 1\nproperty list uchar int vertex_indices\n" + faceProps + "end_header\n");
  for (int i = 0; i < 3; ++i) {
    for (size_t k = 0; k < props.size(); ++k) {
      const bool here = i == 2 && k == edited;
      const double v = here ? std::strtod(token.c_str(), 0) : k < 3 ? corners[i][k] : 0.25;
      if (ascii) b.text((here ? token : std::to_string(v)) + (k + 1 < props.size() ? " " : "\n"));
      else if (wide[k]) b.put<double>(v);
      else b.put<float>(static_cast<float>(v));
    }
  }
  if (ascii) b.text("3 0 1 2" + faceTail + "\n");
  else b.put<uint8_t>(3).put<int32_t>(0).put<int32_t>(1).put<int32_t>(2).text(faceTail);
  return b.s;
}

/* What a number finite as written but too large for a float is refused as. */
const char* const kBeyondFloats = " beyond the single-precision range the reader keeps (3.4e38)";

/* A number that is not finite once stored, in place of a position, a
   normal, a texture coordinate or a colour component of each format: the
   file is refused whole, by the direct readers and the library's importers
   alike, with a warning that names the file, the place (a line of a text
   format, an element of a binary one) and the number as read; a number
   finite as written is named as too large, not as non-finite. The same
   file with a finite number there loads. A colour component that the
   importer reads as an integer is judged as a number too: "nan" and "1e39"
   are not the 0 and 1 that it would make of them. */
TEST_F(MeshLoad, NonFiniteNumbersAreRefusedWithTheirPlace) {
  auto put = [](const std::string& s, const std::string& token) {
    std::string out = s;
    out.replace(out.find('@'), 1, token);
    return out;
  };
  auto text = [&](const std::string& s) { return [s, put](const std::string& t) { return put(s, t); }; };
  // A binary file with the number written over bytes at a place.
  auto patched = [](const std::string& s, size_t at) {
    return [s, at](const std::string& t) {
      std::string out = s;
      Bytes b;
      b.put<float>(static_cast<float>(std::strtod(t.c_str(), 0)));
      out.replace(at, 4, b.s);
      return out;
    };
  };
  auto vmi = [this](void (*set)(jx::_FloatMeshImpl&, float)) {
    return [this, set](const std::string& t) {
      const float v = static_cast<float>(std::strtod(t.c_str(), 0));
      return tetraVmi(mDir + "/source.vmi", [set, v](jx::_FloatMeshImpl& m) { set(m, v); });
    };
  };
  const std::vector<std::string> xyz = {"x", "y", "z"}, normals = {"x", "y", "z", "nx", "ny", "nz"},
                                 texture = {"x", "y", "z", "s", "t"}, intensity = {"x", "y", "z", "intensity"};
  const std::string faceNormal = "property float nx\nproperty float ny\nproperty float nz\n";
  auto ply = [](const char* format, const char* type, std::vector<std::string> props, size_t edited) {
    return [=](const std::string& t) { return plyTriangle(format, type, props, edited, t); };
  };
  const char* le = "binary_little_endian";
  const char* be = "binary_big_endian";
  // Binary STL: facet 3's normal y, facet 5's third corner z.
  const std::string stl = binaryCubeStl();

  enum Kind { TEXT, FLOATS, DOUBLES };
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> file;
    const char* problem;  // what and where
    Kind kind;
    size_t faces;  // of the finite twin
  } cases[] = {
      {"position.obj", text("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 @\nf 1 2 3\nf 1 2 4\n"), "position at line 4", TEXT, 2},
      {"normal.obj", text("v 0 0 0\nv 1 0 0\nv 0 1 0\n# one normal for three corners\nvn 0 @ 1\nf 1//1 2//1 3//1\n"),
       "normal at line 5", TEXT, 1},
      {"texture.obj", text("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt @ 1\nf 1/1 2/2 3/3\n"),
       "texture coordinate at line 6", TEXT, 1},
      {"continued.obj", text("v 0 0 0\nv 1 0 0\nv 0 1 \\\n @\nf 1 2 3\n"), "position at line 3", TEXT, 1},
      {"colour.obj", text("v 0 0 0 @ 0.5 0.5\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\nf 1 2 3\n"), "colour at line 1", TEXT, 1},
      {"alpha.obj", text("# red, green, blue, opacity\nv 0 0 0 1 0 0 1\nv 1 0 0 0 1 0 1\nv 0 1 0 0 0 1 @\nf 1 2 3\n"),
       "colour at line 4", TEXT, 1},
      {"material.obj", [this](const std::string& t) {
         write("paint.mtl", "newmtl a\nKd 0.5 " + t + " 0.5\n");
         return std::string("mtllib paint.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n");
       }, "colour in material library \"paint.mtl\" at line 2", TEXT, 1},
      {"opacity.obj", [this](const std::string& t) {
         write("opacity.mtl", "# named like the file, read at its first usemtl\nnewmtl a\nd " + t + "\n");
         return std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n");
       }, "opacity in material library \"opacity.mtl\" at line 3", TEXT, 1},
      {"position.off", text("OFF\n3 1 0\n0 0 0\n1 @ 0\n0 1 0\n3 0 1 2\n"), "position at line 4", TEXT, 1},
      // Colours: as integers unless the first component has a dot, as an
      // index into the colour map when alone.
      {"colour.off", text("COFF\n3 1 0\n0 0 0 @ 0.5 0.5\n1 0 0 0 0 0\n0 1 0 0 0 0\n3 0 1 2\n"), "colour at line 3", TEXT, 1},
      {"integers.off", text("COFF\n3 1 0\n0 0 0 10 20 30 255\n1 0 0 10 @ 30 255\n0 1 0 0 0 0\n3 0 1 2\n"),
       "colour at line 4", TEXT, 1},
      {"alpha.off", text("COFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0 0.5 0.5 0.5 @\n3 0 1 2\n"), "colour at line 5", TEXT, 1},
      {"index.off", text("CNOFF\n3 1 0\n0 0 0 0 0 1 @\n1 0 0 0 0 1 2\n0 1 0 0 0 1 3\n3 0 1 2\n"), "colour at line 3",
       TEXT, 1},
      {"normal.off", text("NOFF\n3 1 0\n0 0 0 0 0 1\n1 0 0\n0 0 1\n0 1 0 0 @ 1\n3 0 1 2\n"), "normal at line 6", TEXT, 1},
      {"float.ply", ply("ascii", "float", xyz, 2), "position z at line 12", TEXT, 1},
      {"double.ply", ply("ascii", "double", xyz, 1), "position y at line 12", TEXT, 1},
      {"normal.ply", ply("ascii", "float", normals, 4), "normal ny at line 15", TEXT, 1},
      // A grey shade of 0 to 1, where NaN would pass the clamp.
      {"intensity.ply", ply("ascii", "float", intensity, 3), "colour intensity at line 13", TEXT, 1},
      {"intensity_le.ply", ply(le, "float", intensity, 3), "colour intensity at vertex 2", FLOATS, 1},
      {"intensity_be.ply", ply(be, "float", intensity, 3), "colour intensity at vertex 2", FLOATS, 1},
      {"face.ply", [&](const std::string& t) { return plyTriangle("ascii", "float", xyz, 9, "", faceNormal, " 0 0 " + t); },
       "normal nz at line 16", TEXT, 1},
      {"float_le.ply", ply(le, "float", xyz, 0), "position x at vertex 2", FLOATS, 1},
      {"float_be.ply", ply(be, "float", xyz, 2), "position z at vertex 2", FLOATS, 1},
      {"double_le.ply", ply(le, "double", xyz, 1), "position y at vertex 2", DOUBLES, 1},
      {"double_be.ply", ply(be, "double", normals, 5), "normal nz at vertex 2", DOUBLES, 1},
      {"normal_le.ply", ply(le, "float", normals, 3), "normal nx at vertex 2", FLOATS, 1},
      // normals of mixed types, which the mesh does not take
      {"mixed_le.ply", ply(le, "float", {"x", "y", "z", "nx", "ny", "double nz"}, 3), "normal nx at vertex 2", FLOATS, 1},
      {"texture_be.ply", ply(be, "float", texture, 4), "texture coordinate t at vertex 2", FLOATS, 1},
      {"face_le.ply", [&](const std::string& t) {
         Bytes b;
         b.put<float>(0).put<float>(0).put<float>(static_cast<float>(std::strtod(t.c_str(), 0)));
         return plyTriangle(le, "float", xyz, 9, "", faceNormal, b.s);
       }, "normal nz at face 0", FLOATS, 1},
      {"position.stl", text("solid s\n" + asciiStlFacet("0 0 0", "1 0 0", "0 1 @") + "endsolid s\n"),
       "position at line 6", TEXT, 1},
      {"normal.stl", text("solid s\n" + asciiStlFacet("0 0 0", "1 0 0", "0 1 0") + "facet normal @ 0 1\n outer loop\n"
                          "  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n endloop\nendfacet\nendsolid s\n"),
       "normal at line 9", TEXT, 2},
      {"position_binary.stl", patched(stl, 84 + 50 * 5 + 12 + 4 * 8), "position at facet 5", FLOATS, 12},
      {"normal_binary.stl", patched(stl, 84 + 50 * 3 + 4), "normal at facet 3", FLOATS, 12},
      {"position.vmi", vmi([](jx::_FloatMeshImpl& m, float v) { m.vert[2].P()[1] = v; }), "position at vertex 2", FLOATS, 4},
      {"normal.vmi", vmi([](jx::_FloatMeshImpl& m, float v) { m.vert[0].N()[2] = v; }), "normal at vertex 0", FLOATS, 4},
      {"texture.vmi", vmi([](jx::_FloatMeshImpl& m, float v) { m.vert[3].T().P()[0] = v; }),
       "texture coordinate at vertex 3", FLOATS, 4},
  };
  // Overflow on storage: finite as written, infinite as a float. Such a
  // number is said to be too large for the float, not to be non-finite.
  const std::vector<std::pair<std::string, bool> > tokens[] = {
      {{"nan", false}, {"inf", false}, {"-inf", false}, {"1e39", true}, {"-1e39", true}, {"1e308", true}, {"1e999", true}},
      {{"nan", false}, {"inf", false}, {"-inf", false}},
      {{"nan", false}, {"inf", false}, {"-inf", false}, {"1e300", true}}};
  for (const Case& c : cases) {
    for (const auto& number : tokens[c.kind]) {
      const std::string& token = number.first;
      write(c.name, c.file(token));
      std::string shown;
      if (c.kind == TEXT) shown = "\"" + token + "\"";
      else shown = jx::numberText(c.kind == FLOATS ? static_cast<float>(std::strtod(token.c_str(), 0))
                                                   : std::strtod(token.c_str(), 0));
      const std::string problem = c.problem;
      const size_t at = problem.rfind(" at ");
      const std::string words = number.second ? problem.substr(0, at) + kBeyondFloats + problem.substr(at)
                                              : "non-finite " + problem;
      for (bool direct : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + " " + token + (direct ? " direct" : " library"));
        shared_ptr<Mesh> m = load(c.name, direct);
        EXPECT_EQ("Warning: could not load mesh file \"" + std::string(c.name) + "\": " + words + ": " + shown + "\n",
                  mOutput);
        EXPECT_EQ(0u, vertices(m));
        EXPECT_EQ(0u, faces(m));
      }
    }
    SCOPED_TRACE(c.name);
    write(c.name, c.file("0.5"));
    shared_ptr<Mesh> m = load(c.name);
    EXPECT_EQ("", mOutput);
    EXPECT_EQ(c.faces, faces(m));
  }

  // A PLY text that the importer's scanf cannot read whole as a number of
  // the property's type is refused as malformed, with its type, property,
  // element, line and text, whether the mesh keeps the property or not: a
  // NaN with a payload, which strtod reads whole but scanf only as far as
  // "nan" (the importer then stopped one number later, "Unespected eof"),
  // and in a colour byte anything but an integer. The same file with a
  // number that the importer does read there (a hex float, a byte) loads.
  const std::string rgb = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                          "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
                          "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                          "0 0 0 10 20 30\n1 0 0 10 20 30\n0 1 0 10 @ 30\n3 0 1 2\n";
  const std::vector<std::string> payloads = {"nan(0x1)", "nan()", "-NaN(abc_1)"};
  const struct {
    const char* name;
    std::function<std::string(const std::string&)> file;
    const char* what;  // the field and its line
    std::vector<std::string> tokens;
    const char* readable;
  } unreadable[] = {
      {"float.ply", ply("ascii", "float", xyz, 2), "float z in element \"vertex\" at line 12", payloads, "0x1p-1"},
      {"double.ply", ply("ascii", "double", xyz, 1), "double y in element \"vertex\" at line 12", payloads, "0x1p-1"},
      {"normal.ply", ply("ascii", "float", normals, 4), "float ny in element \"vertex\" at line 15", payloads, "0x1p-1"},
      {"intensity.ply", ply("ascii", "float", intensity, 3), "float intensity in element \"vertex\" at line 13", payloads,
       "0x1p-1"},
      // A float colour, which the importer passes over, reading it all the same.
      {"skipped.ply", ply("ascii", "float", {"x", "y", "z", "red", "green", "blue"}, 4),
       "float green in element \"vertex\" at line 15", payloads, "0x1p-1"},
      {"face.ply", [&](const std::string& t) { return plyTriangle("ascii", "float", xyz, 9, "", faceNormal, " 0 0 " + t); },
       "float nz in element \"face\" at line 16", payloads, "0x1p-1"},
      {"byte.ply", text(rgb), "uchar green in element \"vertex\" at line 15",
       {"nan", "inf", "-inf", "1e39", "nan(0x1)", "12.5", "1e2", "0x10"}, "255"},
  };
  for (const auto& c : unreadable) {
    for (const std::string& token : c.tokens) {
      write(c.name, c.file(token));
      for (bool direct : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + " " + token + (direct ? " direct" : " library"));
        shared_ptr<Mesh> m = load(c.name, direct);
        EXPECT_EQ("Warning: could not load mesh file \"" + std::string(c.name) + "\": a malformed number for " + c.what +
                      ": \"" + token + "\"\n",
                  mOutput);
        EXPECT_EQ(0u, vertices(m));
      }
    }
    SCOPED_TRACE(c.name);
    write(c.name, c.file(c.readable));
    shared_ptr<Mesh> m = load(c.name);
    EXPECT_EQ("", mOutput);
    EXPECT_EQ(1u, faces(m));
  }
  // A text that is no number may hold any byte: the warning shows control
  // characters as "?", and stays one line.
  write("byte.ply", put(rgb, std::string("7\0\x01", 3)));
  load("byte.ply");
  EXPECT_EQ("Warning: could not load mesh file \"byte.ply\": a malformed number for uchar green in element \"vertex\" at "
            "line 15: \"7??\"\n",
            mOutput);

  // A grey shade that is not finite never reaches the importer, which would
  // turn it into a byte, not even after a position that is not finite
  // (which alone waits for the importer's own refusals): the warning names
  // the first.
  write("both.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                    "property float intensity\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
                    "0 nan 0 1\n1 0 0 1\n0 1 0 nan\n3 0 1 2\n");
  EXPECT_EQ(0u, vertices(load("both.ply", false)));
  EXPECT_EQ("Warning: could not load mesh file \"both.ply\": non-finite position y at line 11: \"nan\"\n", mOutput);
  // Nor does an OBJ colour, in a file that the importer goes on to refuse
  // by itself (here for a normal of two numbers).
  for (const std::string token : {"nan", "1e39"}) {
    SCOPED_TRACE(token);
    write("refused.obj", "v 0 0 0 " + token + " 0.5 0.5\nv 1 0 0 0 0 0\nv 0 1 0 0 0 0\nf 1 2 3\nvn 0 1\n");
    EXPECT_EQ(0u, vertices(load("refused.obj")));
    EXPECT_EQ("Warning: could not load mesh file \"refused.obj\": " +
                  std::string(token == "nan" ? "non-finite colour" : std::string("colour") + kBeyondFloats) +
                  " at line 1: \"" + token + "\"\n",
              mOutput);
  }

  // The largest float is finite: read as written, it loads.
  write("largest.obj", "v 0 0 0\nv 1 0 0\nv 0 0 3.40282346e38\nf 1 2 3\n");
  shared_ptr<Mesh> m = load("largest.obj");
  EXPECT_EQ("", mOutput);
  ASSERT_EQ(3u, vertices(m));
  EXPECT_EQ(FLT_MAX, m->_impl()->vert[2].P()[2]);
  // So are colours that large: integers are refused as out of range, not
  // as not finite; grey shades are clamped to 0..1.
  write("largest.off", "COFF\n3 1 0\n0 0 0 34e37 1e38 -1\n1 0 0 0 0 0\n0 1 0 0 0 0\n3 0 1 2\n");
  m = load("largest.off");
  EXPECT_EQ("Warning: could not load mesh file \"largest.off\": vertex colour out of range at line 3: \"34e37\"\n",
            mOutput);
  EXPECT_EQ(0u, vertices(m));
  write("largest.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                       "property float intensity\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
                       "0 0 0 3.4e38\n1 0 0 -3.4e38\n0 1 0 0.5\n3 0 1 2\n");
  m = load("largest.ply");
  EXPECT_EQ("", mOutput);
  ASSERT_EQ(3u, vertices(m));
  EXPECT_EQ(vcg::Color4b(255, 255, 255, 255), m->_impl()->vert[0].C());
  EXPECT_EQ(vcg::Color4b(0, 0, 0, 255), m->_impl()->vert[1].C());
  EXPECT_EQ(vcg::Color4b(127, 127, 127, 255), m->_impl()->vert[2].C());
  // A text as long as a line is cut where the warning shows it.
  write("long.obj", "v 0 0 " + std::string(60, '9') + "e999\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  load("long.obj");
  EXPECT_EQ("Warning: could not load mesh file \"long.obj\": position" + std::string(kBeyondFloats) + " at line 1: \"" +
                std::string(40, '9') + "...\"\n",
            mOutput);
}

/* A finite colour component that the importer cannot store as the byte it
   stands for is refused, with a warning that names the file, the line and
   the text (and in PLY the property): a float of 0..1 scaled beyond a
   byte; an integer outside 0..255, which the importer would wrap round
   (300 as 44, -1 as 255), judged as the number written; an index outside
   the colour map. The same file with an in-range component there loads as
   it always has; so does an OBJ colour with a component above 1 beside
   fractions, which the importer reads as bytes (0.5 1.5 0.75 as 0, 1, 0). */
TEST_F(MeshLoad, ColoursOutOfRangeAreRefusedWithTheirPlace) {
  // Vertex 1 of a PLY triangle of byte colours, its `edited` byte "@".
  auto ply = [](const std::vector<std::string>& channels, size_t edited) {
    std::string s = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
    for (const std::string& c : channels) s += "property uchar " + c + "\n";
    s += "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    for (const char* v : {"0 0 0", "1 0 0", "0 1 0"}) {
      s += v;
      for (size_t k = 0; k < channels.size(); ++k) s += k == edited && v[0] == '1' ? " @" : " " + std::to_string(40 * k + 10);
      s += "\n";
    }
    return s + "3 0 1 2\n";
  };
  const struct {
    const char* name;
    std::string file;
    const char* what;  // what is out of range, and its line
    std::vector<std::string> tokens;
    const char* inRange;
    int channel, byte;  // vertex 1's colour with inRange there (no channel: -1)
  } cases[] = {
      // OFF: floats when the first component has a dot, else bytes; one
      // component alone is an index into a colour map of 148 entries.
      {"float.off", "COFF\n3 1 0\n0 0 0 0.5 0.5 0.5\n1 0 0 0.5 @ 0.75\n0 1 0 0.5 0.5 0.5\n3 0 1 2\n",
       "vertex colour at line 4", {"1.5", "-0.5", "256", "-1", "2"}, "1", 1, 255},
      {"bytes.off", "COFF\n3 1 0\n0 0 0 10 20 30\n1 0 0 10 @ 30\n0 1 0 10 20 30\n3 0 1 2\n", "vertex colour at line 4",
       {"300", "256", "-1", "-0.5", "255.5", "34e37", "1e38"}, "255", 1, 255},
      {"opacity.off", "COFF\n3 1 0\n0 0 0 10 20 30 40\n1 0 0 10 20 30 @\n0 1 0 10 20 30 40\n3 0 1 2\n",
       "vertex colour at line 4", {"300", "-1"}, "0", 2, 30},
      {"index.off", "COFF\n3 1 0\n0 0 0 1\n1 0 0 @\n0 1 0 1\n3 0 1 2\n", "vertex colour index at line 4",
       {"148", "-1", "1000"}, "147", -1, 0},
      // OBJ: red, green and blue of 0..1 are scaled, else all are bytes.
      {"unit.obj", "v 0 0 0 0.5 0.25 0.75\nv 1 0 0 0.5 @ 0.75\nv 0 1 0 0.5 0.25 0.75\nf 1 2 3\n", "vertex colour at line 2",
       {"-0.5", "-1", "256"}, "1", 1, 255},
      {"bytesbeside.obj", "v 0 0 0 0.5 0.25 0.75\nv 1 0 0 0.5 @ 0.75\nv 0 1 0 0.5 0.25 0.75\nf 1 2 3\n",
       "vertex colour at line 2", {"256", "-1"}, "1.5", 1, 1},
      {"bytes.obj", "v 0 0 0 10 20 30\nv 1 0 0 10 @ 30\nv 0 1 0 10 20 30\nf 1 2 3\n", "vertex colour at line 2",
       {"256", "300", "-1"}, "255", 1, 255},
      {"opacity.obj", "v 0 0 0 0.5 0.25 0.75 1\nv 1 0 0 0.5 0.25 0.75 @\nv 0 1 0 0.5 0.25 0.75 1\nf 1 2 3\n",
       "vertex colour at line 2", {"1.01", "-0.5"}, "0", 0, 127},
      // PLY bytes, as the importer reads them: red, green, blue and alpha
      // when red is a byte, so too with diffuse_ names.
      {"red.ply", ply({"red", "green", "blue"}, 0), "vertex colour red at line 14", {"300", "256", "-1", "+256"}, "255", 0, 255},
      {"alpha.ply", ply({"red", "green", "blue", "alpha"}, 3), "vertex colour alpha at line 15", {"256"}, "0", 2, 90},
      {"diffuse.ply", ply({"diffuse_red", "diffuse_green", "diffuse_blue"}, 2), "vertex colour diffuse_blue at line 14",
       {"-1", "4294967295"}, "0", 2, 0},
  };
  for (const auto& c : cases) {
    auto put = [&c](const std::string& token) {
      std::string out = c.file;
      return out.replace(out.find('@'), 1, token);
    };
    const std::string what = c.what;
    const size_t at = what.find(" at line ");
    for (const std::string& token : c.tokens) {
      write(c.name, put(token));
      for (bool direct : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + " " + token + (direct ? " direct" : " library"));
        shared_ptr<Mesh> m = load(c.name, direct);
        EXPECT_EQ("Warning: could not load mesh file \"" + std::string(c.name) + "\": " + what.substr(0, at) +
                      " out of range" + what.substr(at) + ": \"" + token + "\"\n",
                  mOutput);
        EXPECT_EQ(0u, vertices(m));
      }
    }
    SCOPED_TRACE(c.name);
    write(c.name, put(c.inRange));
    shared_ptr<Mesh> m = load(c.name);
    EXPECT_EQ("", mOutput);
    ASSERT_EQ(3u, vertices(m));
    EXPECT_EQ(1u, faces(m));
    if (c.channel >= 0) {
      EXPECT_EQ(c.byte, m->_impl()->vert[1].C()[c.channel]);
    }
  }
}

/* Facets skipped as malformed give the mesh nothing, so their numbers
   refuse nothing: a text STL of many such facets holding NaN loads what
   is left, as fast as one whose skipped facets hold zeros (the place of a
   number that may refuse the file is not worked out facet by facet). */
TEST_F(MeshLoad, SkippedStlFacetsHoldingNaNCostNoMore) {
  auto file = [](const char* number) {
    std::string s = "solid s\n" + asciiStlFacet("0 0 0", "1 0 0", "0 1 0");
    const std::string broken = std::string("facet normal ") + number + " 0 1\n outer loop\n  vertex 0 0\nendfacet\n";
    for (int i = 0; i < 20000; ++i) s += broken;
    return s + "endsolid s\n";
  };
  write("nan.stl", file("nan"));
  write("zero.stl", file("0"));
  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < 2; ++k) {
      const auto start = std::chrono::steady_clock::now();
      shared_ptr<Mesh> m = load(k ? "nan.stl" : "zero.stl");
      best[k] = std::min(best[k], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      EXPECT_EQ(1u, faces(m));
      EXPECT_EQ("Warning: mesh file \"" + std::string(k ? "nan.stl" : "zero.stl") + "\": skipped 20000 malformed facets\n",
                mOutput);
    }
  EXPECT_LT(best[1], 4 * best[0] + 0.01) << best[1] << " s against " << best[0] << " s";
}

/* The cube of kCube, its 8 corners and 12 triangles, in a file of the
   format whose header claims `faces` triangles. */
const float kCube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const int kCubeFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                               {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};

std::string cubePly(const char* format, const std::string& faces) {
  Bytes b;
  b.bigEndian = std::strcmp(format, "binary_big_endian") == 0;
  const bool ascii = std::strcmp(format, "ascii") == 0;
  b.text(std::string("ply\nformat ") + format + " 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
         "property float z\nelement face " + faces + "\nproperty list uchar int vertex_indices\nend_header\n");
  for (const auto& v : kCube)
    if (ascii) b.text(std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n");
    else b.put(v[0]).put(v[1]).put(v[2]);
  for (const auto& f : kCubeFaces)
    if (ascii) b.text("3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n");
    else b.put<uint8_t>(3).put<int32_t>(f[0]).put<int32_t>(f[1]).put<int32_t>(f[2]);
  return b.s;
}

std::string cubeOff(const std::string& counts) {
  std::string s = "OFF\n" + counts + "\n";
  for (const auto& v : kCube) s += std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
  for (const auto& f : kCubeFaces)
    s += "3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
  return s;
}

/* A header count that the file's bytes cannot hold is refused as such
   before anything is sized by it: the load asks for no more than a small
   multiple of the file's size. */
TEST_F(MeshLoad, CountsBeyondTheFileAreRefusedBeforeAnythingIsSized) {
  std::string vmi = tetraVmi("source.vmi");
  for (const char* count : {"SIZE_VECTOR_VERTS", "SIZE_VECTOR_FACES"}) {
    const size_t at = vmi.find(count) + std::strlen(count);
    ASSERT_LT(at, vmi.size());
    vmi.replace(at, 4, count[12] == 'V' ? std::string("\xff\xff\xff\x7f", 4) : std::string("\x00\x00\x00\x40", 4));
  }
  const std::pair<const char*, std::string> files[] = {
      {"lie_le.ply", cubePly("binary_little_endian", "2147483647")},
      {"lie_be.ply", cubePly("binary_big_endian", "2147483647")},
      {"lie.ply", cubePly("ascii", "2147483647")},
      {"vertices.ply", "ply\nformat binary_little_endian 1.0\nelement vertex 2147483647\nproperty double x\n"
                       "property double y\nproperty double z\nend_header\n" + std::string(48, '\0')},
      {"lie.off", cubeOff("8 2147483647 0")},
      {"vertices.off", cubeOff("2147483647 12 0")},
      {"lie.stl", binaryCubeStl(0xffffffffu)},
      {"lie.vmi", vmi},
  };
  ASSERT_EQ(430u, files[0].second.size());
  for (const auto& f : files)
    for (bool direct : {true, false}) {
      SCOPED_TRACE(std::string(f.first) + (direct ? " direct" : " library"));
      write(f.first, f.second);
      shared_ptr<Mesh> m;
      size_t largest, total;
      {
        jxtest::AllocWatch watch(64 * f.second.size());
        m = load(f.first, direct);
        largest = watch.largest();
        total = watch.total();
      }
      expectWarning(f.first);
      EXPECT_NE(std::string::npos, mOutput.find("not fit the file")) << mOutput;
      EXPECT_EQ(0u, vertices(m));
      EXPECT_LE(total, 64 * f.second.size()) << "largest request " << largest;
    }
  // The same cube with its true count loads.
  write("true.ply", cubePly("binary_little_endian", "12"));
  EXPECT_EQ(12u, faces(load("true.ply")));
}

/* The cube with its last face cut down to `corners` corners, every number
   as short as it can be written, so that the file holds fewer bytes than
   three corners a face would take. */
std::string shortFacePly(const char* format, int corners) {
  Bytes b;
  b.bigEndian = std::strcmp(format, "binary_big_endian") == 0;
  const bool ascii = std::strcmp(format, "ascii") == 0;
  b.text(std::string("ply\nformat ") + format + " 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
         "property float z\nelement face 12\nproperty list uchar uchar vertex_indices\nend_header\n");
  for (const auto& v : kCube)
    for (int k = 0; k < 3; ++k)
      if (ascii) b.text(std::to_string(static_cast<int>(v[k])) + (k < 2 ? " " : "\n"));
      else b.put<float>(v[k]);
  for (int j = 0; j < 12; ++j) {
    const int n = j < 11 ? 3 : corners;
    if (ascii) b.text(std::to_string(n));
    else b.put<uint8_t>(static_cast<uint8_t>(n));
    for (int k = 0; k < n; ++k)
      if (ascii) b.text(" " + std::to_string(kCubeFaces[j][k]));
      else b.put<uint8_t>(static_cast<uint8_t>(kCubeFaces[j][k]));
    if (ascii) b.text("\n");
  }
  return b.s;
}

/* A face of fewer than three corners is refused as that, not as a header
   that lies about its counts, by either reader and in every format. */
TEST_F(MeshLoad, ShortFacesAreRefusedAsSuch) {
  for (const char* format : {"ascii", "binary_little_endian", "binary_big_endian"})
    for (int corners : {0, 1, 2})
      for (bool direct : {true, false}) {
        SCOPED_TRACE(std::string(format) + " " + std::to_string(corners) + (direct ? " direct" : " library"));
        write("short.ply", shortFacePly(format, corners));
        shared_ptr<Mesh> m = load("short.ply", direct);
        expectWarning("short.ply");
        EXPECT_NE(std::string::npos, mOutput.find("a face with fewer than 3 or more than 255 corners")) << mOutput;
        EXPECT_EQ(0u, vertices(m));
      }
  // Whole, the same file loads.
  for (const char* format : {"ascii", "binary_little_endian", "binary_big_endian"}) {
    write("whole.ply", shortFacePly(format, 3));
    EXPECT_EQ(12u, faces(load("whole.ply"))) << format;
  }
}

/* The direct reader bounds its counts by the file too, whoever calls it. */
TEST_F(MeshLoad, DirectReaderBoundsTheFaceCountByTheBody) {
  const std::string data = cubePly("binary_little_endian", "12");
  jx::_CheckNotes notes;
  jx::_PlyHeader header;
  ASSERT_EQ("", jx::_checkPlyHeader(data, notes, header));
  header.elements[1].count = 2147483647;
  jx::_ReadMesh out;
  bool read;
  {
    jxtest::AllocWatch watch(64 * data.size());
    read = jx::_readPlainPly(data, header, 1LL << 40, out);
    EXPECT_LE(watch.total(), 64 * data.size()) << "largest request " << watch.largest();
  }
  EXPECT_FALSE(read);
}

/* An integer of a PLY type, by either spelling, as text or in the body's
   byte order. */
void putPlyInt(Bytes& b, bool ascii, const std::string& type, long long v) {
  if (ascii) {
    b.text(" " + std::to_string(v));
    return;
  }
  const std::string t = type[0] == 'u' ? type.substr(1) : type;
  if (t == "char" || t == "int8") b.put(static_cast<uint8_t>(v));
  else if (t == "short" || t == "int16") b.put(static_cast<uint16_t>(v));
  else if (t == "int" || t == "int32") b.put(static_cast<uint32_t>(v));
  else ADD_FAILURE() << type;
}

/* Writers pair every count type with every index type, under either
   name: each reads, in ASCII and both byte orders, by the direct reader
   and by the library's importer alike. Some files also hold header lines
   to skip on both sides of the list's, double positions and a face flag
   before the list, which the importer is given rewritten too. */
TEST_F(MeshLoad, PlyIndexListsOfEveryPairing) {
  const char* const types[6][2] = {{"uchar", "uint8"}, {"char", "int8"},   {"ushort", "uint16"},
                                   {"short", "int16"}, {"uint", "uint32"}, {"int", "int32"}};
  // A square and an apex: a quad, then a triangle.
  const std::vector<std::vector<int> > polygons = {{0, 1, 2, 3}, {1, 0, 4}};
  const int triangles[3][3] = {{0, 1, 2}, {0, 2, 3}, {1, 0, 4}};
  for (const char* format : {"ascii", "binary_little_endian", "binary_big_endian"})
    for (const char* name : {"vertex_indices", "vertex_index"})
      for (int c = 0; c < 6; ++c)
        for (int i = 0; i < 6; ++i) {
          // Each spelling of each type both as the count and as the index.
          const std::string count = types[c][(c + i) % 2], index = types[i][(c + i + 1) % 2];
          const bool ascii = std::strcmp(format, "ascii") == 0, rich = (c + i) % 3 == 0;
          const std::string real = rich ? "double" : "float";
          Bytes b;
          b.bigEndian = std::strcmp(format, "binary_big_endian") == 0;
          b.text(std::string("ply\nformat ") + format + " 1.0\n" + (rich ? "exported by a scanner\n" : "") +
                 "element vertex 5\nproperty " + real + " x\nproperty " + real + " y\nproperty " + real + " z\n" +
                 "element face 2\n" + (rich ? "property uchar flags\n" : "") + "property list " + count + " " + index +
                 " " + name + "\n" + (rich ? "odd line\n" : "") + "end_header\n");
          for (int v = 0; v < 5; ++v) {
            const float p[3] = {static_cast<float>(v == 1 || v == 2), static_cast<float>(v >= 2 && v < 4),
                                static_cast<float>(v == 4)};
            if (ascii) b.text(std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n");
            else if (rich) b.put<double>(p[0]).put<double>(p[1]).put<double>(p[2]);
            else b.put(p[0]).put(p[1]).put(p[2]);
          }
          for (const std::vector<int>& polygon : polygons) {
            if (rich) putPlyInt(b, ascii, "uchar", 9);
            putPlyInt(b, ascii, count, static_cast<long long>(polygon.size()));
            for (int k : polygon) putPlyInt(b, ascii, index, k);
            if (ascii) b.text("\n");
          }
          write("pairing.ply", b.s);
          for (bool direct : {true, false}) {
            SCOPED_TRACE(std::string(format) + " list " + count + " " + index + " " + name +
                         (direct ? " direct" : " library"));
            shared_ptr<Mesh> m = load("pairing.ply", direct);
            EXPECT_EQ(rich ? "Warning: mesh file \"pairing.ply\": skipped 2 header lines: 3, 11\n" : "", mOutput);
            if (vertices(m) != 5u || faces(m) != 3u) {
              ADD_FAILURE() << vertices(m) << " vertices, " << faces(m) << " faces";
              continue;
            }
            MeshImpl& impl = *m->_impl();
            EXPECT_TRUE(impl.vert[4].P() == vcg::Point3d(0, 0, 1));
            for (int j = 0; j < 3; ++j)
              for (int k = 0; k < 3; ++k) EXPECT_EQ(&impl.vert[triangles[j][k]], impl.face[j].V(k));
            expectReady(m);
          }
        }

  // What is no face index list stays refused.
  const std::string head = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                           "property float z\n";
  const std::string body = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  const std::pair<const char*, std::string> refused[] = {
      {"in_vertices.ply", head + "property list uchar int vertex_indices\nelement face 1\nproperty uchar flags\n"
                          "end_header\n0 0 0 3 0 1 2\n1 0 0 0\n0 1 0 0\n7\n"},
      {"float.ply", head + "element face 1\nproperty list uchar float vertex_indices\nend_header\n" + body},
      {"double.ply", head + "element face 1\nproperty list uchar double vertex_index\nend_header\n" + body},
      {"scalar.ply", head + "element face 1\nproperty int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n1\n"},
      {"other_name.ply", head + "element face 1\nproperty list uchar int vertex_list\nend_header\n" + body},
  };
  for (const auto& f : refused) {
    SCOPED_TRACE(f.first);
    write(f.first, f.second);
    shared_ptr<Mesh> m = load(f.first);
    expectWarning(f.first);
    EXPECT_NE(std::string::npos, mOutput.find("faces without a readable vertex index list")) << mOutput;
    EXPECT_EQ(0u, vertices(m));
  }
}

/* Files as other programs write them: what the mesh cannot use, or one
   bad line of a text format, costs that part alone, and each kind of skip
   is named in one warning line with its count. */
TEST_F(MeshLoad, OddElementsAreSkippedAndReported) {
  auto afterFormat = [](std::string file, const std::string& lines) {
    size_t at = file.find('\n', file.find("format")) + 1;
    return file.insert(at, lines);
  };
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "x\n";
  std::string oldPly = afterFormat(kTetraPly, "Created by Sculptor 247 - export\n");

  const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
  const std::string twoFaces = "f 1 2 3\nf 1 3 4\n";

  const std::string facetA = asciiStlFacet("0 0 0", "1 0 0", "0 1 0");
  const std::string facetB = asciiStlFacet("1 0 0", "1 1 0", "0 1 0");
  std::string shouting = facetA;
  for (char& c : shouting) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string solids = "solid first part\n" + facetA + "endsolid first part\nsolid\n" + facetB + facetA +
                             "endsolid\nSOLID THIRD\n" + shouting + "ENDSOLID THIRD\n";
  const std::string badFacet = "facet normal 0 0 1\n outer loop\n  vertex 1 0\n  vertex 1 1 0\n  vertex 0 1 0\n"
                               " endloop\nendfacet\n";

  struct Case {
    const char* name;
    std::string content;
    size_t vertices, faces;
    std::vector<std::string> warnings;
  } cases[] = {
      // PLY: header lines that are none of the header's words
      {"old.ply", oldPly, 4, 4, {"skipped header line 3"}},
      {"old_le.ply", afterFormat(binaryTetraPly(false), "Created by Sculptor 247 - export\n"), 4, 4,
       {"skipped header line 3"}},
      {"old_be.ply", afterFormat(binaryTetraPly(true), "\n"), 4, 4, {"skipped header line 3"}},
      {"before.ply", "ply\nexported\n" + std::string(kTetraPly).substr(4), 4, 4, {"skipped header line 2"}},
      {"several.ply", afterFormat(afterFormat(kTetraPly, "a\n \r\n"), "b\n"), 4, 4,
       {"skipped 3 header lines: 3, 4, 5"}},
      {"twelve.ply", afterFormat(kTetraPly, twelve), 4, 4,
       {"skipped 12 header lines: 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, ..."}},
      // STL: every solid, whatever its name and case
      {"solids.stl", solids, 12, 4, {}},
      {"badfacet.stl", "solid s\n" + facetA + badFacet + facetB + "endsolid s\n", 6, 2, {"skipped 1 malformed facet"}},
      {"nofacetend.stl", "solid s\n" + facetA.substr(0, facetA.size() - 9) + facetB + "endsolid s\n", 3, 1,
       {"skipped 1 malformed facet"}},
      {"between.stl", "solid s\n" + facetA + "color 1 0 0\n" + facetB + "endsolid s\n", 6, 2,
       {"skipped 1 line outside facets"}},
      // OBJ: line and point elements, face lines of fewer than three corners
      {"lines.obj", quad + "l 1 2\nl 2 3 4\nl 1 \\\n 3\n" + twoFaces, 4, 2, {"skipped 3 line elements"}},
      {"points.obj", quad + "p 1\n" + twoFaces + "p 2 3\n", 4, 2, {"skipped 2 point elements"}},
      {"emptyface.obj", quad + "f\n" + twoFaces, 4, 2, {"skipped 1 face line with fewer than three corners"}},
      {"shortface.obj", quad + "f 1 2\n" + twoFaces + "f 4\n", 4, 2,
       {"skipped 2 face lines with fewer than three corners"}},
      {"crlf.obj", "v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nf\r\nf 1\r\nf \r\nf 1 2 3\r\n", 3, 1,
       {"skipped 3 face lines with fewer than three corners"}},
      {"everything.obj", quad + "l 1 2\np 3\nf\n" + twoFaces + "f 1 1 2\nl 3 4\nf 2 3\nl 4 1\n", 4, 2,
       {"skipped 3 line elements", "skipped 1 point element", "skipped 2 face lines with fewer than three corners",
        "dropped 1 face whose corners are not three distinct vertices"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.content);
    shared_ptr<Mesh> m = load(c.name);
    std::string expected;
    for (const std::string& w : c.warnings)
      expected += "Warning: mesh file \"" + std::string(c.name) + "\": " + w + "\n";
    EXPECT_EQ(expected, mOutput);
    EXPECT_EQ(c.vertices, vertices(m));
    EXPECT_EQ(c.faces, faces(m));
    expectReady(m);
  }

  // The facets of every solid, in the order of the file.
  shared_ptr<Mesh> m = load("solids.stl");
  ASSERT_EQ(12u, vertices(m));
  EXPECT_EQ(1.0, m->_impl()->vert[4].P()[0]);  // the second solid's first facet
  EXPECT_EQ(1.0, m->_impl()->vert[4].P()[1]);
}

/* A binary STL may begin with "solid", as its text form does; a text STL
   may hold bytes above 127 in its names. Neither must be taken for the
   other. */
TEST_F(MeshLoad, StlLayoutIsNotFooledByItsFirstBytes) {
  const std::string named = "solid W\xc3\xbcrfel\n" + asciiStlFacet("0 0 0", "1 0 0", "0 1 0") +
                            asciiStlFacet("1 0 0", "1 1 0", "0 1 0") + "endsolid W\xc3\xbcrfel\n";
  struct Case {
    const char* name;
    std::string content;
    size_t vertices, faces;
  } cases[] = {
      {"label.stl", binaryCubeStl(12, 12, 1, "solid cube"), 36, 12},
      // no byte above 127 anywhere, and two bytes more than the facets
      {"padded.stl", binaryCubeStl(12, 12, 2, "solid cube") + "\n\n", 36, 12},
      {"named.stl", named, 6, 2},
      {"marked.stl", "\xef\xbb\xbf" + named, 6, 2},
      {"long.stl", binaryCubeStl(2, 12), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.content);
    shared_ptr<Mesh> m = load(c.name);
    if (c.faces > 0) EXPECT_EQ("", mOutput);
    else expectWarning(c.name);
    EXPECT_EQ(c.vertices, vertices(m));
    EXPECT_EQ(c.faces, faces(m));
  }
  shared_ptr<Mesh> m = load("padded.stl");
  ASSERT_EQ(36u, vertices(m));
  EXPECT_TRUE(m->_impl()->vert[1].P() == vcg::Point3d(2, 2, 0));  // read as numbers, not as text
}

/* The importers read a copy in memory of what was checked (of a PLY file
   with skipped header lines, a copy without them): nothing is written to
   the temporary folder, a load works where there is none, and the copy
   goes with the load. */
TEST_F(MeshLoad, ImportersCopiesStayInMemory) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  boost::filesystem::create_directory("tmp");
  std::string file = kTetraPly;
  write("old.ply", file.insert(file.find("comment"), "Created by Sculptor\n"));
  write("quad.obj", kQuadObj);
  write("tetra.off", kTetraOff);
  write("cube.stl", binaryCubeStl());
  const size_t before = jxtest::openDescriptors();
  for (const char* tmp : {"/tmp", "/missing"}) {
    setenv("TMPDIR", (mDir + tmp).c_str(), 1);
    EXPECT_EQ(4u, faces(load("old.ply"))) << tmp;
    EXPECT_EQ(2u, faces(load("quad.obj"))) << tmp;
    EXPECT_EQ(4u, faces(load("tetra.off"))) << tmp;
    EXPECT_EQ(12u, faces(load("cube.stl"))) << tmp;
    EXPECT_EQ("", mOutput);
  }
  EXPECT_TRUE(boost::filesystem::is_empty("tmp"));
  EXPECT_EQ(before, jxtest::openDescriptors());
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
}

/* A file that a reader gives up on halfway must not leave it open: a
   script that retries a broken file would run out of descriptors. */
TEST_F(MeshLoad, BrokenFilesLeaveNoFileOpen) {
  const std::pair<const char*, std::string> files[] = {
      {"cut.stl", "solid cut\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1"},
      {"cut.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nend_header\n0\n"},
      {"cut.off", "OFF\n3 1 0\n0 0 0\n"},
      {"cut.obj", "v 0 0 0\nf 1 2 3\n"},
      {"cut.vmi", "not an image"},
  };
  for (const auto& f : files) write(f.first, f.second);
  load("cut.stl");  // the first load may open what stays open for good
  const size_t before = jxtest::openDescriptors();
  for (int round = 0; round < 10; ++round)
    for (const auto& f : files) {
      SCOPED_TRACE(f.first);
      load(f.first);
      expectWarning(f.first);
    }
  EXPECT_EQ(before, jxtest::openDescriptors());
}

/* The fuzzers start from these: each must be a whole cube, or the fuzzer
   would begin at the check's refusals instead of deep in the reader. */
TEST_F(MeshLoad, FuzzSeedsAreWholeCubes) {
  const std::string corpus = JEXA_FUZZ_CORPUS;
  struct Case {
    const char* file;
    size_t vertices;
    // The skips that the seed is there to start the fuzzer at; the OBJ
    // cubes with a square of texture on each side also say that their
    // corners name different texture coordinates.
    long warnings;
  } cases[] = {
      {"ply/cube_ascii.ply", 8, 0},      {"ply/cube_le.ply", 8, 0},     {"ply/cube_be.ply", 8, 0},
      {"ply/cube_oldheader.ply", 8, 1},  {"stl/cube_ascii.stl", 36, 0}, {"stl/cube_binary.stl", 36, 0},
      {"stl/cube_two_solids.stl", 36, 0}, {"off/cube.off", 8, 0},       {"off/cube_colour.off", 8, 0},
      {"obj/cube.obj", 8, 1},            {"obj/cube_relative.obj", 8, 0}, {"obj/cube_extras.obj", 8, 4},
      {"vmi/cube.vmi", 8, 0},            {"ply/cube_list_ushort_uint_be.ply", 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    shared_ptr<Mesh> m = load(corpus + "/" + c.file);
    EXPECT_EQ(c.warnings, std::count(mOutput.begin(), mOutput.end(), '\n')) << mOutput;
    EXPECT_EQ(c.vertices, vertices(m));
    EXPECT_EQ(12u, faces(m));
    expectReady(m);
  }

  // Cubes with extreme counts, which start the fuzzers at the count checks.
  const std::pair<const char*, const char*> counts[] = {
      {"ply/count_faces_2147483647_le.ply", "not fit the file"},
      {"ply/count_faces_4294967295.ply", "malformed element line"},
      {"ply/count_faces_-1.ply", "malformed element line"},
      {"ply/count_faces_0_be.ply", ""},
      {"off/count_faces_2147483647.off", "not fit the file"},
      {"off/count_vertices_2147483647.off", "not fit the file"},
      {"stl/count_facets_ffffffff.stl", "not fit the file"},
      {"vmi/count_vertices_7fffffff.vmi", "not fit the file"},
      {"vmi/length_fffffff0.vmi", "malformed or truncated image"},
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(c.first);
    shared_ptr<Mesh> m = load(corpus + "/" + c.first);
    EXPECT_EQ(0u, faces(m));
    if (*c.second) EXPECT_NE(std::string::npos, mOutput.find(c.second)) << mOutput;
    else EXPECT_EQ("", mOutput);
  }
}

/* Hundreds of damaged copies of good files: each load must return a mesh
   whose corners all lie in its own vertices, and never crash (this is what
   the sanitizer build is for). */
TEST_F(MeshLoad, DamagedFilesNeverBreakTheLoader) {
  const std::pair<const char*, std::string> seeds[] = {
      {"a.ply", kTetraPly},
      {"b.ply", binaryTetraPly(false)},
      {"c.ply", binaryTetraPly(true)},
      {"d.stl", asciiStl()},
      {"e.stl", binaryCubeStl()},
      {"f.off", "COFF\n4 3 0\n0 0 0 255 0 0\n1 0 0 3\n0 1 0 1 1 1 1\n0 0 1\n3 0 2 1\n4 0 1 3 2\n5 1 2 3 0 1\n"},
      {"g.obj", "v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\nvn 0 0 1\n"
                "f 1/1/1 3/3/1 2/2/1\nf 1/1 2/2 4/4\nf -4 -1 \\\n-2\nf 2 3 4 1\n"},
      {"h.vmi", tetraVmi("seed.vmi")},
  };
  std::mt19937 rng(20240601);
  for (int round = 0; round < 600; ++round) {
    const auto& seed = seeds[rng() % (sizeof seeds / sizeof seeds[0])];
    std::string s = seed.second;
    for (int n = 1 + rng() % 6; n > 0 && !s.empty(); --n) {
      size_t at = rng() % s.size();
      switch (rng() % 6) {
        case 0: s[at] = static_cast<char>(rng()); break;
        case 1: s.resize(at); break;
        case 2: s.insert(at, std::to_string(static_cast<int>(rng() % 200000) - 100000)); break;
        case 3: s.insert(at, "4294967295"); break;
        case 4: s.insert(at, s.substr(rng() % s.size(), rng() % 64)); break;
        default: s.erase(at, rng() % 16); break;
      }
    }
    write(seed.first, s);
    shared_ptr<Mesh> m = load(seed.first);
    ASSERT_TRUE(m);
    MeshImpl& impl = *m->_impl();
    for (jx::FaceImpl& f : impl.face)
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(f.V(k) >= &impl.vert.front() && f.V(k) <= &impl.vert.back()) << "round " << round;
        ASSERT_TRUE(f.FFp(k) != nullptr);
      }
    for (jx::VertexImpl& v : impl.vert)
      for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(std::isfinite(v.P()[k]) && std::isfinite(v.N()[k]) && std::isfinite(v.T().P()[k % 2]))
            << "round " << round;
  }
}

/* The quick count of an OBJ file, which a load is refused by before any
   reader sizes a table, is never below what a reader makes: vertex lines as
   the importer counts them; a face line's fan, its corners on continuation
   lines too; a continued line taken for a face, a texture coordinate and a
   normal at once, since the join may change its first word. */
TEST_F(MeshLoad, ObjCountsAreAtLeastWhatTheReadersMake) {
  const std::string square = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";
  struct Case {
    const char* what;
    std::string text;
    long long vertices, faces, texCoords, normals;
  } cases[] = {
      {"a quad", square + "f 1 2 4 3\n", 4, 2, 0, 0},
      {"a zero-based quad", square + "q 0 1 3 2\n", 4, 2, 0, 0},
      {"corners with texture coordinates and normals", square + "vt 0 0\nvt 1 0\nvn 0 0 1\nf 1/1/1 2/2/1 3/1/1\r\n",
       4, 1, 2, 1},
      {"blanks before the first word", square + " \tf 1 2 3\n", 4, 1, 0, 0},
      {"a first word that only begins with f", square + "fo 1 2 3\n", 4, 0, 0, 0},
      {"vertex lines as counted", "v\t0 0 0\nv 1\nvx 0 0 0\nv\n" + square.substr(8) + "f 1 3 4\n", 5, 1, 0, 0},
      {"a face going on in the next line", square + "f 1 2\\\n 4 3\n", 4, 2, 1, 1},
      {"a line going on into a face", square + "\\\nf 1 2 3\n", 4, 1, 1, 1},
      {"a join that drops the first word", square + "g\\\nf 1 2 3\r\n", 4, 2, 1, 1},
      {"a comment going on", square + "# a\\\nf 1 2 3\n", 4, 3, 1, 1},
      {"a carriage return ending a continuation", square + "f 1\\\n2\\\r\nf 2 3 4\n", 4, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const jx::_Counts counts = jx::_countObj(c.text);
    EXPECT_EQ(c.vertices, counts.vertices);
    EXPECT_EQ(c.faces, counts.faces);
    EXPECT_EQ(c.texCoords, counts.texCoords);
    EXPECT_EQ(c.normals, counts.normals);
    write("counted.obj", c.text);
    for (bool directReaders : {true, false}) {
      shared_ptr<Mesh> m = load("counted.obj", directReaders);
      EXPECT_LE(static_cast<long long>(vertices(m)), counts.vertices) << mOutput;
      EXPECT_LE(static_cast<long long>(faces(m)), counts.faces) << mOutput;
    }
  }
  // And every OBJ file of the fuzzers' corpus.
  for (const auto& entry : boost::filesystem::directory_iterator(std::string(JEXA_FUZZ_CORPUS) + "/obj")) {
    std::ifstream in(entry.path().string().c_str(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const jx::_Counts counts = jx::_countObj(text);
    write("corpus.obj", text);
    shared_ptr<Mesh> m = load("corpus.obj", false);
    EXPECT_LE(static_cast<long long>(vertices(m)), counts.vertices) << entry.path();
    EXPECT_LE(static_cast<long long>(faces(m)), counts.faces) << entry.path();
  }
}

/* A PLY header of many elements and properties is looked through once:
   each name is checked against those before it by a table, not by a walk
   over them (which took minutes at these sizes). An ASCII file goes the
   importer's way; a binary one of vertex and face elements only is read
   directly. CPU time, so a busy machine does not count. */
TEST_F(MeshLoad, AHeaderOfManyLinesIsReadInLinearTime) {
  const int n = 100000;
  std::string properties, elements, values;
  for (int i = 0; i < n; ++i) {
    properties += "property uchar q" + std::to_string(i) + "\n";
    elements += "element e" + std::to_string(i) + " 0\nproperty char a\n";
  }
  const std::string vertices = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n" + properties;
  const std::string face = "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
  for (int i = 0; i < n; ++i) values += " 0";
  const std::string ascii = "ply\nformat ascii 1.0\n" + vertices + elements + face + "0 0 0" + values + "\n1 0 0" +
                            values + "\n0 1 0" + values + "\n3 0 1 2\n";
  Bytes binary;
  binary.text("ply\nformat binary_little_endian 1.0\n" + vertices + face);
  for (int i = 0; i < 3; ++i) binary.put(float(i == 1)).put(float(i == 2)).put(0.f).text(std::string(n, '\0'));
  binary.put<uint8_t>(3).put<int32_t>(0).put<int32_t>(1).put<int32_t>(2);
  for (const auto& file : {std::make_pair("ascii.ply", ascii), std::make_pair("binary.ply", binary.s)}) {
    SCOPED_TRACE(file.first);
    write(file.first, file.second);
    const std::clock_t start = std::clock();
    shared_ptr<Mesh> m = load(file.first);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_EQ(1u, faces(m)) << mOutput;
    EXPECT_LT(seconds, 20);
  }
}

/* A file is read no further than the bytes a load may hold, though it
   grows while it is read: a file of /proc says its size is 0 and holds
   more. */
TEST_F(MeshLoad, AFileIsReadNoFurtherThanItMayBe) {
  write("hundred.ply", std::string(100, 'x'));
  for (const std::size_t most : {99, 100}) {
    jx::LargeFile file("hundred.ply");
    std::string data;
    EXPECT_EQ(most == 100, file.readAll(data, most)) << most;
    EXPECT_EQ(most == 100 ? 0 : EFBIG, file.error()) << most;
  }
  jx::LargeFile grown("/proc/self/maps");
  ASSERT_TRUE(grown.isOpen());
  ASSERT_EQ(0, grown.size());
  std::string data;
  EXPECT_FALSE(grown.readAll(data, 16));
  EXPECT_EQ(EFBIG, grown.error());
  jx::LargeFile whole("/proc/self/maps");
  EXPECT_TRUE(whole.readAll(data, 1 << 30));
  EXPECT_GT(data.size(), 16u);
}

/* Where a PLY header ends, which its bytes are counted by before the
   header check keeps a row of each of its lines: after the line whose
   first word is end_header; nowhere in a file that is not PLY, which the
   check refuses at its first line. */
TEST_F(MeshLoad, APlyHeaderEndsAtItsEndHeaderLine) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"ply\nformat ascii 1.0\nend_header\nbody", 32},
      {"ply\ncomment end_header\n\t end_header x\nbody", 38},
      {"ply\nend_headers\nend_header", 26},
      {"ply\nformat ascii 1.0\n", 21},
      {"not ply\nend_header\n", 0},
      {"ply", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, jx::_plyHeaderEnd(c.first)) << c.first;
}

}  // namespace
