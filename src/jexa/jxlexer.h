#ifndef JEXA_JXLEXER_H
#define JEXA_JXLEXER_H

// Lua colouring for the script editors and the console: Scintilla's own Lua
// lexer, run with Jexa's dark colours and keyword sets. Set 5 holds the
// script command names, so calls of Jexa's interface stand out.

#include <QFont>
#include <Qsci/qscilexer.h>

class JXLexer : public QsciLexer {
  Q_OBJECT

 public:
  explicit JXLexer(QObject* parent = nullptr);

  const char* language() const override;
  const char* lexer() const override;
  QStringList autoCompletionWordSeparators() const override;
  const char* blockStart(int* style = nullptr) const override;
  int braceStyle() const override;
  const char* keywords(int set) const override;
  QString description(int style) const override;

  using QsciLexer::defaultColor;
  using QsciLexer::defaultEolFill;
  using QsciLexer::defaultFont;
  using QsciLexer::defaultPaper;
  QColor defaultColor(int style) const override;
  bool defaultEolFill(int style) const override;
  QFont defaultFont(int style) const override;
  QColor defaultPaper(int style) const override;

  void refreshProperties() override;

  bool foldCompact() const { return mFoldCompact; }
  // Sends "fold.compact" for the current value.
  void setCompactProp();

 public slots:
  virtual void setFoldCompact(bool fold);

 protected:
  bool readProperties(QSettings& qs, const QString& prefix) override;
  bool writeProperties(QSettings& qs, const QString& prefix) const override;

 private:
  bool mFoldCompact;
  QFont mDefaultFont;
  QFont mBoldFont;

 public:
  // Keyword set 5, space-separated, or null. Not owned: the main window's
  // keyword text, which lives as long as the window.
  const char* mKeywords;
};

#endif
