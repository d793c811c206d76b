// Editor tabs and script files of the main window: one QsciScintilla per
// tab, all coloured by one shared lexer; opening, saving and closing
// scripts; the Examples menu; Undo, Redo and line numbers.
//
// Scripts are UTF-8 both ways, so a file opened and saved keeps its bytes
// (but for its line ends, each of which comes in as one line feed). A tab
// that has never been saved records an empty path, so Save asks for a name
// instead of writing a placeholder into the working folder. Made the active
// script, such a tab waits for that first save to run. One file is open in
// one tab at most, whichever spelling of its path or hard link reached it.
//
// A save writes the file in place, so it stays the user's file, and asks
// first when another program changed it since the tab last read or wrote
// it. A load of an unmodified tab whose file was changed shows the file's
// text first, so what runs is what the tab shows.

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTextCodec>

#include <iostream>

#include <Qsci/qsciscintilla.h>

#include "jexa/editoraccessible.h"
#include "jexa/filepath.h"
#include "jexa/jxlexer.h"
#include "jexa/mainwindow.h"
#include "jexa/scriptmodule.h"
#include "jx/common/rewrite.h"

namespace {

const char* const kUnnamed = "unnamed.lua";

// The tab title of a path: its file name; a tab never saved is unnamed.
QString fileTitle(const QString& path) {
  return path.isEmpty() ? QString::fromLatin1(kUnnamed) : QFileInfo(path).fileName();
}

QString lineNumbersWidth() { return QStringLiteral("9999"); }

// Save As writes scripts, as the dialog's filter says: the module system
// finds only files that end in ".lua", so any other name gets that suffix.
// The suffix is the file name's; a dot in a folder's name does not count.
QString withScriptSuffix(const QString& path) {
  // A suffix in capitals is one too: the name is refused with that reason.
  return QFileInfo(path).fileName().endsWith(QStringLiteral(".lua"), Qt::CaseInsensitive)
             ? path
             : path + QStringLiteral(".lua");
}

// Lua ends a line at LF, CR, CR LF or LF CR (a pair of two different line
// end characters counts once; CR CR is two): each comes in as one line
// feed, so the editor's lines are the ones Lua counts and names in its
// messages. Inside long strings Lua reads them as line feeds too.
QByteArray withLineFeeds(const QByteArray& bytes) {
  if (!bytes.contains('\r')) return bytes;
  QByteArray out;
  out.reserve(bytes.size());
  for (int i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    out += '\n';
    if (i + 1 < bytes.size() && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n') && bytes[i + 1] != c) ++i;
  }
  return out;
}

// Set on an editor whose file began with a UTF-8 byte order mark: the
// editor's text drops it, writing puts it back.
const char* const kByteOrderMark = "jexaByteOrderMark";

// Set on an editor to the digest of the bytes it last read from its file or
// wrote to it: the file changed since when its bytes give another digest. A
// touch, or another program writing the same bytes, is no change.
const char* const kFileDigest = "jexaFileDigest";

QByteArray digest(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// The bytes of the file at path, or a null array when it cannot be read.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  QByteArray bytes = file.readAll();
  if (bytes.isNull()) bytes = QByteArray("");  // empty, but read
  return bytes;
}

// The file at path holds other bytes than the editor last read or wrote.
// One that cannot be read, or is gone, holds nobody's work to lose.
bool changedOnDisk(const QWidget* editor, const QString& path, QByteArray* bytes) {
  const QVariant known = editor->property(kFileDigest);
  *bytes = fileBytes(path);
  return known.isValid() && !bytes->isNull() && digest(*bytes) != known.toByteArray();
}

// The script text of a file's bytes: up to the first NUL, decoded as UTF-8.
QString scriptText(QByteArray bytes, const QString& path) {
  const int nul = bytes.indexOf('\0');
  if (nul >= 0) {
    bytes.truncate(nul);
    std::cerr << "Warning: " << QFile::encodeName(path).constData() << " holds a NUL byte; its text was cut there."
              << std::endl;
  }
  QTextCodec::ConverterState state;
  QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
  // An unfinished character at the end is kept back for more bytes that
  // never come: show it as the bytes of one in the middle are shown.
  if (state.remainingChars > 0) text += QString(state.remainingChars, QChar(QChar::ReplacementCharacter));
  if (state.invalidChars > 0 || state.remainingChars > 0)
    std::cerr << "Warning: " << QFile::encodeName(path).constData()
              << " is not UTF-8; saving it replaces the bytes that are not." << std::endl;
  return text;
}

}  // namespace

void MainWindow::newEditor(QFile* file) {
  QsciScintilla* editor = new QsciScintilla();
  // What a screen reader reads and hears of the tab, before anything asks.
  EditorAccess* access = new EditorAccess(editor, EditorAccess::Changes::Watched);
  if (!mLexer) {
    mLexer = new JXLexer(this);
    mLexer->mKeywords = mKeywordSet;
  }
  editor->setUtf8(true);
  editor->setLexer(mLexer);
  editor->setTabWidth(2);
  editor->setAutoIndent(true);
  editor->setMarginLineNumbers(1, true);
  if (findChild<QAction*>(QStringLiteral("actionShowLineNumbers"))->isChecked())
    editor->setMarginWidth(1, lineNumbersWidth());
  else
    editor->setMarginWidth(1, 0);
  editor->setMarginWidth(2, 8);
  editor->setWrapMode(QsciScintilla::WrapCharacter);
  editor->setCaretForegroundColor(QColor(QStringLiteral("#959595")));
  editor->setMarginsBackgroundColor(QColor(QStringLiteral("#272727")));
  editor->setMarginsForegroundColor(QColor(QStringLiteral("#959595")));

  if (file) {
    // Not text mode, which drops every CR, lone ones too.
    const bool opened = file->open(QIODevice::ReadOnly);
    if (opened) {
      const QString path = cleanFilePath(file->fileName());
      mEditors->addTab(editor, fileTitle(path));
      // Before the connection below, so it is no change.
      const QByteArray bytes = file->readAll();
      editor->setProperty(kByteOrderMark, bytes.startsWith("\xEF\xBB\xBF"));
      editor->setProperty(kFileDigest, digest(bytes));
      editor->setText(scriptText(withLineFeeds(bytes), path));
      access->settle();
      mEditorFilePaths.insert(editor, path);
    }
    delete file;
    if (!opened) {
      delete editor;
      editor = nullptr;
    }
  } else {
    mEditors->addTab(editor, QString::fromLatin1(kUnnamed));
    mEditorFilePaths.insert(editor, QString());
  }
  if (editor) {
    mEditors->setCurrentWidget(editor);
    connect(editor, &QsciScintilla::textChanged, this, &MainWindow::textChanged);
    // The editor leaves the point it was opened or written at as the change
    // that does so is in, before the call that made it returns: the tab is
    // marked before anything can close or save it.
    connect(editor, &QsciScintilla::modificationChanged, this, [this, editor](bool modified) {
      if (modified) _markUnsaved(editor);
    });
  }
  if (!mActiveScriptEditor) makeCurrentScriptActive();
}

void MainWindow::newFile() { newEditor(nullptr); }

void MainWindow::open() { openFile(QString()); }

void MainWindow::openFile(const QString& path) {
  QStringList paths;
  if (path.isNull())
    paths = QFileDialog::getOpenFileNames(this, tr("Open File"), _scriptsFolder(),
                                          QStringLiteral("jexa scripts (*.lua)"));
  else
    paths << path;
  for (const QString& p : paths) {
    const int found = _tabOfFile(p);
    if (found >= 0)
      mEditors->setCurrentIndex(found);
    else
      newEditor(new QFile(p));
  }
}

int MainWindow::_tabOfFile(const QString& path) const {
  // An unsaved new tab's empty path names no file and matches nothing.
  for (int i = 0; i < mEditors->count() && !path.isEmpty(); ++i) {
    const QString open = mEditorFilePaths.value(mEditors->widget(i));
    if (!open.isEmpty() && sameFile(open, path)) return i;
  }
  return -1;
}

void MainWindow::openExample() {
  if (QAction* action = qobject_cast<QAction*>(sender())) openFile(action->data().toString());
}

void MainWindow::buildExamplesMenu() {
  QMenu* menuFile = findChild<QMenu*>(QStringLiteral("menuFile"));
  QMenu* examples = menuFile ? menuFile->findChild<QMenu*>(QStringLiteral("menuExamples")) : nullptr;
  if (!examples) return;
  examples->clear();
  // clear() leaves the submenus of an earlier build alive.
  qDeleteAll(examples->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));

  const QString tree = _scriptsFolder() + QStringLiteral("ex");
  const QStringList folders =
      QDir(tree).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : folders) {
    const QString folder = tree + QStringLiteral("/") + name;
    QMenu* submenu = new QMenu(name, examples);
    const QStringList scripts =
        QDir(folder).entryList(QStringList(QStringLiteral("*.lua")), QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& script : scripts) {
      QAction* action = new QAction(script.left(script.size() - 4), submenu);
      // Clean, as a tab records it.
      action->setData(cleanFilePath(folder + QStringLiteral("/") + script));
      connect(action, &QAction::triggered, this, &MainWindow::openExample);
      submenu->addAction(action);
    }
    examples->addMenu(submenu);
  }
}

// The editor that changed, which need not be the tab in front: a reader or
// a dictation tool edits any.
void MainWindow::textChanged() {
  QWidget* editor = sender() ? qobject_cast<QWidget*>(sender()) : mEditors->currentWidget();
  _markUnsaved(editor);
}

/* A tab is unsaved once its editor has left the point it was last opened or
   written at (a save sets that point anew). Text set by the window that the
   tab then holds as saved is no change to mark, however late it is told. */
void MainWindow::_markUnsaved(QWidget* editor) {
  const int index = editor ? mEditors->indexOf(editor) : -1;
  auto* e = qobject_cast<QsciScintilla*>(editor);
  // Asked of the text itself: the editor's own flag stays set through
  // setText, which makes the text it sets the point.
  if (index < 0 || !e || !e->SendScintilla(QsciScintilla::SCI_GETMODIFY) || mUnsavedEditors.contains(editor)) return;
  mUnsavedEditors.insert(editor);
  mEditors->setTabText(index, fileTitle(mEditorFilePaths.value(editor)) + QStringLiteral("*"));
}

bool MainWindow::saveFile(QsciScintilla* editor, QString path) {
  // In place: the file stays the one it was, with its other links, owner
  // and mode, in a folder that may take no new file; a failed write puts
  // the old bytes back.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QByteArray bytes = editor->text().toUtf8();
  if (editor->property(kByteOrderMark).toBool()) bytes.prepend("\xEF\xBB\xBF");
  std::string reason;
  const bool written = jx::rewriteFile(QFile::encodeName(path).toStdString(), bytes.toStdString(), &reason);
  QApplication::restoreOverrideCursor();
  if (!written) {
    QMessageBox::warning(this, tr("Application"),
                         tr("Cannot write file %1:\n%2.").arg(path, QString::fromLocal8Bit(reason.c_str())),
                         QMessageBox::Ok);
    return false;
  }
  editor->setProperty(kFileDigest, digest(bytes));
  mEditors->setTabText(mEditors->indexOf(editor), fileTitle(path));
  // What the file now holds: the next change leaves it.
  editor->setModified(false);
  return true;
}

bool MainWindow::_mayOverwrite(QWidget* editor, const QString& path) {
  QByteArray bytes;
  if (!changedOnDisk(editor, path, &bytes)) return true;
  return QMessageBox::question(this, tr("File changed on disk"),
                               tr("%1 was changed on disk since this tab last read or wrote it; overwrite it "
                                  "with the tab's text?")
                                   .arg(path),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void MainWindow::_takeChangedFile(QWidget* widget) {
  QsciScintilla* editor = qobject_cast<QsciScintilla*>(widget);
  const QString path = mEditorFilePaths.value(widget);
  QByteArray bytes;
  if (!editor || path.isEmpty() || mUnsavedEditors.contains(widget) || !changedOnDisk(editor, path, &bytes)) return;
  editor->setProperty(kByteOrderMark, bytes.startsWith("\xEF\xBB\xBF"));
  editor->setProperty(kFileDigest, digest(bytes));
  const QString text = scriptText(withLineFeeds(bytes), path);
  if (text == editor->text()) return;  // other line ends only
  int line = 0, index = 0;
  editor->getCursorPosition(&line, &index);
  // One step, so Undo brings back what the tab showed.
  const QByteArray utf8 = text.toUtf8();
  editor->beginUndoAction();
  editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, 0UL);
  editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
  editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()),
                        utf8.constData());
  editor->endUndoAction();
  line = qMin(line, editor->lines() - 1);
  QString kept = editor->text(line);
  while (kept.endsWith(QLatin1Char('\n'))) kept.chop(1);
  editor->setCursorPosition(line, qMin(index, kept.size()));
  // The tab holds its file's text: nothing of it is unsaved, and the point
  // the editor counts changes from is this text.
  editor->setModified(false);
  mUnsavedEditors.remove(editor);
  mEditors->setTabText(mEditors->indexOf(editor), fileTitle(path));
  std::cout << QFile::encodeName(path).constData()
            << " was changed on disk: its tab now shows the text on disk, which is what runs.\n"
            << std::flush;
}

void MainWindow::_sayRunsChangedFile(QWidget* editor) {
  const QString path = mEditorFilePaths.value(editor);
  QByteArray bytes;
  if (!editor || path.isEmpty() || !mUnsavedEditors.contains(editor) || !changedOnDisk(editor, path, &bytes)) return;
  // The tab keeps its edits, so what runs is not what it shows: say so.
  std::cout << QFile::encodeName(path).constData()
            << " was changed on disk since this tab last read or wrote it: what runs is the text on disk, not the "
               "tab with its edits.\n"
            << std::flush;
}

bool MainWindow::_saveEditor(QWidget* editor) {
  if (!mEditorFilePaths.contains(editor)) return !mUnsavedEditors.contains(editor);
  const QString path = mEditorFilePaths.value(editor);
  if (path.isEmpty()) {
    mEditors->setCurrentWidget(editor);
    _saveEditorAs(editor);
  } else if (_mayOverwrite(editor, path) && saveFile(static_cast<QsciScintilla*>(editor), path)) {
    mUnsavedEditors.remove(editor);
  }
  return !mUnsavedEditors.contains(editor);
}

bool MainWindow::_saveEditorAs(QWidget* editor) {
  // The window asks about replacing the file it will write, once the name
  // has its suffix and is known to load; the dialog would ask about the
  // name as typed, which may be another file.
  const QString typed = QFileDialog::getSaveFileName(this, tr("Save As..."), QString(),
                                                     QStringLiteral("jexa script (*.lua)"), nullptr,
                                                     QFileDialog::DontConfirmOverwrite);
  if (typed.isEmpty()) return false;
  const QString path = cleanFilePath(withScriptSuffix(typed));
  const ScriptModule module = scriptModule(path);
  if (!module.loads()) {
    QMessageBox::warning(this, tr("Save As..."), module.refusal, QMessageBox::Ok);
    return false;
  }
  // Two tabs on one file would each write their own text over the other's.
  const int holder = _tabOfFile(path);
  if (holder >= 0 && mEditors->widget(holder) != editor) {
    QMessageBox::warning(this, tr("Save As..."),
                         tr("%1 is open in another tab: save it there, or close that tab first.")
                             .arg(fileTitle(mEditorFilePaths.value(mEditors->widget(holder)))),
                         QMessageBox::Ok);
    return false;
  }
  if (QFileInfo::exists(path) &&
      QMessageBox::question(this, tr("Save As..."),
                            tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return false;
  if (!saveFile(static_cast<QsciScintilla*>(editor), path)) return false;
  mEditorFilePaths.insert(editor, path);
  mUnsavedEditors.remove(editor);
  return true;
}

bool MainWindow::_waitsForFirstSave(QWidget* editor) const {
  return editor == mActiveScriptEditor && mEditorFilePaths.value(editor).isEmpty();
}

void MainWindow::_sayWaitingForFirstSave() { std::cout << "The new script runs once it is saved.\n" << std::flush; }

void MainWindow::save() {
  QWidget* editor = mEditors->currentWidget();
  if (!editor) {
    QMessageBox::critical(this, tr("Application"), tr("No code to save!"), QMessageBox::Ok);
    return;
  }
  const bool waiting = _waitsForFirstSave(editor);
  _saveEditor(editor);
  if (waiting && !_waitsForFirstSave(editor)) reload();
}

void MainWindow::saveAs() {
  QWidget* editor = mEditors->currentWidget();
  if (!editor) {
    QMessageBox::critical(this, tr("Application"), tr("There is no open file to save!"), QMessageBox::Ok);
    return;
  }
  const bool waiting = _waitsForFirstSave(editor);
  if (_saveEditorAs(editor) && waiting) reload();
}

void MainWindow::closeFile() {
  // The active tab's universe cannot go while it runs; no tab goes meanwhile.
  if (!mGate.opens(UniverseGate::USER)) return;
  QWidget* editor = mEditors->currentWidget();
  if (!editor) {
    QMessageBox::critical(this, tr("Close"), tr("No selected file to close!"), QMessageBox::Ok);
    return;
  }
  if (mUnsavedEditors.contains(editor) &&
      QMessageBox::question(this, tr("Close"), tr("Script hasn't been saved, are you sure you want to close it?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes)
    return;
  mEditorFilePaths.remove(editor);
  if (editor == mActiveScriptEditor) {
    unload();
    mActiveScriptEditor = nullptr;
  }
  mEditors->removeTab(mEditors->indexOf(editor));
  mUnsavedEditors.remove(editor);
  delete editor;
}

void MainWindow::undo() {
  if (QsciScintilla* editor = qobject_cast<QsciScintilla*>(mEditors->currentWidget())) editor->undo();
}

void MainWindow::redo() {
  if (QsciScintilla* editor = qobject_cast<QsciScintilla*>(mEditors->currentWidget())) editor->redo();
}

void MainWindow::showLineNumbers(bool on) {
  for (int i = 0; i < mEditors->count(); ++i)
    if (QsciScintilla* editor = qobject_cast<QsciScintilla*>(mEditors->widget(i))) {
      if (on)
        editor->setMarginWidth(1, lineNumbersWidth());
      else
        editor->setMarginWidth(1, 0);
    }
}
