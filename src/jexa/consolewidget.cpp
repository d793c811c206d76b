#include "jexa/consolewidget.h"

#include <QColor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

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

ConsoleWidget::ConsoleWidget(QWidget* parent) : QWidget(parent), mConsole(new QsciScintilla) {
  // No command names: the console's keyword set 5 stays empty.
  mConsole->setLexer(new JXLexer(mConsole));
  mConsole->setObjectName("console");
  setDarkMargins(mConsole);
  mConsole->setWrapMode(QsciScintilla::WrapCharacter);
  mConsole->setReadOnly(true);
  QVBoxLayout* layout = new QVBoxLayout;
  layout->addWidget(mConsole);
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  mConsole->resize(mConsole->minimumSize());
}

// One append and one cursor move per piece: pieces are not gathered into
// lines, and the cursor at the start of the last line keeps the end in view.
void ConsoleWidget::_append(const QString& text) {
  mConsole->append(text);  // append works on a read-only editor
  mConsole->setCursorPosition(mConsole->lines() - 1, 0);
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
