#include "jx/scene/meshnode.h"
#include "jx/scene/node.h"
#include "jx/scene/nodegraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using jx::Mat4;
using jx::Node;
using jx::NodeGraph;
typedef boost::shared_ptr<Node> NodePtr;

Mat4 translate(double x, double y, double z) { return Mat4().setTranslate(x, y, z); }
Mat4 scale(double s) { return Mat4().setScale(s); }

NodePtr added(NodeGraph& g, const Mat4& rt = Mat4::Identity()) {
  NodePtr n(new Node());
  n->setRelativeTransform(rt);
  return g.addNode(n);
}

std::vector<Node*> sorted(const NodeGraph& g) {
  std::vector<Node*> out;
  for (const NodePtr& n : g.sortedNodes()) out.push_back(n.get());
  return out;
}

TEST(NodeGraph, FreshGraphHasOnlyTheRoot) {
  NodeGraph g;
  EXPECT_EQ(1u, boost::num_vertices(g.graph()));
  EXPECT_EQ(0u, boost::num_edges(g.graph()));
  EXPECT_EQ(0, g.root()->_getGraphIndex());
  EXPECT_EQ(nullptr, g.root()->mParent);
  EXPECT_FALSE(g.mIsSorted);
  EXPECT_FALSE(g.root()->hasCompoundTransformBeenApplied());
  g.update();
  EXPECT_TRUE(g.mIsSorted);
  EXPECT_TRUE(g.root()->hasCompoundTransformBeenApplied());
  EXPECT_EQ(Mat4::Identity(), g.root()->getCompoundTransform());
  EXPECT_FALSE(g.root()->mDirty);
}

TEST(NodeGraph, SortIsOrderOfAdditionWhateverTheEdgesAndLastAddedParentWins) {
  NodeGraph g;
  NodePtr a = added(g), b = added(g), c = added(g), d = added(g);
  EXPECT_EQ(3, c->_getGraphIndex());
  ASSERT_TRUE(g.addEdge(d, a));  // a's parent comes after it in the order
  // Edges are examined as their sources are dequeued: of b's two parents
  // the one added to the graph last wins, whatever the order of the edges.
  ASSERT_TRUE(g.addEdge(c, b));
  ASSERT_TRUE(g.addEdge(a, b));
  g.update();
  EXPECT_EQ((std::vector<Node*>{g.root().get(), a.get(), b.get(), c.get(), d.get()}), sorted(g));
  EXPECT_EQ(d.get(), a->mParent);
  EXPECT_EQ(c.get(), b->mParent);
  EXPECT_EQ(g.root().get(), c->mParent);
  EXPECT_EQ(g.root().get(), d->mParent);
  EXPECT_EQ(nullptr, g.root()->mParent);
}

TEST(NodeGraph, ChildFollowsParentAndDirtyFlagsPropagateDownTheChain) {
  NodeGraph g;
  NodePtr a = added(g, translate(1, 0, 0));
  NodePtr b = added(g, scale(2));
  NodePtr c = added(g, translate(0, 0, 3));
  g.addEdge(a, b);
  g.addEdge(b, c);
  g.update();
  EXPECT_EQ(translate(1, 0, 0), a->getCompoundTransform());
  EXPECT_EQ(translate(1, 0, 0) * scale(2), b->getCompoundTransform());
  EXPECT_EQ(translate(1, 0, 0) * scale(2) * translate(0, 0, 3), c->getCompoundTransform());
  for (const NodePtr& n : {a, b, c}) {
    EXPECT_FALSE(n->mDirty);
    EXPECT_TRUE(n->hasCompoundTransformBeenApplied());
  }

  // Only a changes: b is recomputed and marked during the walk, so its
  // child c follows too; all flags are clear afterwards.
  a->setRelativeTransform(translate(5, 0, 0));
  EXPECT_TRUE(a->mDirty);
  g.update();
  EXPECT_EQ(translate(5, 0, 0) * scale(2), b->getCompoundTransform());
  EXPECT_EQ(translate(5, 0, 0) * scale(2) * translate(0, 0, 3), c->getCompoundTransform());
  for (const NodePtr& n : {a, b, c}) EXPECT_FALSE(n->mDirty);

  // Nothing dirty: nothing recomputed, even if a matrix was tampered with.
  c->getCompoundTransform() = Mat4::Zero();
  g.update();
  EXPECT_EQ(Mat4::Zero(), c->getCompoundTransform());
}

/* What the message of a refused transform is, or "". */
template <class F>
std::string refusal(F f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

/* A matrix with an element that is not finite is refused, and the node
   keeps its transform and its flags; a node and a mesh node alike. */
TEST(Node, TransformsThatAreNotFiniteAreRefused) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  Mat4 wInf = Mat4::Identity();
  wInf.ElementAt(3, 3) = -inf;
  struct Row {
    Mat4 m;
    const char* text;
  };
  const Row rows[] = {
      {translate(nan, 0, 0), "node: a matrix with nan at (0, 3) is not a finite transform"},
      {scale(inf), "node: a matrix with inf at (0, 0) is not a finite transform"},
      {Mat4().setScale(1, 1, -inf), "node: a matrix with -inf at (2, 2) is not a finite transform"},
      {wInf, "node: a matrix with -inf at (3, 3) is not a finite transform"},
  };
  NodePtr plain(new Node());
  NodePtr meshNode(new jx::MeshNode(boost::shared_ptr<jx::Mesh>()));
  for (const NodePtr& n : {plain, meshNode})
    for (const Row& r : rows) {
      n->setRelativeTransform(translate(1, 2, 3));
      n->mDirty = false;
      EXPECT_EQ(r.text, refusal([&] { n->setRelativeTransform(r.m); }));
      EXPECT_EQ(translate(1, 2, 3), n->getRelativeTransform());
      EXPECT_FALSE(n->mDirty);
    }
}

/* Two finite transforms whose product overflows: the walk stops at the
   node with a refusal, the node keeps the compound it had and stays dirty,
   and once the product is finite again the next update puts it there. */
TEST(NodeGraph, CompoundsThatWouldNotBeFiniteAreRefused) {
  NodeGraph g;
  NodePtr a = added(g, scale(1e200));
  NodePtr b = added(g);
  NodePtr c = added(g, translate(0, 1, 0));
  g.addEdge(a, b);
  g.addEdge(b, c);
  g.update();
  EXPECT_EQ(scale(1e200) * translate(0, 1, 0), c->getCompoundTransform());

  b->setRelativeTransform(scale(1e200));
  EXPECT_EQ("node: its parent's compound transform times its own with inf at (0, 0) is not a finite transform",
            refusal([&] { g.update(); }));
  EXPECT_EQ(scale(1e200), b->getCompoundTransform());
  EXPECT_TRUE(b->mDirty);
  EXPECT_EQ("node: its parent's compound transform times its own with inf at (0, 0) is not a finite transform",
            refusal([&] { g.update(); }));

  b->setRelativeTransform(scale(1e-200));
  EXPECT_EQ("", refusal([&] { g.update(); }));
  EXPECT_EQ(scale(1e200) * scale(1e-200), b->getCompoundTransform());
  EXPECT_EQ(scale(1e200) * scale(1e-200) * translate(0, 1, 0), c->getCompoundTransform());
  for (const NodePtr& n : {a, b, c}) EXPECT_FALSE(n->mDirty);
}

TEST(NodeGraph, ChildAddedBeforeItsParentLagsOneStep) {
  NodeGraph g;
  NodePtr b = added(g, scale(2));
  NodePtr a = added(g, translate(1, 0, 0));
  g.addEdge(a, b);
  g.update();
  // b came first in the walk and read a's compound before a had one.
  EXPECT_EQ(scale(2), b->getCompoundTransform());
  g.update();
  EXPECT_EQ(scale(2), b->getCompoundTransform());  // neither is dirty again

  a->setRelativeTransform(translate(7, 0, 0));
  g.update();
  EXPECT_EQ(translate(1, 0, 0) * scale(2), b->getCompoundTransform());  // a of the previous step
  EXPECT_EQ(translate(7, 0, 0), a->getCompoundTransform());
  g.update();
  EXPECT_EQ(translate(1, 0, 0) * scale(2), b->getCompoundTransform());  // until a or b is dirty
  b->setRelativeTransform(scale(2));
  g.update();
  EXPECT_EQ(translate(7, 0, 0) * scale(2), b->getCompoundTransform());
}

TEST(NodeGraph, NewEdgeBetweenPropagatedNodesTakesEffectWhenOneIsDirty) {
  NodeGraph g;
  NodePtr a = added(g, translate(1, 0, 0));
  NodePtr b = added(g, translate(0, 2, 0));
  g.update();
  g.addEdge(a, b);
  g.mIsSorted = false;  // as the universe does after adding edges
  g.update();
  EXPECT_EQ(a.get(), b->mParent);
  EXPECT_EQ(translate(0, 2, 0), b->getCompoundTransform());
  a->setRelativeTransform(translate(1, 0, 0));
  g.update();
  EXPECT_EQ(translate(1, 2, 0), b->getCompoundTransform());
}

TEST(NodeGraph, SortRunsOnlyWhenTheOwnerClearsTheFlag) {
  NodeGraph g;
  NodePtr a = added(g);
  g.update();
  NodePtr b = added(g);
  g.update();  // still sorted: b is not listed and not reached
  EXPECT_EQ(2u, g.sortedNodes().size());
  EXPECT_EQ(nullptr, b->mParent);
  g.mIsSorted = false;
  g.update();
  EXPECT_EQ(3u, g.sortedNodes().size());
  EXPECT_EQ(g.root().get(), b->mParent);
}

TEST(NodeGraph, NodeAddedTwiceIsListedTwiceWithTheSecondIndex) {
  NodeGraph g;
  NodePtr a = added(g);
  NodePtr b = added(g);
  g.addNode(a);
  EXPECT_EQ(3, a->_getGraphIndex());
  g.update();
  EXPECT_EQ((std::vector<Node*>{g.root().get(), a.get(), b.get(), a.get()}), sorted(g));
}

/* The parent each node will get, kept as edges are added, is the one the
   sort then gives it, through nodes added twice and edges that a later
   added parent overrides; and the edges refused as loops are exactly those
   after which the sort would give a node as its own ancestor. */
TEST(NodeGraph, ParentsForeseenBeforeTheSortAreTheSortsOwn) {
  std::mt19937 random(7);
  int loops = 0;
  for (int round = 0; round < 200; ++round) {
    NodeGraph g;
    std::vector<NodePtr> nodes{g.root()};  // any child of a node below the root is a loop
    for (int i = 0; i < 6; ++i) nodes.push_back(added(g));
    for (int step = 0; step < 12; ++step) {
      const NodePtr& p = nodes[random() % nodes.size()];
      const NodePtr& c = nodes[random() % nodes.size()];
      if (random() % 5 == 0 && p != g.root()) {
        g.addNode(p);
        continue;
      }
      const bool loop = g.wouldMakeLoop(p, c);
      loops += loop;
      ASSERT_TRUE(g.addEdge(p, c));
      g.mIsSorted = false;
      g.update();
      bool found = false;
      for (const NodePtr& n : nodes) {
        ASSERT_EQ(g.nextParent(n), n->mParent);
        int depth = 0;
        for (const Node* up = n->mParent; up && depth <= 6; up = up->mParent) ++depth;
        found = found || depth > 6;
      }
      ASSERT_EQ(loop, found) << "round " << round << ", step " << step;
      if (loop) break;  // a graph with a loop is never kept
    }
  }
  EXPECT_GT(loops, 50);  // the walk met loops often enough to have tested

  // Edges added without the check may have made a loop already: a walk up
  // that enters it ends, and the edge is refused.
  NodeGraph g;
  NodePtr a = added(g), b = added(g), d = added(g), e = added(g);
  g.addEdge(a, b);
  g.addEdge(b, a);
  g.addEdge(d, e);
  EXPECT_TRUE(g.wouldMakeLoop(a, d));
}

TEST(NodeGraph, EdgesWithNodesNotInThisGraphAreRefused) {
  NodeGraph g, other;
  NodePtr a = added(g);
  NodePtr stray(new Node());
  NodePtr foreign = added(other);  // index 1, which also names a in g
  EXPECT_TRUE(g.contains(a));
  EXPECT_FALSE(g.contains(stray));
  EXPECT_FALSE(g.contains(foreign));
  EXPECT_FALSE(g.contains(NodePtr()));
  EXPECT_FALSE(g.addEdge(stray, a));
  EXPECT_FALSE(g.addEdge(a, stray));
  EXPECT_FALSE(g.addEdge(foreign, a));
  EXPECT_FALSE(g.addEdge(a, foreign));
  EXPECT_EQ(2u, boost::num_vertices(g.graph()));
  EXPECT_EQ(1u, boost::num_edges(g.graph()));
  g.update();
  EXPECT_EQ(g.root().get(), a->mParent);
}

TEST(NodeGraph, GraphHoldsReferencesAndReleasesThemOnDestruction) {
  NodePtr a(new Node());
  {
    NodeGraph g;
    g.addNode(a);
    g.update();
    EXPECT_EQ(3, a.use_count());  // vertex property and sorted list
  }
  EXPECT_EQ(1, a.use_count());
}

std::string text(const Node& n) {
  std::ostringstream os;
  os << n;
  return os.str();
}

std::string text(const jx::MeshNode& n) {
  std::ostringstream os;
  os << n;
  return os.str();
}

std::string matText(const Mat4& m) {
  std::ostringstream os;
  os << m;
  return os.str();
}

TEST(NodeText, NodeAndMeshNodeForms) {
  Node n;
  std::ostringstream addr;
  addr << static_cast<const void*>(&n);
  std::string state = "\nRT:\n" + matText(Mat4::Identity()) + "\nCT:\n" + matText(Mat4::Identity()) +
                      "dirty=true\nhasCompoundTransformBeenApplied=false\n\n";
  EXPECT_EQ("Node@" + addr.str() + state, text(n));

  n.applyCompoundTransform();
  n.mDirty = false;
  EXPECT_NE(std::string::npos, text(n).find("dirty=false\nhasCompoundTransformBeenApplied=true\n\n"));

  boost::shared_ptr<jx::Mesh> noMesh;
  jx::MeshNode m(noMesh);
  std::ostringstream maddr, mesh;
  maddr << static_cast<const void*>(&m);
  mesh << static_cast<const void*>(nullptr);
  EXPECT_EQ("MeshNode@" + maddr.str() + "\nmesh:" + mesh.str() + "\n" + state, text(m));
}

TEST(NodeText, GraphListsVerticesThenEdges) {
  NodeGraph g;
  NodePtr a = added(g), b = added(g);
  g.addEdge(a, b);
  std::ostringstream os;
  os << g;
  std::string s = os.str();
  EXPECT_EQ(0u, s.find("0( Node@"));
  EXPECT_NE(std::string::npos, s.find(")\n1( Node@"));
  EXPECT_NE(std::string::npos, s.find(")\n2( Node@"));
  const std::string edges = ")\n\n0->1\n0->2\n1->2\n\n";
  ASSERT_GE(s.size(), edges.size());
  EXPECT_EQ(edges, s.substr(s.size() - edges.size()));
}

}  // namespace
