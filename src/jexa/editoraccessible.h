#ifndef JEXA_EDITORACCESSIBLE_H
#define JEXA_EDITORACCESSIBLE_H

#include <QAccessible>
#include <QObject>
#include <QString>

class QsciScintillaBase;

/* What assistive technology gets of one of the editors (the console's, a
   script tab's): a text interface of Jexa's own in UTF-16 offsets, as Qt's
   own text widgets count them, which answers from the editor's line index
   (the editor's own interface counts code points, from the start of the
   text, at every insertion, caret move and question), editable where the
   editor is; and word of changes, caret moves and selections while it runs.
   While none runs, nothing is kept or announced. Lives as the editor's
   child; one per editor, made before anything asks for the editor's
   interface (Qt keeps the first one made).

   Keeping the editor's own interface deaf to changes keeps its own change
   signals from firing too: the editor's textChanged() and linesChanged()
   are told from here instead, once each change is in, whether or not a
   reader runs. */
class EditorAccess : public QObject, public QAccessible::ActivationObserver {
  Q_OBJECT
public:
  enum class Changes {
    // The owner tells of each change through appended(): the console,
    // which only appends.
    Told,
    // Every insertion and removal is told as the editor makes it: typing,
    // pasting, undo, setText.
    Watched,
  };
  EditorAccess(QsciScintillaBase* editor, Changes changes);
  ~EditorAccess() override;

  // Tells of text just appended at the end.
  void appended(const QString& text);
  /* Tells now of a watched change that is made but not told yet. A change
     is told when the next one begins, when a reader asks or edits, or when
     the event loop turns, whichever is first. */
  void settle();
  void accessibilityActiveChanged(bool active) override;

private:
  void _modified(int pos, int type, int length);
  void _uiUpdated(int updated);
  char _charAt(long pos) const;
  // Tells a reader of the change that waited.
  void _announce();
  // The editor's change signals, for text changed since they were last told.
  void _changed();

  QsciScintillaBase* mEditor;
  int mCaret = -1, mSelStart = 0, mSelEnd = 0;  // as last told
  long mLines;                                  // as last told
  // A watched change, from its start to when it is told; for a reader that
  // ran as it began: where, how long (bytes), at which offset, what it
  // removed, and whether an LF stood right after it before.
  struct Change {
    bool waiting = false, heard = false, inserts = false, lfAfter = false;
    long pos = 0, length = 0;
    int offset = 0;
    QString removed;
  } mChange;
  bool mSettleQueued = false;
};

#endif
