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
// A save replaces the file whole, or writes it in place where a new file
// would not stay the user's file (jx/common/savefile.h), and asks first
// when the file may hold bytes the tab never showed: another program
// changed it since the tab last read or wrote it, it could not be read to
// tell, or the tab could not show it whole (each reason in one question;
// Save As onto the tab's own file asks the same). A load of an unmodified
// tab whose file was changed shows the file's text first, so what runs is
// what the tab shows; text the tab could not show whole is not taken. What
// stands at a script's name is read only when it is a regular file no
// larger than a tab holds (scriptfile.h), and a file that cannot be read
// into a tab is named with the reason; what a save cut short left beside
// it is named when it is opened.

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

#include <iostream>

#include <Qsci/qsciscintilla.h>

#include "jexa/editoraccessible.h"
#include "jexa/filepath.h"
#include "jexa/jxlexer.h"
#include "jexa/mainwindow.h"
#include "jexa/scriptfile.h"
#include "jexa/scriptmodule.h"
#include "jexa/scripttext.h"
#include "jx/common/savefile.h"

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

// Set on an editor whose file began with a UTF-8 byte order mark: the
// editor's text drops it, writing puts it back.
const char* const kByteOrderMark = "jexaByteOrderMark";

// Set on an editor to the size and the digest of the bytes it last read
// from its file or wrote to it: the file changed since when it holds
// another number of bytes, or bytes that give another digest. A touch, or
// another program writing the same bytes, is no change.
const char* const kFileSize = "jexaFileSize";
const char* const kFileDigest = "jexaFileDigest";

QByteArray digest(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// What the editor read from its file or wrote to it, and the size the file
// had then: where that is not the bytes' (a file of /proc tells 0), the
// size tells nothing of the file, and the check reads it.
void knowFileBytes(QWidget* editor, const QByteArray& bytes, long long size) {
  editor->setProperty(kFileSize, size == bytes.size() ? QVariant(size) : QVariant());
  editor->setProperty(kFileDigest, digest(bytes));
}

// The script's file at path as a tab reads it: no more of it than a tab holds.
ScriptFile readForTab(const QString& path) { return readScriptFile(path, MainWindow::sLargestScriptBytes); }

/* The editor's file at path, for the check whether it changed: read only
   where it holds as many bytes as the editor last read or wrote, since one
   of another size changed without a doubt, and a large one takes long to
   read, or cannot be read at all. */
ScriptFile checkedFile(const QWidget* editor, const QString& path) {
  const QVariant known = editor->property(kFileSize);
  return readScriptFile(path, MainWindow::sLargestScriptBytes, known.isValid() ? known.toLongLong() : -1);
}

// Set on an editor whose text is not all its file held when it was read:
// why (ScriptText::problem) and what a save does to the rest
// (ScriptText::lossOnSave). The first save over that file asks.
const char* const kFileNotShown = "jexaFileNotShown";

// The file holds other bytes than the editor last read or wrote. One that
// is gone holds nobody's work to lose; one that could not be read is no
// text to take (a save asks about it: ScriptFile::unread).
bool changedOnDisk(const QWidget* editor, const ScriptFile& disk) {
  const QVariant known = editor->property(kFileDigest);
  return known.isValid() && (disk.otherSize || (disk.read() && digest(disk.bytes) != known.toByteArray()));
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
    const ScriptFile disk = readForTab(file->fileName());
    const QString path = cleanFilePath(file->fileName());
    if (disk.read()) {
      mEditors->addTab(editor, fileTitle(path));
      // Before the connection below, so it is no change.
      const ScriptText script = scriptTextOf(disk.bytes);
      editor->setProperty(kByteOrderMark, script.byteOrderMark);
      knowFileBytes(editor, disk.bytes, disk.size);
      if (!script.whole()) {
        editor->setProperty(kFileNotShown, QStringList{script.problem(), script.lossOnSave()});
        std::cerr << "Warning: " << QFile::encodeName(path).constData() << " " << script.problem().toUtf8().constData()
                  << ": the tab shows what could be read of it, and its first save asks before it replaces the file."
                  << std::endl;
      }
      // Which a save of the tab removes, where it is the user's own.
      for (const QString& line : interruptedSaveLines(path))
        std::cerr << "Warning: " << line.toUtf8().constData() << std::endl;
      editor->setText(script.text);
      access->settle();
      mEditorFilePaths.insert(editor, path);
    } else {
      // No tab: what stands there is no file to show, or cannot be read.
      std::cerr << tr("Cannot open %1: %2.").arg(path, disk.why).toUtf8().constData() << std::endl;
    }
    delete file;
    if (!disk.read()) {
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
  // Whole or not at all, and the file stays the user's: its links, owner,
  // group and mode, its folder's rules, and a link to it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QByteArray bytes = scriptBytesOf(editor->text(), editor->property(kByteOrderMark).toBool());
  std::string reason;
  const bool written = jx::saveFile(QFile::encodeName(path).toStdString(), bytes.toStdString(), &reason);
  QApplication::restoreOverrideCursor();
  if (!written) {
    _sayCannotWrite(path, QString::fromLocal8Bit(reason.c_str()));
    return false;
  }
  knowFileBytes(editor, bytes, bytes.size());
  editor->setProperty(kFileNotShown, QVariant());
  mEditors->setTabText(mEditors->indexOf(editor), fileTitle(path));
  // What the file now holds: the next change leaves it.
  editor->setModified(false);
  return true;
}

void MainWindow::_sayCannotWrite(const QString& path, const QString& why) {
  QMessageBox::warning(this, tr("Application"), tr("Cannot write file %1:\n%2.").arg(path, why), QMessageBox::Ok);
}

bool MainWindow::_mayOverwrite(QWidget* editor, const QString& path) {
  const ScriptFile disk = checkedFile(editor, path);
  if (disk.kind == jx::FileKind::NotRegular) {
    _sayCannotWrite(path, disk.why);
    return false;
  }
  // Each reason the file may hold what the tab never showed, in one
  // question: another program's work, and what the tab could not show of
  // the file when it read it, which Yes writes as the tab shows it.
  const QStringList notShown = editor->property(kFileNotShown).toStringList();
  QString title, question;
  if (disk.unread()) {
    // Another program's work is as likely there as anywhere.
    title = tr("File not read");
    question = tr("%1 could not be read (%2), so this tab cannot tell whether another program changed it since this "
                  "tab last read or wrote it")
                   .arg(path, disk.why);
  } else if (changedOnDisk(editor, disk)) {
    title = tr("File changed on disk");
    question = tr("%1 was changed on disk since this tab last read or wrote it").arg(path);
  }
  // A file that is gone holds nothing the tab did not show.
  const bool showedPart = !notShown.isEmpty() && disk.kind != jx::FileKind::Missing;
  if (showedPart && question.isEmpty()) {
    title = tr("File not shown whole");
    question = tr("%1 %2, so this tab could not show all it holds").arg(path, notShown.value(0));
  } else if (showedPart) {
    question += tr(", and when this tab read it, it %1, so the tab could not show all it held").arg(notShown.value(0));
  }
  if (question.isEmpty()) return true;
  question += tr("; overwrite it with the tab's text?");
  if (showedPart) question += QStringLiteral(" ") + notShown.value(1);
  return QMessageBox::question(this, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void MainWindow::_takeChangedFile(QWidget* widget) {
  QsciScintilla* editor = qobject_cast<QsciScintilla*>(widget);
  const QString path = mEditorFilePaths.value(widget);
  if (!editor || path.isEmpty() || mUnsavedEditors.contains(widget)) return;
  // Its text is wanted whether or not its size changed.
  const ScriptFile disk = readForTab(path);
  if (disk.unread()) {
    // What runs may not be what the tab shows, and cannot be shown.
    std::cerr << "Warning: " << QFile::encodeName(path).constData() << " could not be read ("
              << disk.why.toUtf8().constData()
              << "): the tab keeps its text, what runs is the file on disk, and a save over it asks first."
              << std::endl;
    return;
  }
  if (!changedOnDisk(editor, disk)) return;
  const ScriptText script = scriptTextOf(disk.bytes);
  if (!script.whole()) {
    // Cut or mended text is not the file: the tab keeps what it showed,
    // and its digest, so that a save over the file asks.
    std::cerr << "Warning: " << QFile::encodeName(path).constData() << " was changed on disk and now "
              << script.problem().toUtf8().constData()
              << ": the tab keeps its text, what runs is the file on disk, and a save over it asks first."
              << std::endl;
    return;
  }
  editor->setProperty(kByteOrderMark, script.byteOrderMark);
  knowFileBytes(editor, disk.bytes, disk.size);
  editor->setProperty(kFileNotShown, QVariant());
  const QString& text = script.text;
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
  if (!editor || path.isEmpty() || !mUnsavedEditors.contains(editor) ||
      !changedOnDisk(editor, checkedFile(editor, path)))
    return;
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
  QString why;
  if (scriptFileKind(path, &why) == jx::FileKind::NotRegular) {
    _sayCannotWrite(path, why);
    return false;
  }
  if (holder >= 0) {
    // The tab's own file: what it may hold that the tab never showed is
    // asked about as Save asks, which "already exists" does not tell.
    if (!_mayOverwrite(editor, path)) return false;
  } else if (QFileInfo::exists(path) &&
             QMessageBox::question(this, tr("Save As..."),
                                   tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
    return false;
  }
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
