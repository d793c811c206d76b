#ifndef JEXA_EXPORTER_H
#define JEXA_EXPORTER_H

// Writes one frame of a running simulation: every mesh node of a universe,
// under its compound transform, to a file of its own in one folder.

#include <QDir>
#include <QString>

class QTime;

namespace jx {
class Universe;
}

class Exporter {
 public:
  enum Type { NONE = -1, OBJ = 0 };

  // An exporter for universe with no format, writing into the working
  // directory; run refuses to work until a format is chosen.
  explicit Exporter(jx::Universe* universe);
  ~Exporter();

  // The same with the OBJ format: the way the export command makes one.
  static Exporter ExportFrameToObj(jx::Universe* universe);

  void setDir(const QDir& dir) { mDir = dir; }
  const QDir& dir() const { return mDir; }
  // The reason of the last failure of run, and where it happened: the
  // file's path, and the system's reason when there is one.
  const QString& error() const { return mError; }
  const QString& detail() const { return mDetail; }

  // Writes the universe's mesh nodes as frame `frame` of `numFrames` into
  // the directory (made when missing), each node's mesh first brought to
  // the state a paint draws (MeshNode::prepareForDrawing). True when every
  // node was written or skipped with a warning (none without a mesh or
  // with an empty one), also when there is none; false on the first
  // failure, with the reason in error(). A node that would give a
  // non-finite number refuses the whole frame before any file of it is
  // written, and error() names the node, the vertex and the value; files
  // written before any other failure stay.
  bool run(int frame, int numFrames);

  // "obj_HHMMSS_<node>_<frame>.obj": the time of the frame, the node's
  // index among the mesh nodes, the frame padded with zeros to the digits
  // of the frame count.
  static QString fileName(const QTime& time, int node, int frame, int numFrames);

 private:
  jx::Universe* mUniverse;
  int mType;
  QDir mDir;
  QString mError;
  QString mDetail;
};

// A progress callback for the writer that does nothing.
void outputObjCb(void*);

#endif
