#ifndef JEXA_CONSOLEWIDGET_H
#define JEXA_CONSOLEWIDGET_H

#include <QString>
#include <QWidget>

#include <Qsci/qsciscintilla.h>

class EditorAccess;
class QKeyEvent;

/* The console: a read-only, Lua-coloured editor that every captured piece of
   output is appended to as it comes. Output and errors look alike. Appends
   keep the end in view until the user scrolls away from it or selects, and
   again once the user is back at the end with nothing selected. */
class ConsoleWidget : public QWidget {
  Q_OBJECT
public:
  explicit ConsoleWidget(QWidget* parent = nullptr);

signals:
  void emitCommand(QString command);

public slots:
  // Echoes "> cmd" on a line of its own, then emits emitCommand(cmd).
  void processCommand(QString cmd);
  void print(QString p);
  void error(QString p);
  void textChanged();
  void cursorPositionChanged(int line, int index);
  void selectionChanged();
  void linesChanged();

private:
  void _append(const QString& text);
  void _insertAtEnd(const QString& text);
  bool _carriesString(long line);
  long _carriedStringStart(long line);
  void _colouriseFromQuote(long quote);
  void _showEnd();
  bool _endInView();
  bool _selecting();
  bool _follows();
  void _inputStarts();
  void _inputEnds();
  long _send(unsigned msg, unsigned long w = 0, long l = 0);
  long _line(long pos);
  void _restyleByte(long pos, int style);
  void _matchLineEnds(long from, long keep);

  QsciScintilla* mConsole;
  EditorAccess* mAccess;  // what a screen reader is told
  bool mEndPending;  // paints scroll to the end until one finds it there
  // Whether appends keep the end in view: the user last left the view at
  // the end, or never moved it. Where the view was and whether there was a
  // selection when the user's last key, click or wheel turn began.
  bool mFollowing;
  long mInputTop;
  bool mInputSelecting;
  bool mBarAction;  // the user moves the scroll bar
  // The last byte of the text's last line end, if restyled: the lexer's
  // style for it, the matching one, and which of them it has.
  struct LineEnd {
    long pos = -1;
    int lexed = 0, matched = 0;
    bool matching = false;
  } mLastEnd;
};

/* A one-line prompt: what the user types behind "> " is emitted as a command
   on Return, and the prompt itself cannot be edited or selected. */
class CommandLineWidget : public QsciScintilla {
  Q_OBJECT
public:
  explicit CommandLineWidget(QWidget* parent = nullptr);

signals:
  void emitCommand(QString command);

public slots:
  void cursorPositionChanged(int line, int index);
  void selectionChanged();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  int mPromptLength;
};

#endif
