/* The mesh hot paths next to the same work done by OpenMesh, a peer library
   measured in the same process on the same generated grids (about 200k and
   1M faces) and the same files: normals, copy, one butterfly pass and one
   midpoint pass (each on a fresh copy, normals included), and loading a
   binary PLY and an ASCII OBJ file (normals included). Each row is the best
   of five; the table at the end gives both times and their ratio. Built
   without OpenMesh, only Jexa's rows run.

   One more row measures the butterfly pass against the library Jexa's mesh
   is built on: a copy, the library's general edge refinement (RefineE) and
   its normals, on a lean mesh type that holds only positions, normals,
   flags and face adjacency. It shows what Jexa's own pass and its richer
   elements cost over the bare library.

   The peer mesh keeps double positions and normals, as Jexa does. Its
   midpoint subdivider is a different scheme from Jexa's 1-to-4 split (it
   cuts corners: one face per old face and one per old inner vertex), so
   that row compares the cost of a pass, not equal output. */

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#ifdef JEXA_BENCH_OPENMESH
#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/MidpointT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/ModifiedButterFlyT.hh>
#endif

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "vcg/complex/algorithms/refine.h"
#include "vcg/complex/algorithms/update/normal.h"
#include "vcg/complex/algorithms/update/topology.h"
#include "vcg/complex/append.h"
#include "benchgrid.h"

namespace {

const struct Size {
  const char* label;
  int cells;
} kSizes[] = {{"200k", 316}, {"1M", 707}};  // 199,712 and 999,698 faces

const int kRepetitions = 5;

#ifdef JEXA_BENCH_OPENMESH
struct PeerTraits : public OpenMesh::DefaultTraits {
  typedef OpenMesh::Vec3d Point;
  typedef OpenMesh::Vec3d Normal;
  VertexAttributes(OpenMesh::Attributes::Normal);
  FaceAttributes(OpenMesh::Attributes::Normal);
};
typedef OpenMesh::TriMesh_ArrayKernelT<PeerTraits> PeerMesh;
#endif

/* The bare library's mesh: nothing beyond what one pass and its normals
   need. */
class LeanVertex;
class LeanFace;
struct LeanTypes : public vcg::UsedTypes<vcg::Use<LeanVertex>::AsVertexType, vcg::Use<LeanFace>::AsFaceType> {};
class LeanVertex : public vcg::Vertex<LeanTypes, vcg::vertex::Coord3d, vcg::vertex::Normal3d, vcg::vertex::BitFlags> {};
class LeanFace
    : public vcg::Face<LeanTypes, vcg::face::VertexRef, vcg::face::FFAdj, vcg::face::Normal3d, vcg::face::BitFlags> {};
class LeanMesh : public vcg::tri::TriMesh<std::vector<LeanVertex>, std::vector<LeanFace> > {};

/* What the rows of one size start from, made on first use. */
struct Input {
  boost::shared_ptr<jx::Mesh> mesh;
  LeanMesh lean;
  std::string ply, obj;
#ifdef JEXA_BENCH_OPENMESH
  PeerMesh peer;
#endif
};

std::map<int, std::unique_ptr<Input> > gInputs;

Input& input(int cells) {
  std::unique_ptr<Input>& in = gInputs[cells];
  if (in) return *in;
  in.reset(new Input);
  in->mesh = bench::grid(cells);
  const jx::MeshImpl& m = *in->mesh->_impl();
  in->ply = bench::writePly(m);
  in->obj = bench::writeObj(m);
  vcg::tri::Allocator<LeanMesh>::AddVertices(in->lean, m.vert.size());
  vcg::tri::Allocator<LeanMesh>::AddFaces(in->lean, m.face.size());
  for (size_t i = 0; i < m.vert.size(); ++i) in->lean.vert[i].P() = m.vert[i].cP();
  for (size_t i = 0; i < m.face.size(); ++i)
    for (int k = 0; k < 3; ++k) in->lean.face[i].V(k) = &in->lean.vert[m.face[i].cV(k) - &m.vert[0]];
#ifdef JEXA_BENCH_OPENMESH
  std::vector<PeerMesh::VertexHandle> vh;
  vh.reserve(m.vert.size());
  for (const jx::VertexImpl& v : m.vert) vh.push_back(in->peer.add_vertex(PeerMesh::Point(v.cP()[0], v.cP()[1], v.cP()[2])));
  for (const jx::FaceImpl& f : m.face)
    in->peer.add_face(vh[f.cV(0) - &m.vert[0]], vh[f.cV(1) - &m.vert[0]], vh[f.cV(2) - &m.vert[0]]);
  in->peer.update_normals();
#endif
  return *in;
}

void removeFiles() {
  for (auto& in : gInputs) {
    std::remove(in.second->ply.c_str());
    std::remove(in.second->obj.c_str());
  }
}

/* One side of a row: the work, given the input; returns the faces it made
   (kept from being optimised away and shown as a counter). */
typedef std::function<size_t(Input&)> Work;

struct Row {
  const char* name;
  Work jexa;
  Work peer;  // empty when the peer is absent
  const char* peerName;
};

#ifdef JEXA_BENCH_OPENMESH
/* A copy, one pass of the subdivider, normals. */
template <class Subdivider>
size_t peerPass(Input& in) {
  PeerMesh copy(in.peer);
  Subdivider pass;
  pass.attach(copy);
  pass(1);
  pass.detach();
  copy.update_normals();
  return copy.n_faces();
}
#endif

size_t jexaFaces(const boost::shared_ptr<jx::Mesh>& m) { return m->_impl()->face.size(); }

/* A copy, one butterfly pass of the library's refinement, normals. */
size_t leanPass(Input& in) {
  LeanMesh copy;
  vcg::tri::Append<LeanMesh, LeanMesh>::MeshCopy(copy, in.lean);
  vcg::tri::UpdateTopology<LeanMesh>::FaceFace(copy);
  vcg::tri::MidPointButterfly<LeanMesh> rule(copy);
  vcg::tri::EdgeLen<LeanMesh, double> every(0);
  vcg::tri::RefineE(copy, rule, every);
  vcg::tri::UpdateNormal<LeanMesh>::PerVertexNormalizedPerFaceNormalized(copy);
  return copy.face.size();
}

/* One pass on a fresh clone, normals included. */
template <void (jx::Mesh::*Pass)(int)>
size_t jexaPass(Input& in) {
  boost::shared_ptr<jx::Mesh> c = in.mesh->clone();
  (c.get()->*Pass)(1);
  return jexaFaces(c);
}

std::vector<Row> rows() {
  std::vector<Row> r;
  const char* om = "OpenMesh";
  r.push_back({"sync",
               [](Input& in) {
                 in.mesh->sync();
                 return jexaFaces(in.mesh);
               },
               Work(), om});
  r.push_back({"clone", [](Input& in) { return jexaFaces(in.mesh->clone()); }, Work(), om});
  r.push_back({"butterfly pass", jexaPass<&jx::Mesh::smoothSubdivide>, Work(), om});
  r.push_back({"midpoint pass", jexaPass<&jx::Mesh::subdivide>, Work(), om});
  r.push_back({"load binary PLY", [](Input& in) { return jexaFaces(jx::Mesh::Load(in.ply)); }, Work(), om});
  r.push_back({"load ASCII OBJ", [](Input& in) { return jexaFaces(jx::Mesh::Load(in.obj)); }, Work(), om});
  r.push_back({"butterfly pass", jexaPass<&jx::Mesh::smoothSubdivide>, leanPass, "bare RefineE"});
#ifdef JEXA_BENCH_OPENMESH
  r[0].peer = [](Input& in) {
    in.peer.update_normals();
    return in.peer.n_faces();
  };
  r[1].peer = [](Input& in) {
    PeerMesh copy(in.peer);
    return copy.n_faces();
  };
  r[2].peer = peerPass<OpenMesh::Subdivider::Uniform::ModifiedButterflyT<PeerMesh> >;
  r[3].peer = peerPass<OpenMesh::Subdivider::Uniform::MidpointT<PeerMesh> >;
  auto load = [](const std::string& file) {
    PeerMesh m;
    if (!OpenMesh::IO::read_mesh(m, file)) return size_t(0);
    m.update_normals();
    return m.n_faces();
  };
  r[4].peer = [load](Input& in) { return load(in.ply); };
  r[5].peer = [load](Input& in) { return load(in.obj); };
#endif
  return r;
}

void run(benchmark::State& state, const Work& work, int cells) {
  Input& in = input(cells);
  if (in.ply.empty() || in.obj.empty()) {
    state.SkipWithError("cannot write the mesh files");
    return;
  }
  size_t faces = 0;
  for (auto _ : state) benchmark::DoNotOptimize(faces = work(in));
  state.counters["faces"] = static_cast<double>(faces);
}

/* Shows the best repetition of each benchmark, then the table. */
class PeerReporter : public benchmark::ConsoleReporter {
public:
  PeerReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    std::vector<Run> best;
    for (const Run& r : reports)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "best") {
        best.push_back(r);
        mBest[r.run_name.function_name] = r.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(best);
  }

  void Finalize() override {
    std::ostream& out = GetOutputStream();
    out << "\nbest of " << kRepetitions << ", ms\n";
    char line[160];
    std::snprintf(line, sizeof line, "%-18s %5s %10s %10s %7s  %s\n", "work", "size", "Jexa", "peer", "ratio", "peer");
    out << line;
    for (const Row& row : rows())
      for (const Size& s : kSizes) {
        const double j = time(row.name, "jexa", s.label), p = time(row.name, row.peerName, s.label);
        if (j < 0) continue;
        if (p > 0)
          std::snprintf(line, sizeof line, "%-18s %5s %10.1f %10.1f %6.2fx  %s\n", row.name, s.label, j, p, j / p,
                        row.peerName);
        else
          std::snprintf(line, sizeof line, "%-18s %5s %10.1f %10s %7s\n", row.name, s.label, j, "-", "-");
        out << line;
      }
  }

private:
  double time(const std::string& row, const char* side, const char* size) const {
    auto it = mBest.find(row + "/" + side + "/" + size);
    return it == mBest.end() ? -1 : it->second;
  }
  std::map<std::string, double> mBest;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::vector<Row> all = rows();
  std::set<std::string> registered;
  for (const Size& s : kSizes)
    for (const Row& row : all)
      for (int side = 0; side < 2; ++side) {
        const Work& work = side == 0 ? row.jexa : row.peer;
        if (!work) continue;
        // The Jexa side of a row that shares its work with another row is
        // measured once.
        const std::string jexaName = std::string(row.name) + "/jexa/" + s.label;
        if (side == 0 && !registered.insert(jexaName).second) continue;
        const std::string name = side == 0 ? jexaName : std::string(row.name) + "/" + row.peerName + "/" + s.label;
        const int cells = s.cells;
        benchmark::RegisterBenchmark(name.c_str(), [work, cells](benchmark::State& st) { run(st, work, cells); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(kRepetitions)
            ->ComputeStatistics("best", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
            ->ReportAggregatesOnly(true);
      }
  PeerReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  removeFiles();
  return 0;
}
