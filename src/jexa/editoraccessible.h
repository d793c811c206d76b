#ifndef JEXA_EDITORACCESSIBLE_H
#define JEXA_EDITORACCESSIBLE_H

#include <QAccessible>
#include <QObject>
#include <QString>

class QsciScintillaBase;

/* What assistive technology gets of a console's editor: a text interface of
   the console's own, which answers from the editor's line index (the
   editor's own interface counts from the start of the text at every
   insertion, caret move and question), and word of appended text, of caret
   moves and of selections while it runs. While none runs, nothing is kept
   or announced. Lives as the editor's child; one per console. */
class EditorAccess : public QObject, public QAccessible::ActivationObserver {
  Q_OBJECT
public:
  explicit EditorAccess(QsciScintillaBase* editor);
  ~EditorAccess() override;

  // Tells of text just appended at the end.
  void appended(const QString& text);
  void accessibilityActiveChanged(bool active) override;

private:
  void _uiUpdated(int updated);

  QsciScintillaBase* mEditor;
  int mCaret = -1, mSelStart = 0, mSelEnd = 0;  // as last told
};

#endif
