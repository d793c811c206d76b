/*
 * Converts between the editor's byte positions and UTF-16 offsets, and reads text out as QString.
 * Both directions go through the editor's line index: it gives the offset at which a line starts,
 * and only the bytes of that one line are then counted or walked. Constructing an EditorText makes
 * sure the index exists, and the conversions rely on it until release() drops it.
 */
#include "jexa/editortext.h"

#include <QByteArray>

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

using Sci = QsciScintillaBase;

static const long kUnits = Sci::SC_LINECHARACTERINDEX_UTF16;

EditorText::EditorText(const QsciScintillaBase* editor) : mEditor(editor) {
  // Counted once for the whole text; appends then count only what they add.
  if (!(_send(Sci::SCI_GETLINECHARACTERINDEX) & kUnits)) _send(Sci::SCI_ALLOCATELINECHARACTERINDEX, kUnits);
}

void EditorText::release(const QsciScintillaBase* editor) {
  if (editor->SendScintilla(Sci::SCI_GETLINECHARACTERINDEX) & kUnits)
    editor->SendScintilla(Sci::SCI_RELEASELINECHARACTERINDEX, kUnits);
}

void EditorText::recount(const QsciScintillaBase* editor) {
  // With no index there is nothing stale: the next EditorText counts afresh.
  if (!(editor->SendScintilla(Sci::SCI_GETLINECHARACTERINDEX) & kUnits)) return;
  editor->SendScintilla(Sci::SCI_RELEASELINECHARACTERINDEX, kUnits);
  editor->SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX, kUnits);
}

long EditorText::_send(unsigned msg, unsigned long w, long l) const { return mEditor->SendScintilla(msg, w, l); }

// The line count is one past the last line's number, so its "start" is the end of the text.
int EditorText::count() const { return lineStart(_send(Sci::SCI_GETLINECOUNT)); }

int EditorText::lineStart(long line) const {
  return int(_send(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), kUnits));
}

long EditorText::lineAt(int offset) const {
  // A negative offset would turn huge in the unsigned cast.
  return _send(Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(std::max(offset, 0)), kUnits);
}

int EditorText::offsetAt(long pos) const {
  const long line = _send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
  const long start = _send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  return lineStart(line) + int(_send(Sci::SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), pos));
}

/* Walked over the line's bytes: the editor's own relative move runs to the
   end of the text when asked to stop inside a surrogate pair. */
long EditorText::positionAt(int offset) const {
  offset = std::min(std::max(offset, 0), count());
  const long line = lineAt(offset);
  const long start = _send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  const int units = offset - lineStart(line);
  if (units <= 0) return start;
  // A unit takes at most 3 bytes; 3 more finish the character it ends in.
  const long end = std::min(_send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1)),
                            start + 3L * units + 3);
  QByteArray bytes(int(end - start) + 1, '\0');
  mEditor->SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, bytes.data());
  long p = 0;
  for (int u = 0; u < units;) {
    const unsigned char c = static_cast<unsigned char>(bytes[int(p)]);
    const int len = c < 0xc0 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    const int width = len == 4 ? 2 : 1;
    // Stops before a character that does not fit whole. In "aé😀b", 3 units take a (1 byte) and é
    // (2), then the emoji would make 4, so the result is start + 3, in front of the pair.
    if (u + width > units || start + p + len > end) break;
    u += width;
    p += len;
  }
  return start + p;
}

QString EditorText::lineText(long line) const {
  return text(_send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)),
              _send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1)));
}

QString EditorText::text(long from, long to) const {
  if (to <= from) return QString();
  // One byte more than the range, for the NUL the editor writes after it.
  QByteArray bytes(int(to - from) + 1, '\0');
  mEditor->SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, bytes.data());
  return QString::fromUtf8(bytes.constData(), int(to - from));
}
