#include "jexa/consolewidget.h"

#include <QByteArray>
#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <functional>

#include <Qsci/qscilexerlua.h>

#include "jexa/editoraccessible.h"
#include "jexa/jxlexer.h"

// The dark editor look shared by the console and the prompt.
static void setDarkMargins(QsciScintilla* e) {
  e->setTabWidth(2);
  e->setMarginWidth(1, 0);
  e->setMarginWidth(2, 8);
  e->setCaretForegroundColor(QColor("#959595"));
  e->setMarginsBackgroundColor(QColor("#272727"));
  e->setMarginsForegroundColor(QColor("#959595"));
}

namespace {

/* The console's editor, which tells the console when a key, a click or drag
   of the mouse, or a turn of the wheel begins and ends: each may take the
   view away from the end or make a selection. It has no meta-object of its
   own, so to Qt it is still a QsciScintilla. */
class ConsoleEditor : public QsciScintilla {
public:
  std::function<void()> inputStarts, inputEnds;

  // The left button went down on the text and is not up yet: a selection
  // may be on its way from where it went down.
  bool buttonHeld() const { return mButtonHeld && (QGuiApplication::mouseButtons() & Qt::LeftButton); }

  /* Ends a press whose release went to another window (a modal box that
     came up meanwhile takes it) as if the button came up where the mouse
     was last seen. Till then the editor takes the button for held: every
     tick of its drag scroll and every move of the mouse over it selects from
     where the cursor is to there, and the view stops following. */
  void endLostPress() {
    if (mButtonHeld && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) _release();
  }

protected:
  void keyPressEvent(QKeyEvent* e) override {
    endLostPress();
    inputStarts();
    QsciScintilla::keyPressEvent(e);
    inputEnds();
  }
  void wheelEvent(QWheelEvent* e) override {
    endLostPress();
    inputStarts();
    QsciScintilla::wheelEvent(e);
    inputEnds();
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      if (mButtonHeld) _release();  // the last release never came here
      inputStarts();
      mButtonHeld = true;
      mLastPoint = e->pos();
    }
    QsciScintilla::mousePressEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      mButtonHeld = true;
      mLastPoint = e->pos();
    }
    QsciScintilla::mouseDoubleClickEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    endLostPress();
    if (mButtonHeld) mLastPoint = e->pos();
    QsciScintilla::mouseMoveEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QsciScintilla::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    mButtonHeld = false;
    inputEnds();
  }

private:
  void _release() {
    QMouseEvent up(QEvent::MouseButtonRelease, mLastPoint, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    mouseReleaseEvent(&up);
  }

  bool mButtonHeld = false;
  QPoint mLastPoint;  // of the mouse while the button is held
};

}  // namespace

ConsoleWidget::ConsoleWidget(QWidget* parent)
    : QWidget(parent),
      mConsole(new ConsoleEditor),
      mEndPending(false),
      mFollowing(true),
      mInputTop(0),
      mInputSelecting(false),
      mBarAction(false) {
  // No command names: the console's keyword set 5 stays empty.
  mConsole->setLexer(new JXLexer(mConsole));
  mConsole->setObjectName("console");
  setDarkMargins(mConsole);
  mConsole->setWrapMode(QsciScintilla::WrapCharacter);
  // With annotations shown, every insertion wraps its lines at once to
  // know their heights; the console has none, and painting wraps them.
  mConsole->setAnnotationDisplay(QsciScintilla::AnnotationHidden);
  // The editor keeps the layout of every line it ever wrapped unless told
  // otherwise; the lines in view are enough.
  mConsole->SendScintilla(QsciScintilla::SCI_SETLAYOUTCACHE, QsciScintilla::SC_CACHE_PAGE);
  mConsole->setReadOnly(true);
  mConsole->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 0L);
  mAccess = new EditorAccess(mConsole, EditorAccess::Changes::Told);
  // What a reader says the text is, as the dock around it is titled. Named
  // once its interface is the console's own: naming tells a reader, and Qt
  // keeps the first interface it makes for a widget.
  mConsole->setAccessibleName(tr("Console"));
  // Until a paint finds the end already at the bottom: each one wraps the
  // lines in view, and a scroll bar that comes or goes rewraps them.
  connect(mConsole, &QsciScintillaBase::SCN_PAINTED, this, [this] {
    if (!mEndPending || !_follows()) return;
    const long top = mConsole->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    _showEnd();
    mEndPending = mConsole->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE) != top;
  });
  ConsoleEditor* editor = static_cast<ConsoleEditor*>(mConsole);
  editor->inputStarts = [this] { _inputStarts(); };
  editor->inputEnds = [this] { _inputEnds(); };
  // The scroll bar's arrows, page areas, handle and wheel. The editor takes
  // each new value first (it connected first), then the console sees where
  // the view went; a move that changes nothing sends no value.
  QScrollBar* bar = mConsole->verticalScrollBar();
  connect(bar, &QAbstractSlider::actionTriggered, this,
          [this, bar] { mBarAction = bar->sliderPosition() != bar->value(); });
  connect(bar, &QAbstractSlider::valueChanged, this, [this] {
    if (!mBarAction) return;
    mBarAction = false;
    mFollowing = !_selecting() && _endInView();
  });
  QVBoxLayout* layout = new QVBoxLayout;
  layout->addWidget(mConsole);
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  mConsole->resize(mConsole->minimumSize());
}

long ConsoleWidget::_send(unsigned msg, unsigned long w, long l) { return mConsole->SendScintilla(msg, w, l); }

long ConsoleWidget::_line(long pos) { return _send(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)); }

void ConsoleWidget::_restyleByte(long pos, int style) {
  _send(QsciScintilla::SCI_STARTSTYLING, static_cast<unsigned long>(pos));
  _send(QsciScintilla::SCI_SETSTYLING, 1, style);
}

/* After a change the editor keeps a line's layout only where the style its
   line end had when the line was laid out is the style of the line's last
   character (the default style for an empty line). The lexer gives a line
   end a style of its own, so a long line in view had its whole length
   measured again after each print. Line ends from position from on, but
   that of line keep, get the style the editor looks for: every style has
   the same paper, so nothing shows. */
void ConsoleWidget::_matchLineEnds(long from, long keep) {
  const long length = _send(QsciScintilla::SCI_GETLENGTH);
  const long lastLine = mConsole->lines() - 1;  // ends the text, no line end
  long line = _send(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(from));
  mLastEnd = LineEnd();
  QByteArray styled(2 * (length - from) + 2, '\0');
  mConsole->SendScintilla(QsciScintilla::SCI_GETSTYLEDTEXT, from, length, styled.data());
  QByteArray styles(length - from, '\0');
  for (int i = 0; i < styles.size(); ++i) styles[i] = styled[2 * i + 1];
  auto styleAt = [&](long pos) {
    return pos >= from ? int(static_cast<unsigned char>(styles[int(pos - from)]))
                       : int(_send(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
  };
  bool changed = false;
  for (; line < lastLine; ++line) {
    const long start = _send(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = _send(QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const long eol = _send(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1)) - 1;
    const int want = end > start ? styleAt(end - 1) : 0;
    const int lexed = styleAt(eol);
    if (lexed == want || line == keep) continue;
    styles[int(eol - from)] = static_cast<char>(want);
    changed = true;
    if (line == lastLine - 1) mLastEnd = {eol, lexed, want, true};
  }
  if (changed) {
    _send(QsciScintilla::SCI_STARTSTYLING, static_cast<unsigned long>(from));
    mConsole->SendScintilla(QsciScintilla::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()), styles.constData());
  }
  // All is styled: the lexer must not go on after a restyled line end.
  _send(QsciScintilla::SCI_STARTSTYLING, static_cast<unsigned long>(length));
}

/* Whether the lexer went on in a string in quotes over the end of the line:
   a backslash escapes the line end (the last of an odd number of them; the
   others escape each other), or a \z before it skips white space up to the
   next text (the lexer marks the lines it skips so in their line state). */
bool ConsoleWidget::_carriesString(long line) {
  const long start = _send(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  const long end = _send(QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
  const bool skipsSpace = _send(QsciScintilla::SCI_GETLINESTATE, static_cast<unsigned long>(line)) & 0x100;
  if (end == start) return skipsSpace;
  const long style = _send(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(end - 1));
  if (style != QsciLexerLua::String && style != QsciLexerLua::Character && style != QsciLexerLua::UnclosedString)
    return false;
  if (skipsSpace) return true;
  long p = end;
  while (p > start && _send(QsciScintilla::SCI_GETCHARAT, static_cast<unsigned long>(p - 1)) == '\\') --p;
  return (end - p) % 2 == 1;
}

/* The lexer ends a string in single quotes that is still open where the text
   ends, and colours all of it, from its quote, as unfinished; the text that
   comes next may end it otherwise. For a string carried over line ends into
   the given line that is every line it spans, not only the line the lexer
   would go on from: the quote it starts with, or -1 where none is carried
   into the line. */
long ConsoleWidget::_carriedStringStart(long line) {
  long first = line;
  while (first > 0 && _carriesString(first - 1)) --first;
  if (first == line) return -1;
  const long start = _send(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
  long q = _send(QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(first));
  if (q == start) return -1;
  const long style = _send(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(q - 1));
  while (q > start && _send(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(q - 1)) == style) --q;
  const long c = _send(QsciScintilla::SCI_GETCHARAT, static_cast<unsigned long>(q));
  return c == '\'' || c == '"' ? q : -1;
}

/* Colours from a string's quote to the end. The lexer starts from the style
   before where it starts; before a quote that opens a string nothing is
   open, so it starts as from the default style, and the style before is
   given back after. */
void ConsoleWidget::_colouriseFromQuote(long quote) {
  const int before = quote > 0 ? int(_send(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(quote - 1))) : 0;
  if (quote > 0) _restyleByte(quote - 1, QsciLexerLua::Default);
  _send(QsciScintilla::SCI_COLOURISE, static_cast<unsigned long>(quote), -1);
  if (quote > 0) _restyleByte(quote - 1, before);
}

/* Appends text (append works on a read-only editor). The editor's count of
   UTF-16 units per line, which a reader's offsets come from, misses the LF
   of a CR LF pair when the LF is inserted after the CR is in: then the CR
   comes again with the text, and the one held is removed after, so that
   the pair goes in whole and no line is lost meanwhile. Where the held CR
   was the end of the text, anchor and caret stay there. */
void ConsoleWidget::_insertAtEnd(const QString& text) {
  const long end = _send(QsciScintilla::SCI_GETLENGTH);
  if (!text.startsWith(QLatin1Char('\n')) || end == 0 ||
      _send(QsciScintilla::SCI_GETCHARAT, static_cast<unsigned long>(end - 1)) != '\r') {
    mConsole->append(text);
    return;
  }
  const long anchor = _send(QsciScintilla::SCI_GETANCHOR), caret = _send(QsciScintilla::SCI_GETCURRENTPOS);
  mConsole->append(QLatin1Char('\r') + text);
  const long readOnly = _send(QsciScintilla::SCI_GETREADONLY);
  _send(QsciScintilla::SCI_SETREADONLY, 0);
  _send(QsciScintilla::SCI_DELETERANGE, static_cast<unsigned long>(end - 1), 1);
  _send(QsciScintilla::SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
  if (anchor == end) _send(QsciScintilla::SCI_SETANCHOR, static_cast<unsigned long>(end));
  if (caret == end) _send(QsciScintilla::SCI_SETCURRENTPOS, static_cast<unsigned long>(end));
}

// One append per piece: pieces are not gathered into lines. While the view
// follows the end, the cursor goes to the start of the last line.
void ConsoleWidget::_append(const QString& text) {
  // Before the cursor moves: a lost press would select from there.
  static_cast<ConsoleEditor*>(mConsole)->endLostPress();
  // The lexer goes on from the style of the line end before the last line:
  // that one has the lexer's style back until a line is ended after it.
  if (mLastEnd.matching) _restyleByte(mLastEnd.pos, mLastEnd.lexed);
  mLastEnd.matching = false;
  const long lastLine = mConsole->lines() - 1;
  long from = _send(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine));
  _insertAtEnd(text);
  // The lexer goes on from the start of the line that the styled text ends
  // in, as when painting: a line feed right after a lone CR makes one line
  // end of the two, and the CR's line is then to be coloured again.
  from = _send(QsciScintilla::SCI_POSITIONFROMLINE,
               static_cast<unsigned long>(_line(std::min(from, _send(QsciScintilla::SCI_GETENDSTYLED)))));
  // Or from the quote of a string carried over line ends into that line.
  const long quote = _carriedStringStart(_line(from));
  // What ends no line is coloured when painted; new lines here and now, for
  // their line ends to match before they are laid out. A carried string is
  // coloured at once: a paint would go on from the line start only.
  if (mConsole->lines() - 1 > lastLine || quote >= 0) {
    if (quote >= 0) {
      _colouriseFromQuote(quote);
      from = _send(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(_line(quote)));
    } else {
      _send(QsciScintilla::SCI_COLOURISE, static_cast<unsigned long>(from), -1);
    }
    // Ending in a lone CR, the text may yet go on with a line feed: the line
    // end before the CR's line keeps the lexer's style. One coloured again
    // has the lexer's style now, and is matched below.
    const long keep = text.endsWith(QLatin1Char('\r')) ? mConsole->lines() - 3 : -1;
    if (mLastEnd.pos >= 0 && mLastEnd.pos < from && _line(mLastEnd.pos) != keep)
      _restyleByte(mLastEnd.pos, mLastEnd.matched);
    _matchLineEnds(from, keep);
  }
  // While the user reads back, view, cursor and selection stay.
  if (_follows()) {
    mConsole->setCursorPosition(mConsole->lines() - 1, 0);
    _showEnd();
    // New lines are wrapped when they are painted, which makes them taller
    // than the scroll above took them for and can push the end out of view.
    mEndPending = true;
  }
  mAccess->appended(text);
}

// Scrolled to the bottom: the end of the text shows on the last line of the
// view, and the start of the last line with it where the line fits.
void ConsoleWidget::_showEnd() {
  mConsole->SendScintilla(QsciScintilla::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(INT_MAX));
}

// Whether the view is scrolled to the bottom, counted in lines on screen as
// the editor counts them: no line of the text lies below the view.
bool ConsoleWidget::_endInView() {
  const unsigned long last = static_cast<unsigned long>(mConsole->lines() - 1);
  const long bottom = _send(QsciScintilla::SCI_VISIBLEFROMDOCLINE, last) + _send(QsciScintilla::SCI_WRAPCOUNT, last);
  return _send(QsciScintilla::SCI_GETFIRSTVISIBLELINE) >= bottom - _send(QsciScintilla::SCI_LINESONSCREEN);
}

// The user holds a selection, or is making one with the mouse.
bool ConsoleWidget::_selecting() {
  return !_send(QsciScintilla::SCI_GETSELECTIONEMPTY) || static_cast<ConsoleEditor*>(mConsole)->buttonHeld();
}

bool ConsoleWidget::_follows() { return mFollowing && !_selecting(); }

void ConsoleWidget::_inputStarts() {
  mInputTop = _send(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
  mInputSelecting = _selecting();
}

/* Following is decided anew once the user has moved the view or made,
   changed or cleared a selection; a click or key that did neither keeps
   it, even while the end is out of view for a moment (the window was just
   made smaller, or new lines are not laid out yet). */
void ConsoleWidget::_inputEnds() {
  if (_send(QsciScintilla::SCI_GETFIRSTVISIBLELINE) == mInputTop && !mInputSelecting && !_selecting()) return;
  mFollowing = !_selecting() && _endInView();
}

void ConsoleWidget::print(QString p) { _append(p); }

void ConsoleWidget::error(QString p) { _append(p); }

void ConsoleWidget::processCommand(QString cmd) {
  _append("> " + cmd + "\n");
  emit emitCommand(cmd);
}

void ConsoleWidget::textChanged() {}

void ConsoleWidget::cursorPositionChanged(int, int) {}

// The console has no prompt line whose selection would need keeping.
void ConsoleWidget::selectionChanged() {}

void ConsoleWidget::linesChanged() {}

CommandLineWidget::CommandLineWidget(QWidget* parent) : QsciScintilla(parent), mPromptLength(2) {
  setObjectName("commandline");
  QsciLexer* lexer = new JXLexer(this);
  setLexer(lexer);
  // One line of the lexer's base font.
  int h = QFontMetrics(lexer->QsciLexer::defaultFont()).height();
  setText("> ");
  setCursorPosition(0, mPromptLength);
  connect(this, &QsciScintilla::selectionChanged, this, &CommandLineWidget::selectionChanged);
  connect(this, &QsciScintilla::cursorPositionChanged, this,
          &CommandLineWidget::cursorPositionChanged);
  setDarkMargins(this);
  setMaximumSize(maximumWidth(), h);
  setMinimumSize(0, h);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CommandLineWidget::keyPressEvent(QKeyEvent* event) {
  int line, index;
  getCursorPosition(&line, &index);
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
      if (index > mPromptLength) QsciScintilla::keyPressEvent(event);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      QString command = text(0).mid(mPromptLength);
      if (!command.isEmpty()) emit emitCommand(command);
      setText("> ");
      setCursorPosition(0, mPromptLength);
      break;
    }
    case Qt::Key_Up:
      break;
    default:
      if (index >= mPromptLength) QsciScintilla::keyPressEvent(event);
  }
}

void CommandLineWidget::cursorPositionChanged(int line, int index) {
  if (index < mPromptLength)
    setCursorPosition(0, mPromptLength);
  else if (line != 0)
    setCursorPosition(0, index);
}

void CommandLineWidget::selectionChanged() {
  int lineFrom, indexFrom, lineTo, indexTo;
  getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  if (lineFrom < 0) return;  // no selection
  if (lineFrom == 0 && lineTo == 0 && indexFrom >= mPromptLength && indexTo >= mPromptLength)
    return;
  setSelection(0, std::max(indexFrom, mPromptLength), 0, std::max(indexTo, mPromptLength));
}
