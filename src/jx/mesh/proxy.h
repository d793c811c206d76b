#ifndef JX_MESH_PROXY_H
#define JX_MESH_PROXY_H

/* Handles to single elements of a mesh. A handle holds a raw pointer into
   the mesh's storage; the mesh keeps every handle it made in a ProxyList so
   that it can re-point them when the storage moves, and clear them when the
   mesh goes. */

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <list>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace jx {

class Mesh;

/* Debug switch of the handle layer: when on, every access through a handle
   without an element first writes a warning. */
struct ProxySettings {
  static bool DEBUG_CHECK_IS_VALID;
  static std::ostream* DEBUG_OSTREAM;
};

/* Writes the warning for the handle at address proxy (proxy.cpp). */
void _warnInvalidProxy(const void* proxy);

/* Thrown by a read or write through a handle without an element: its
   element was taken away (a face split), or its whole mesh is gone. */
extern const char* const kInvalidProxy;
extern const char* const kMeshGone;

template <class T> class ProxyList;

template <class T>
class Proxy {
public:
  Proxy(Mesh* mesh, T* element) : mElement(element), mMesh(mesh) {}

  /* True when the handle has an element; reads nothing through it. */
  bool isValid() const { return mElement != 0; }

  /* The checked accessor every element access goes through. */
  T* _element() const {
    if (ProxySettings::DEBUG_CHECK_IS_VALID && !mElement) _warnInvalidProxy(this);
    return mElement;
  }
  /* The element for a read or write: refuses a handle without one, saying
     whether its mesh is gone or only the element (a face split away). */
  T* _live() const {
    T* e = _element();
    if (!e) throw mMesh ? kInvalidProxy : kMeshGone;
    return e;
  }
  /* Null once the mesh is gone. */
  Mesh* _mesh() const { return mMesh; }

protected:
  T* mElement;
  Mesh* mMesh;

  friend class ProxyList<T>;
};

/* Every handle a mesh handed out, in order of creation. Entries that only
   the list still holds are dropped now and then (_append): nobody can reach
   them any more, and every operator walks the whole list. */
template <class T>
class ProxyList : public std::list<boost::shared_ptr<Proxy<T> > > {
public:
  ProxyList() : mPruneAt(kMinPrune) {}

  /* Appends a new handle; when the list has doubled since the last pruning,
     first drops the entries that nothing but the list holds. */
  void _append(const boost::shared_ptr<Proxy<T> >& p) {
    if (this->size() >= mPruneAt) {
      this->remove_if([](const boost::shared_ptr<Proxy<T> >& e) { return e.use_count() == 1; });
      mPruneAt = std::max(kMinPrune, 2 * this->size());
    }
    this->push_back(p);
  }

  /* The addresses of the handles' element pointers, in list order, handles
     without an element included: the mesh library's allocator rewrites them
     when the storage moves. Good only until the next handle is made. */
  std::vector<T**> getUpdateList() {
    std::vector<T**> r;
    r.reserve(this->size());
    for (typename ProxyList::iterator it = this->begin(); it != this->end(); ++it) {
      (*it)->_element();
      r.push_back(&(*it)->mElement);
    }
    return r;
  }

  /* Leaves every handle without element and mesh: the mesh is going. */
  void _orphan() {
    for (const boost::shared_ptr<Proxy<T> >& p : *this) {
      p->mElement = 0;
      p->mMesh = 0;
    }
  }

private:
  static constexpr size_t kMinPrune = 256;
  size_t mPruneAt;
};

}  // namespace jx

#endif
