#include "jexa/editoraccessible.h"

#include <QAccessibleWidget>
#include <QByteArray>
#include <QPointer>
#include <QRect>
#include <QTextBoundaryFinder>

#include <Qsci/qsciscintilla.h>

#include <algorithm>

#include "jexa/editortext.h"

using Sci = QsciScintillaBase;

namespace {

/* An editor's text interface, in UTF-16 offsets as Qt's own text widgets
   count them, and its editable-text interface unless the editor is
   read-only (the console). What a watched change did is told before any
   question is answered. */
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
  EditorAccessible(Sci* editor, EditorAccess* access)
      : QAccessibleWidget(editor, QAccessible::EditableText), mAccess(access) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface && !send(Sci::SCI_GETREADONLY))
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = s.selectableText = true;
    if (send(Sci::SCI_GETREADONLY))
      s.readOnly = true;
    else
      s.editable = true;
    return s;
  }

  void selection(int index, int* from, int* to) const override {
    *from = *to = 0;
    const long a = send(Sci::SCI_GETSELECTIONSTART), b = send(Sci::SCI_GETSELECTIONEND);
    if (index != 0 || a == b) return;
    const EditorText t = told();
    *from = t.offsetAt(a);
    *to = t.offsetAt(b);
  }
  int selectionCount() const override {
    return send(Sci::SCI_GETSELECTIONSTART) != send(Sci::SCI_GETSELECTIONEND) ? 1 : 0;
  }
  void addSelection(int from, int to) override { setSelection(0, from, to); }
  void removeSelection(int index) override {
    if (index == 0) send(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(send(Sci::SCI_GETCURRENTPOS)));
  }
  void setSelection(int index, int from, int to) override {
    if (index != 0) return;
    const EditorText t = told();
    send(Sci::SCI_SETSEL, static_cast<unsigned long>(t.positionAt(from)), t.positionAt(to));
  }

  int cursorPosition() const override { return told().offsetAt(send(Sci::SCI_GETCURRENTPOS)); }
  void setCursorPosition(int offset) override {
    send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(told().positionAt(offset)));
  }

  QString text(int from, int to) const override {
    const EditorText t = told();
    if (to < 0) to = t.count();  // to the end
    return t.text(t.positionAt(from), t.positionAt(to));
  }
  int characterCount() const override { return told().count(); }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* from, int* to) const override {
    const EditorText t = told();
    return piece(t, offset, type, from, to) ? textOf(t, *from, *to) : none(from, to);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* from, int* to) const override {
    const EditorText t = told();
    if (!piece(t, offset, type, from, to) || *from == 0 || !piece(t, *from - 1, type, from, to))
      return none(from, to);
    return textOf(t, *from, *to);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* from, int* to) const override {
    const EditorText t = told();
    if (!piece(t, offset, type, from, to) || *to >= t.count() || !piece(t, *to, type, from, to))
      return none(from, to);
    return textOf(t, *from, *to);
  }

  QRect characterRect(int offset) const override {
    const long pos = told().positionAt(offset);
    const long next = send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(pos));
    QByteArray ch(int(next - pos) + 1, '\0');
    editor()->SendScintilla(Sci::SCI_GETTEXTRANGE, pos, next, ch.data());
    const long style = send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(pos));
    QRect r(int(send(Sci::SCI_POINTXFROMPOSITION, 0, pos)), int(send(Sci::SCI_POINTYFROMPOSITION, 0, pos)),
            int(editor()->SendScintilla(Sci::SCI_TEXTWIDTH, static_cast<uintptr_t>(style), ch.constData())),
            int(send(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(send(Sci::SCI_LINEFROMPOSITION, pos)))));
    r.moveTo(editor()->viewport()->mapToGlobal(r.topLeft()));
    return r;
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint p = editor()->viewport()->mapFromGlobal(point);
    const long pos = send(Sci::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(p.x()), p.y());
    return pos < 0 ? -1 : told().offsetAt(pos);
  }
  void scrollToSubstring(int from, int to) override {
    const EditorText t = told();
    send(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(t.positionAt(to)), t.positionAt(from));
  }
  // Colours only tell the lexer's guess at Lua: none are told.
  QString attributes(int, int* from, int* to) const override {
    *from = 0;
    *to = characterCount();
    return QString();
  }

  // Edits as the user's own, each one step to undo; caret and selection
  // move only as the edit moves the text they stand in.
  void deleteText(int from, int to) override { replaceText(from, to, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int from, int to, const QString& text) override {
    const EditorText t = told();
    const long a = t.positionAt(std::min(from, to)), b = t.positionAt(std::max(from, to));
    const QByteArray bytes = text.toUtf8();
    send(Sci::SCI_BEGINUNDOACTION);
    if (b > a) send(Sci::SCI_DELETERANGE, static_cast<unsigned long>(a), b - a);
    if (!bytes.isEmpty()) editor()->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(a), bytes.constData());
    send(Sci::SCI_ENDUNDOACTION);
    // Told before the reader's call returns, as a key's edit is by its turn.
    if (mAccess) mAccess->settle();
  }

private:
  Sci* editor() const { return static_cast<Sci*>(widget()); }
  long send(unsigned msg, unsigned long w = 0, long l = 0) const { return editor()->SendScintilla(msg, w, l); }
  // The text, once the last change is told.
  EditorText told() const {
    if (mAccess) mAccess->settle();
    return EditorText(editor());
  }

  static QString none(int* from, int* to) {
    *from = *to = -1;
    return QString();
  }
  static QString textOf(const EditorText& t, int from, int to) {
    return t.text(t.positionAt(from), t.positionAt(to));
  }

  /* The piece of the given kind that offset falls in, found within its line
     (a line end ends words and sentences too): what it costs is that line. */
  bool piece(const EditorText& t, int offset, QAccessible::TextBoundaryType type, int* from, int* to) const {
    const int n = t.count();
    if (offset == -2) offset = cursorPosition();  // Qt's "at the caret"
    if (offset < 0 || offset > n) return false;
    if (type == QAccessible::NoBoundary) {
      *from = 0;
      *to = n;
      return true;
    }
    const long line = t.lineAt(offset);
    const int start = t.lineStart(line);
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
      *from = start;
      *to = t.lineStart(line + 1);
      return true;
    }
    const QString text = t.lineText(line);
    const int at = offset - start;
    *from = *to = offset;
    if (at >= text.size()) return true;  // the end of the text
    QTextBoundaryFinder f(type == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                          : type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                              : QTextBoundaryFinder::Sentence,
                          text);
    f.setPosition(at);
    const int before = f.isAtBoundary() ? at : f.toPreviousBoundary();
    f.setPosition(at);
    const int after = f.toNextBoundary();
    *from = start + std::max(before, 0);
    *to = start + (after < 0 ? text.size() : after);
    return true;
  }

  QPointer<EditorAccess> mAccess;
};

QAccessibleInterface* accessFactory(const QString&, QObject* object) {
  auto* editor = qobject_cast<Sci*>(object);
  auto* access = editor ? editor->findChild<EditorAccess*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  return access ? new EditorAccessible(editor, access) : nullptr;
}

}  // namespace

EditorAccess::EditorAccess(QsciScintillaBase* editor, Changes changes)
    : QObject(editor), mEditor(editor), mLines(editor->SendScintilla(Sci::SCI_GETLINECOUNT)) {
  // Asked before the editor's own factory, whether or not anything runs yet:
  // Qt keeps the first interface made for an object.
  static bool factoryInstalled = false;
  if (!factoryInstalled) QAccessible::installFactory(accessFactory);
  factoryInstalled = true;
  /* The editor's own interface hears of every insertion and removal the
     editor tells of, and counts the text up to it each time and announces
     it in code points, whether or not anything runs: the editor tells only
     that a change begins, or nothing where the owner tells. Then it tells
     no textChanged or linesChanged of its own either: both are told here,
     once the change is in. */
  if (changes == Changes::Watched) {
    editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE);
    connect(editor, &Sci::SCN_MODIFIED, this,
            [this](int pos, int type, const char*, int length, int, int, int, int, int, int) {
              _modified(pos, type, length);
            });
  } else {
    editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0L);
  }
  connect(editor, &Sci::SCN_UPDATEUI, this, &EditorAccess::_uiUpdated);
  // A screen reader starts after the window is built, on the event loop's
  // first turn, or any time later.
  QAccessible::installActivationObserver(this);
  if (QAccessible::isActive()) accessibilityActiveChanged(true);
}

EditorAccess::~EditorAccess() { QAccessible::removeActivationObserver(this); }

void EditorAccess::accessibilityActiveChanged(bool active) {
  if (active)
    (void)EditorText(mEditor);  // counts the text held, once
  else
    EditorText::release(mEditor);
  // A change under way is still told through the signals; a reader that
  // did not see it begin reads it from the text.
  mChange.heard = false;
  mCaret = -1;
}

void EditorAccess::_changed() {
  if (auto* e = qobject_cast<QsciScintilla*>(mEditor)) {
    const long lines = mEditor->SendScintilla(Sci::SCI_GETLINECOUNT);
    const bool linesChanged = lines != mLines;
    mLines = lines;
    emit e->textChanged();
    if (linesChanged) emit e->linesChanged();
  }
}

void EditorAccess::appended(const QString& text) {
  if (text.isEmpty()) return;
  if (QAccessible::isActive()) {
    const EditorText t(mEditor);
    QAccessibleTextInsertEvent ev(mEditor, t.count() - text.size(), text);
    mCaret = t.offsetAt(mEditor->SendScintilla(Sci::SCI_GETCURRENTPOS));
    ev.setCursorPosition(mCaret);
    QAccessible::updateAccessibility(&ev);
  }
  _changed();
}

char EditorAccess::_charAt(long pos) const {
  return static_cast<char>(mEditor->SendScintilla(Sci::SCI_GETCHARAT, static_cast<unsigned long>(pos)));
}

/* A change begins. Its offset and what it removes are taken now; what it
   inserts can only be read once it is in, which is when the next change
   begins, a question or an edit comes from a reader, the editor reports a
   caret move, or the event loop turns, whichever is first; then the change
   is told, to a reader and through the editor's change signals. Every
   change begins so: the change before is then complete, and nothing else
   has moved the text since. (The editor would say when a change is in, but
   its own interface then counts the text up to it.) */
void EditorAccess::_modified(int pos, int type, int length) {
  if (!(type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE))) return;
  settle();
  mChange.waiting = true;
  mChange.heard = QAccessible::isActive();
  if (mChange.heard) {
    const EditorText t(mEditor);
    mChange.inserts = type & Sci::SC_MOD_BEFOREINSERT;
    mChange.pos = pos;
    mChange.length = length;
    mChange.offset = t.offsetAt(pos);
    mChange.removed = mChange.inserts ? QString() : t.text(pos, pos + length);
    mChange.lfAfter = _charAt(pos) == '\n';
  }
  if (mSettleQueued) return;
  mSettleQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        mSettleQueued = false;
        settle();
      },
      Qt::QueuedConnection);
}

void EditorAccess::settle() {
  if (!mChange.waiting) return;
  mChange.waiting = false;
  if (mChange.heard && QAccessible::isActive()) _announce();
  _changed();
}

void EditorAccess::_announce() {
  const long pos = mChange.pos;
  // A CR before the change, an LF right after it before or after: the
  // change made the two meet or parted them, and the index miscounts.
  if (pos > 0 && _charAt(pos - 1) == '\r' && (mChange.lfAfter || _charAt(pos) == '\n'))
    EditorText::recount(mEditor);
  const EditorText t(mEditor);
  mCaret = t.offsetAt(mEditor->SendScintilla(Sci::SCI_GETCURRENTPOS));
  if (mChange.inserts) {
    QAccessibleTextInsertEvent ev(mEditor, mChange.offset, t.text(pos, pos + mChange.length));
    ev.setCursorPosition(mCaret);
    QAccessible::updateAccessibility(&ev);
  } else {
    QAccessibleTextRemoveEvent ev(mEditor, mChange.offset, mChange.removed);
    ev.setCursorPosition(mCaret);
    QAccessible::updateAccessibility(&ev);
  }
}

// Caret moves and selections, as the editor reports them when it paints.
void EditorAccess::_uiUpdated(int updated) {
  if (!(updated & Sci::SC_UPDATE_SELECTION) || !QAccessible::isActive()) return;
  settle();
  const EditorText t(mEditor);
  const long a = mEditor->SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const long b = mEditor->SendScintilla(Sci::SCI_GETSELECTIONEND);
  const int caret = t.offsetAt(mEditor->SendScintilla(Sci::SCI_GETCURRENTPOS));
  const int from = a == b ? caret : t.offsetAt(a), to = a == b ? caret : t.offsetAt(b);
  if ((from != to || mSelStart != mSelEnd) && (from != mSelStart || to != mSelEnd)) {
    QAccessibleTextSelectionEvent ev(mEditor, from, to);
    ev.setCursorPosition(caret);
    QAccessible::updateAccessibility(&ev);
  }
  if (caret != mCaret) {
    QAccessibleTextCursorEvent ev(mEditor, caret);
    QAccessible::updateAccessibility(&ev);
  }
  mCaret = caret;
  mSelStart = from;
  mSelEnd = to;
}
