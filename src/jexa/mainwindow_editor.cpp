// Editor tabs and script files of the main window.
//
// What the window needs today: a tab per script that shows its text, the
// unsaved mark, and writing a tab back. Opening through dialogs, the
// Examples menu, Save As, Close, Undo, Redo, line numbers and the shared
// lexer come with the editor commands and fill in the bodies below.

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>
#include <QTextStream>

#include <Qsci/qsciscintilla.h>

#include "jexa/mainwindow.h"

void MainWindow::newEditor(QFile* file) {
  QsciScintilla* editor = new QsciScintilla();
  // The shared lexer (mLexer, keyword set 5 from mKeywordSet) is made here
  // with the first tab.
  editor->setTabWidth(2);
  editor->setAutoIndent(true);
  editor->setMarginLineNumbers(1, true);
  if (findChild<QAction*>(QStringLiteral("actionShowLineNumbers"))->isChecked())
    editor->setMarginWidth(1, QStringLiteral("9999"));
  else
    editor->setMarginWidth(1, 0);
  editor->setMarginWidth(2, 8);
  editor->setWrapMode(QsciScintilla::WrapCharacter);
  editor->setCaretForegroundColor(QColor(QStringLiteral("#959595")));
  editor->setMarginsBackgroundColor(QColor(QStringLiteral("#272727")));
  editor->setMarginsForegroundColor(QColor(QStringLiteral("#959595")));

  if (file) {
    bool opened = file->open(QIODevice::ReadOnly | QIODevice::Text);
    if (opened) {
      mEditors->addTab(editor, QFileInfo(file->fileName()).fileName());
      // Text up to the first NUL byte, one character per byte.
      editor->setText(QString::fromLatin1(file->readAll().constData()));
      mEditorFilePaths.insert(editor, file->fileName());
    }
    delete file;
    if (!opened) {
      delete editor;
      editor = nullptr;
    }
  } else {
    mEditors->addTab(editor, QStringLiteral("unnamed.lua"));
    mEditorFilePaths.insert(editor, QStringLiteral("unnamed.lua"));
  }
  if (editor) {
    mEditors->setCurrentWidget(editor);
    connect(editor, &QsciScintilla::textChanged, this, &MainWindow::textChanged);
  }
  if (!mActiveScriptEditor) makeCurrentScriptActive();
}

void MainWindow::newFile() { newEditor(nullptr); }

void MainWindow::open() {}

void MainWindow::openFile(const QString&) {}

void MainWindow::openExample() {}

void MainWindow::buildExamplesMenu() {}

void MainWindow::textChanged() {
  QWidget* editor = mEditors->currentWidget();
  if (!editor || mUnsavedEditors.contains(editor)) return;
  mUnsavedEditors.insert(editor);
  mEditors->setTabText(mEditors->currentIndex(),
                       QFileInfo(mEditorFilePaths.value(editor)).fileName() + QStringLiteral("*"));
}

bool MainWindow::saveFile(QsciScintilla* editor, QString path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    QMessageBox::warning(this, tr("Application"), tr("Cannot write file %1:\n%2.").arg(path, file.errorString()),
                         QMessageBox::Ok);
    return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QTextStream out(&file);
  // The codec scripts are read with, so a file comes back as it was written.
  out.setCodec("ISO-8859-1");
  out << editor->text();
  out.flush();
  QApplication::restoreOverrideCursor();
  mEditors->setTabText(mEditors->indexOf(editor), QFileInfo(path).fileName());
  return true;
}

bool MainWindow::_saveEditor(QWidget* editor) {
  if (!mEditorFilePaths.contains(editor)) return !mUnsavedEditors.contains(editor);
  const QString path = mEditorFilePaths.value(editor);
  if (path.isEmpty()) {
    mEditors->setCurrentWidget(editor);
    saveAs();
  } else if (saveFile(static_cast<QsciScintilla*>(editor), path)) {
    mUnsavedEditors.remove(editor);
  }
  return !mUnsavedEditors.contains(editor);
}

void MainWindow::save() {
  QWidget* editor = mEditors->currentWidget();
  if (!editor) {
    QMessageBox::critical(this, tr("Application"), tr("No code to save!"), QMessageBox::Ok);
    return;
  }
  _saveEditor(editor);
}

void MainWindow::saveAs() {}

void MainWindow::closeFile() {}

void MainWindow::undo() {}

void MainWindow::redo() {}

void MainWindow::showLineNumbers(bool) {}
