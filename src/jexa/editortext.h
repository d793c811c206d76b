#ifndef JEXA_EDITORTEXT_H
#define JEXA_EDITORTEXT_H

#include <QString>

class QsciScintillaBase;

/* An editor's text counted in UTF-16 units, as accessibility counts it. The
   editor keeps the units each line starts at in its line index, so what a
   question costs is what the one line it falls on holds, never the whole
   text. Making one turns the index on; release() turns it off, and every
   edit keeps it up to date meanwhile (but see recount). Assumes valid
   UTF-8, which all the editor's text is when it comes from QStrings. */
class EditorText {
public:
  explicit EditorText(const QsciScintillaBase* editor);
  static void release(const QsciScintillaBase* editor);
  /* Counts the whole text anew, if the index is on. Edits keep the index
     right but where one makes a CR and an LF meet or parts them: an LF
     inserted or removed right after a CR, text inserted or removed between
     the two. Then the index misses units or keeps removed ones. */
  static void recount(const QsciScintillaBase* editor);

  int count() const;
  int offsetAt(long pos) const;
  // The byte position of an offset (clamped to the text; one inside a
  // surrogate pair goes to the pair's start).
  long positionAt(int offset) const;
  // Text between byte positions.
  QString text(long from, long to) const;
  // The line an offset falls on, the offset a line starts at (for the line
  // after the last: the count), and a line's text with its line end.
  long lineAt(int offset) const;
  int lineStart(long line) const;
  QString lineText(long line) const;

private:
  long _send(unsigned msg, unsigned long w = 0, long l = 0) const;
  const QsciScintillaBase* mEditor;
};

#endif
