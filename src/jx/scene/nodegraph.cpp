#include "jx/scene/nodegraph.h"

#include <ostream>
#include <unordered_set>

namespace jx {

NodeGraph::NodeGraph()
    : mIsSorted(false),
      mVertexIndexMap(boost::get(boost::vertex_index, mGraph)),
      mNodeMap(boost::get(node_t(), mGraph)),
      mRoot(new Node()) {
  addNode(mRoot);
  mRoot->mParent = nullptr;
}

NodeGraph::~NodeGraph() {
  // A node's link points into this graph only if this graph's sort set it
  // last; links another graph set later stay.
  std::unordered_set<const Node*> held;
  Graph::vertex_iterator vi, vend;
  for (boost::tie(vi, vend) = boost::vertices(mGraph); vi != vend; ++vi) held.insert(mNodeMap[*vi].get());
  for (boost::tie(vi, vend) = boost::vertices(mGraph); vi != vend; ++vi) {
    Node* n = mNodeMap[*vi].get();
    if (held.count(n->mParent)) n->mParent = nullptr;
  }
}

boost::shared_ptr<Node> NodeGraph::addNode(boost::shared_ptr<Node> node) {
  Vertex v = boost::add_vertex(NodeProperty(node), mGraph);
  node->_setGraphIndex(static_cast<int>(v));
  // The root's edges are examined before any other, so a node added again
  // keeps the parent it had.
  if (node != mRoot) {
    boost::add_edge(boost::vertex(0, mGraph), v, mGraph);
    if (mNextParent.emplace(node.get(), Link{0, mRoot.get(), 0}).second) ++mNextParent.at(mRoot.get()).children;
  } else {
    mNextParent.emplace(node.get(), Link{0, nullptr, 0});
  }
  return node;
}

bool NodeGraph::contains(const boost::shared_ptr<Node>& node) const {
  if (!node) return false;
  int i = node->_getGraphIndex();
  if (i < 0 || static_cast<std::size_t>(i) >= boost::num_vertices(mGraph)) return false;
  return mNodeMap[boost::vertex(i, mGraph)] == node;
}

bool NodeGraph::addEdge(boost::shared_ptr<Node> parent, boost::shared_ptr<Node> child) {
  // An index that names no vertex (a node never added, or added to another
  // graph) would grow or corrupt the graph: refuse it.
  if (!contains(parent) || !contains(child)) return false;
  const int source = parent->_getGraphIndex();
  boost::add_edge(boost::vertex(source, mGraph), boost::vertex(child->_getGraphIndex(), mGraph), mGraph);
  // Appended last to its source's edges: it is examined after every edge
  // from the same or an earlier vertex.
  Link& link = mNextParent.at(child.get());
  if (source >= link.source) {
    if (link.parent) --mNextParent.at(link.parent).children;
    ++mNextParent.at(parent.get()).children;
    link.source = source;
    link.parent = parent.get();
  }
  return true;
}

const Node* NodeGraph::nextParent(const boost::shared_ptr<Node>& node) const {
  return mNextParent.at(node.get()).parent;
}

bool NodeGraph::wouldMakeLoop(const boost::shared_ptr<Node>& parent,
                              const boost::shared_ptr<Node>& child) const {
  // An edge that another, later examined edge overrides changes no link.
  const Link& link = mNextParent.at(child.get());
  if (parent->_getGraphIndex() < link.source) return false;
  // Otherwise the child's link becomes the parent; the links were free of
  // loops, so a loop is a walk up from the parent that meets the child. A
  // child without children of its own (a chain built downwards) is nobody's
  // ancestor: no walk.
  if (link.children == 0) return parent == child;
  // A walk longer than there are nodes is on a loop that edges added
  // without this check made: that edge would not end it.
  std::size_t steps = 0;
  for (const Node* n = parent.get(); n; n = mNextParent.at(n).parent)
    if (n == child.get() || ++steps > mNextParent.size()) return true;
  return false;
}

void NodeGraph::_sortNodes() {
  mSortedNodes.clear();
  NodeUpdater visitor(mVertexIndexMap, mNodeMap, &mSortedNodes);
  boost::breadth_first_search(mGraph, boost::vertex(0, mGraph), boost::visitor(visitor));
  mIsSorted = true;
}

void NodeGraph::update() {
  if (!mIsSorted) _sortNodes();
  for (const boost::shared_ptr<Node>& n : mSortedNodes) {
    if (Node* p = n->mParent) {
      // Marking n dirty makes its own children follow it later in the walk.
      if (p->mDirty || n->mDirty) {
        n->applyCompoundTransform(p->mCompoundTransform);
        n->mDirty = true;
      }
    } else if (n->mDirty) {
      n->applyCompoundTransform();
    }
  }
  for (const boost::shared_ptr<Node>& n : mSortedNodes) n->mDirty = false;
}

std::ostream& operator<<(std::ostream& os, const NodeGraph& g) {
  const NodeGraph::Graph& graph = g.graph();
  boost::property_map<NodeGraph::Graph, NodeGraph::node_t>::const_type nodes =
      boost::get(NodeGraph::node_t(), graph);
  boost::graph_traits<NodeGraph::Graph>::vertex_iterator vi, vend;
  for (boost::tie(vi, vend) = boost::vertices(graph); vi != vend; ++vi)
    os << static_cast<unsigned>(*vi) << "( " << *nodes[*vi] << ")\n";
  os << "\n" << std::flush;
  for (boost::tie(vi, vend) = boost::vertices(graph); vi != vend; ++vi) {
    boost::graph_traits<NodeGraph::Graph>::out_edge_iterator ei, eend;
    for (boost::tie(ei, eend) = boost::out_edges(*vi, graph); ei != eend; ++ei)
      os << boost::source(*ei, graph) << "->" << boost::target(*ei, graph) << "\n";
  }
  os << "\n" << std::flush;
  return os;
}

}  // namespace jx
