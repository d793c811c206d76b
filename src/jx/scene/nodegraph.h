#ifndef JX_SCENE_NODEGRAPH_H
#define JX_SCENE_NODEGRAPH_H

#include <iosfwd>
#include <list>
#include <unordered_map>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/shared_ptr.hpp>

#include "jx/scene/node.h"

namespace jx {

/* Every node of a universe as a vertex of a directed graph below a root of
   its own. Each added node is a child of the root, so a breadth-first walk
   from the root lists the nodes in order of addition; an edge u->v makes u a
   candidate parent of v, and the last examined edge into v wins. */
class NodeGraph {
public:
  struct node_t {
    typedef boost::vertex_property_tag kind;
  };
  typedef boost::property<node_t, boost::shared_ptr<Node> > NodeProperty;
  typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, NodeProperty,
                                boost::no_property, boost::no_property, boost::listS>
      Graph;
  typedef boost::graph_traits<Graph>::vertex_descriptor Vertex;
  typedef boost::graph_traits<Graph>::edge_descriptor Edge;
  typedef boost::property_map<Graph, boost::vertex_index_t>::type VertexIndexMap;
  typedef boost::property_map<Graph, node_t>::type NodeMap;

  /* The breadth-first visitor: clears parent links, lists nodes as they are
     discovered and links each edge's target to its source. */
  class NodeUpdater : public boost::default_bfs_visitor {
  public:
    NodeUpdater(VertexIndexMap index, NodeMap nodes, std::list<boost::shared_ptr<Node> >* sorted)
        : mVertexIndexMap(index), mNodeMap(nodes), mSortedNodes(sorted) {}
    void initialize_vertex(Vertex u, const Graph&) const { mNodeMap[u]->mParent = nullptr; }
    void discover_vertex(Vertex u, const Graph&) const { mSortedNodes->push_back(mNodeMap[u]); }
    void examine_edge(Edge e, const Graph& g) const {
      mNodeMap[boost::target(e, g)]->mParent = mNodeMap[boost::source(e, g)].get();
    }

  private:
    VertexIndexMap mVertexIndexMap;
    NodeMap mNodeMap;
    std::list<boost::shared_ptr<Node> >* mSortedNodes;
  };

  NodeGraph();
  /* Nodes may outlive the graph (a script, the shell or another universe
     holds them): the parent links that its sort set, which may point at
     nodes that go with it, are cleared. */
  ~NodeGraph();
  NodeGraph(const NodeGraph&) = delete;  // the maps refer to this graph
  NodeGraph& operator=(const NodeGraph&) = delete;

  /* Adds the node as a new vertex with an edge from the root; returns it. A
     node added twice gets a second vertex (and that vertex's index). */
  boost::shared_ptr<Node> addNode(boost::shared_ptr<Node> node);
  /* Adds the edge parent->child. Returns false, leaving the graph untouched,
     unless both nodes are held by this graph (see contains). */
  bool addEdge(boost::shared_ptr<Node> parent, boost::shared_ptr<Node> child);
  /* True when the node's graph index names a vertex of this graph that holds
     this very node. */
  bool contains(const boost::shared_ptr<Node>& node) const;
  /* True when the edge parent->child would make a node its own ancestor
     through the parent links the next sort gives. Both nodes must be held
     by this graph. */
  bool wouldMakeLoop(const boost::shared_ptr<Node>& parent, const boost::shared_ptr<Node>& child) const;
  /* The parent the next sort gives the node (held by this graph): the root
     unless an edge leads into it. */
  const Node* nextParent(const boost::shared_ptr<Node>& node) const;

  /* Sorts if needed, then recomputes the compound transforms that changed
     and clears every dirty flag. A compound that would not be finite ends
     the walk with the node's refusal (std::runtime_error): that node keeps
     its compound, and the dirty flags stay for the next update. */
  void update();
  void _sortNodes();

  const boost::shared_ptr<Node>& root() const { return mRoot; }
  const std::list<boost::shared_ptr<Node> >& sortedNodes() const { return mSortedNodes; }
  const Graph& graph() const { return mGraph; }

  bool mIsSorted;  // cleared by the owner after adding nodes or edges

private:
  /* The edge into a node that the next sort examines last, so the one that
     sets its parent: the sort takes the nodes in order of vertex index, and
     each node's edges in the order they were added. */
  struct Link {
    int source;          // vertex of the edge's source, 0 for the root
    const Node* parent;  // the node at that vertex; null for the root
    int children;        // nodes whose link names this node
  };
  /* Kept as edges are added, so that a loop can be refused before it is
     made without sorting: one entry per node, however often it was added. */
  std::unordered_map<const Node*, Link> mNextParent;

  Graph mGraph;
  VertexIndexMap mVertexIndexMap;
  NodeMap mNodeMap;
  boost::shared_ptr<Node> mRoot;
  std::list<boost::shared_ptr<Node> > mSortedNodes;
};

std::ostream& operator<<(std::ostream& os, const NodeGraph& g);

}  // namespace jx

#endif
