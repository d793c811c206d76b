/* Import of large generated files of every format and of the layouts each
   format allows: each must give the mesh it gave when these fingerprints
   were taken (vertices, faces, attributes, adjacency, order and warnings). */

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshload.h"
#include "support/bytes.h"
#include "support/meshcompare.h"
#include "support/meshfiles.h"

namespace {

using boost::shared_ptr;
using jx::Mesh;

using jxtest::Bytes;
using jxtest::Grid;
using jxtest::ObjLayout;
using jxtest::PlyLayout;

// Generates PLY, OBJ, OFF, STL and VMI files, writes them into a temporary folder and loads them
// through _loadMesh, with the direct readers allowed or held off. One table of cases serves two
// tests: the first compares each mesh with a stored fingerprint, the second compares the two
// reading routes with each other. A third test compares files that differ only in byte order. The
// printed warnings are part of every comparison, so a change to a generator, a layout or a message
// shows up as a difference.
struct Case {
  const char* name;
  bool plain;  // a layout the direct readers take
  std::string content;
  const char* digest;
};

/* Large files of every format in the layouts each allows; vmi files are
   written to folder. */
std::vector<Case> largeCases(const std::string& folder) {
  const Grid big(150, Grid::TRIANGLES, 997);
  const Grid quads(60, Grid::QUADS, 101, 40);
  const Grid mixed(60, Grid::MIXED, 89, 7);
  const Grid small(40, Grid::TRIANGLES, 0, 3);

  PlyLayout plain;
  PlyLayout attributes;
  attributes.format = "binary_big_endian";
  attributes.normals = attributes.colours = true;
  attributes.texture = "s t";
  attributes.indexType = "uint";
  PlyLayout doubles;
  doubles.doubles = doubles.normals = doubles.vertexExtras = doubles.faceExtras = true;
  doubles.texture = "texture_u texture_v";
  doubles.indexName = "vertex_index";
  doubles.comment = "comment made by the test\nobj_info a grid\n";
  // A copy of attributes as filled above, so it keeps the normals, colours, texture names and
  // index type, and only what follows differs. Changing attributes therefore changes this file and
  // the ASCII one below, and with them their digests.
  PlyLayout passedOver = attributes;
  passedOver.format = "binary_little_endian";
  passedOver.faceList = passedOver.trailer = true;
  PlyLayout ascii = attributes;
  ascii.format = "ascii";
  ascii.faceExtras = true;

  ObjLayout objPlain;
  ObjLayout objOdd;
  objOdd.number = "%.6f";
  objOdd.crlf = objOdd.relative = objOdd.extras = true;
  ObjLayout objBlanks;  // the first vertex line's blanks make the reader expect colours
  objBlanks.blanks = true;
  ObjLayout objAttributes;
  objAttributes.texture = objAttributes.normals = true;
  ObjLayout objNormals;
  objNormals.normals = objNormals.relative = true;
  ObjLayout objColours;
  objColours.colours = true;

  // The contents are built in memory here, and only the VMI generator needs the folder to exist
  // already. colours.obj and grid.vmi are both made from small and share one digest: two formats
  // that must end in the same mesh with the same output.
  return {
      {"big.ply", true, plyFile(big, plain), "6f936ef58fdba3e0"},
      {"quads_attributes.ply", true, plyFile(quads, attributes), "71d4c9ae6a795662"},
      {"mixed_doubles.ply", true, plyFile(mixed, doubles), "a39f40bc5dd1f7d4"},
      {"passed_over.ply", false, plyFile(quads, passedOver), "9e4868ef0d897561"},
      {"ascii.ply", false, plyFile(mixed, ascii), "e726a9b5d59abe67"},
      {"big.obj", true, objFile(big, objPlain), "719b3c1f0d9bfbe2"},
      {"odd.obj", true, objFile(mixed, objOdd), "af52d92cc64bb0b1"},
      {"blanks.obj", false, objFile(small, objBlanks), "c33feea421c54585"},
      {"attributes.obj", false, objFile(quads, objAttributes), "09f7adccb11763b9"},
      {"normals.obj", false, objFile(mixed, objNormals), "c1e668df9bcca30f"},
      {"colours.obj", false, objFile(small, objColours), "7fe89d95ccdd07e9"},
      {"grid.off", false, offFile(mixed), "00e12468845b6ec6"},
      {"binary.stl", false, stlFile(quads, true), "7a923907ebf0fd74"},
      {"text.stl", false, stlFile(small, false), "a745497388d28f52"},
      {"grid.vmi", false, vmiFile(small, folder + "/source.vmi"), "7fe89d95ccdd07e9"},
  };
}

class LargeFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/jexa-largefiles-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    mDir = tmpl;
  }
  void TearDown() override { boost::filesystem::remove_all(mDir); }

  std::string path(const std::string& name) const { return mDir + "/" + name; }

  void write(const std::string& name, const std::string& content) {
    std::ofstream out(path(name).c_str(), std::ios::binary);
    out << content;
  }

  /* The mesh, and what the load printed with the folder taken out. */
  shared_ptr<Mesh> load(const std::string& name, std::string& output) { return load(name, output, true, 0); }

  /* The same with the direct readers allowed or not. */
  shared_ptr<Mesh> load(const std::string& name, std::string& output, bool directReaders, bool* readDirectly) {
    // std::cout is pointed at a local buffer for the length of the load. The old buffer has to be
    // put back before this function returns, or std::cout would go on writing into a destroyed
    // stream.
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    shared_ptr<Mesh> m = jx::_loadMesh(path(name), directReaders, readDirectly);
    std::cout.rdbuf(old);
    output = captured.str();
    // The folder's name is different in each run, and the output goes into the digest. Every
    // mention is cut out together with its slash, so a message names "big.ply" whatever folder
    // held it. Each pass removes one mention, which is what ends the loop.
    for (size_t at; (at = output.find(mDir + "/")) != std::string::npos;) output.erase(at, mDir.size() + 1);
    return m;
  }

  std::string mDir;
};

// Padded to 16 digits, so that leading zeros survive as in the stored digest of grid.off,
// "00e12468845b6ec6". The cast makes the argument fit the format on platforms where the 64-bit
// type is another one.
std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

TEST_F(LargeFiles, EveryFormatGivesTheMeshItGaveBefore) {
  const std::vector<Case> cases = largeCases(mDir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.content);
    std::string output;
    shared_ptr<Mesh> m = load(c.name, output);
    // An empty mesh is reported here with the load's own warning, which says more than a digest
    // that does not match.
    EXPECT_GT(m->_impl()->face.size(), 0u) << output;
    EXPECT_EQ(c.digest, hex(jxtest::digest(*m->_impl(), output))) << output;
  }
}

/* The direct readers of plain layouts give what the library's importers
   give, warnings included, and leave every other layout to them. */
TEST_F(LargeFiles, DirectReadersGiveTheLibrarysMesh) {
  std::vector<Case> cases = largeCases(mDir);
  const Grid mixed(60, Grid::MIXED, 89, 7);
  PlyLayout bigDoubles;
  bigDoubles.format = "binary_big_endian";
  bigDoubles.doubles = bigDoubles.normals = bigDoubles.colours = true;
  ObjLayout longNumbers;
  longNumbers.number = "%.17g";
  ObjLayout exponents;
  exponents.number = "%.4e";
  exponents.relative = true;
  Bytes repeats;
  repeats.s = "ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
              "property float z\nelement face 3\nproperty list uchar uint vertex_indices\nend_header\n";
  // The corners of a unit square at height 0.5: i = 3 gives (1, 1, 0.5).
  for (int i = 0; i < 4; ++i) repeats.put(float(i & 1)).put(float(i >> 1)).put(0.5f);
  // A triangle that repeats a corner, a plain quad, and a polygon of five corners with the same
  // corner twice in a row. Each is written as a count byte followed by its indices, so the quad
  // takes 1 + 4 * 4 = 17 bytes.
  for (const std::vector<unsigned>& f : {std::vector<unsigned>{0, 0, 1}, {0, 1, 3, 2}, {0, 1, 1, 3, 2}}) {
    repeats.put(static_cast<unsigned char>(f.size()));
    for (unsigned v : f) repeats.put(v);
  }
  // The digests of the added cases stay empty: this test compares two loads with each other and
  // never reads that field.
  cases.push_back({"doubles_big_endian.ply", true, plyFile(mixed, bigDoubles), ""});
  cases.push_back({"long_numbers.obj", true, objFile(mixed, longNumbers), ""});
  cases.push_back({"exponents.obj", true, objFile(mixed, exponents), ""});
  cases.push_back({"repeats.ply", true, repeats.s, ""});
  // Numbers at the edges of what a parser meets, among them a hexadecimal one (0x1p3 is 8), and
  // faces with repeated corners, a carriage return, and tabs and double blanks between indices.
  // With four vertices read, the face -1 -2 -3 names vertices 4, 3 and 2.
  cases.push_back({"repeats.obj", true,
                   "# odd numbers and faces with a repeated corner\n"
                   "v 3.40282356e38 -0 .5\nv 5. 0x1p3 1e-320\nv 123456789012345678 0.1e+2 -1E5\n"
                   "v 0.30000000000000004 1e22 1e23\ng a b\ns off\no c\n\n"
                   "f 1 1 2\nf 1 2 3 4\nf 1 2 2 3\nf -1 -2 -3\r\nf 4\t3  2\n",
                   ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.content);
    std::string libraryOutput, directOutput;
    // Each flag starts at the opposite of what is expected, byReader at least for the plain cases,
    // so a load that never set it would fail the checks below.
    bool byLibrary = true, byReader = false;
    shared_ptr<Mesh> library = load(c.name, libraryOutput, false, &byLibrary);
    shared_ptr<Mesh> direct = load(c.name, directOutput, true, &byReader);
    EXPECT_FALSE(byLibrary);
    // Checked in both directions: a plain layout that falls back to the library fails here just as
    // a layout taken by mistake does, even where the meshes agree.
    EXPECT_EQ(c.plain, byReader);
    // Checking one mesh is enough, since the comparison below ties the other to it. Without this,
    // two empty meshes would count as agreement.
    EXPECT_GT(direct->_impl()->face.size(), 0u) << directOutput;
    EXPECT_EQ(libraryOutput, directOutput);
    EXPECT_EQ("", jxtest::firstDifference(*library->_impl(), *direct->_impl()));
  }
}

/* A big-endian file reaches the library's importer rewritten in the other
   byte order where it holds doubles: it gives the mesh and warnings of the
   same file written little-endian, header lines skipped before and after
   the format line included (the rewrite moves those after it). */
TEST_F(LargeFiles, BigEndianFilesGiveTheMeshOfTheirLittleEndianTwin) {
  const Grid mixed(40, Grid::MIXED, 89, 7);
  PlyLayout everything;
  everything.doubles = everything.normals = everything.colours = everything.vertexExtras = true;
  everything.faceExtras = everything.faceList = everything.trailer = true;
  everything.texture = "s t";
  everything.indexType = "uint";
  everything.comment = "comment twins\nmade by a scanner\n";
  PlyLayout plain;
  plain.doubles = true;
  for (const PlyLayout& layout : {everything, plain})
    for (bool directReaders : {true, false}) {
      SCOPED_TRACE(std::string(layout.comment) + (directReaders ? "direct" : "library"));
      std::string output[2];
      shared_ptr<Mesh> m[2];
      // Index 0 is the little-endian file and 1 the big-endian one. Both are written under the
      // same name, so that warnings naming the file can be compared as they are.
      for (int big = 0; big < 2; ++big) {
        PlyLayout l = layout;
        l.format = big ? "binary_big_endian" : "binary_little_endian";
        std::string content = plyFile(mixed, l);
        // This odd line goes right after the vertex element line, so it follows the format line.
        content.insert(content.find('\n', content.find("element vertex")) + 1, "odd\n");
        // Offset 4 is just past "ply" and its newline, which puts this line before the format
        // line.
        content.insert(4, "odd line\n");
        write("twin.ply", content);
        m[big] = load("twin.ply", output[big], directReaders, 0);
      }
      EXPECT_GT(m[1]->_impl()->face.size(), 0u) << output[1];
      // Shows that the skipped lines were reported at all, as two silent loads would also have
      // equal output.
      EXPECT_NE(std::string::npos, output[1].find("skipped ")) << output[1];
      EXPECT_EQ(output[0], output[1]);
      EXPECT_EQ("", jxtest::firstDifference(*m[0]->_impl(), *m[1]->_impl()));
    }
}

}  // namespace
