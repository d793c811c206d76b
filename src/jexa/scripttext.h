#ifndef JEXA_SCRIPTTEXT_H
#define JEXA_SCRIPTTEXT_H

#include <QByteArray>
#include <QString>

/* What a script file's bytes show in a tab, and the bytes a tab's text is
   written as. Scripts are UTF-8 both ways, so a file opened and saved keeps
   its bytes, but for its line ends: Lua ends a line at LF, CR, CR LF or
   LF CR (a pair of two different line end characters counts once; CR CR
   is two), and each comes in as one line feed, so the editor's lines are
   the ones Lua counts and names in its messages. */
struct ScriptText {
  QString text;
  bool byteOrderMark = false;  // the bytes began with UTF-8's: the text leaves it out
  bool cutAtNul = false;       // the text ends at the first NUL byte
  bool notUtf8 = false;        // some bytes before it are not UTF-8: each shows as U+FFFD
  bool utf16 = false;          // the bytes begin with a UTF-16 byte order mark

  // The text is all the file holds: a save of it replaces nothing unseen.
  bool whole() const { return !cutAtNul && !notUtf8; }
  // Why it is not, to follow the file's name ("is not UTF-8"); empty when
  // it is.
  QString problem() const;
  // What a save of the text does to what the tab could not show, as the
  // sentence that says what Yes does in the question before it; empty
  // when the text is whole.
  QString lossOnSave() const;
};

ScriptText scriptTextOf(const QByteArray& bytes);
QByteArray scriptBytesOf(const QString& text, bool byteOrderMark);

#endif
