// The main window as at start-up, with helpers for its editor tabs: file
// dialogs and message boxes answered from a timer, bytes of files, and the
// process's working folder moved to the test's own folder, so a file written
// there by mistake shows.
#ifndef TESTS_JEXA_EDITOR_FIXTURE_H
#define TESTS_JEXA_EDITOR_FIXTURE_H

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <deque>

#include "jexa/app/app_fixture.h"

namespace editortest {

/* Answers the modal dialogs that come up: each file dialog with the next
   list of files (an empty list cancels it), each message box with the next
   button. Remembers what it saw, in order. Polls from a timer, so it also
   finds dialogs opened inside nested event loops. */
class Dialogs : public QObject {
 public:
  struct Seen {
    bool fileDialog;
    QString title;
    QString text;       // of a message box
    QString directory;  // of a file dialog, cleaned
    QStringList filters;
  };

  Dialogs() {
    connect(&mTimer, &QTimer::timeout, this, &Dialogs::poll);
    mTimer.start(5);
  }
  Dialogs& pick(QStringList files) {
    mFiles.push_back(files);
    return *this;
  }
  Dialogs& press(QMessageBox::StandardButton button) {
    mButtons.push_back(button);
    return *this;
  }
  const std::deque<Seen>& seen() const { return mSeen; }
  // "box: title / text" or "file: title" of each, one a line.
  QString log() const {
    QString s;
    for (const Seen& x : mSeen)
      s += x.fileDialog ? QStringLiteral("file: ") + x.title + "\n" : "box: " + x.title + " / " + x.text + "\n";
    return s;
  }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      mSeen.push_back({false, box->windowTitle(), box->text(), QString(), QStringList()});
      QAbstractButton* button = nullptr;
      if (!mButtons.empty()) {
        button = box->button(mButtons.front());
        mButtons.pop_front();
      }
      if (button)
        button->click();
      else
        box->reject();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      mSeen.push_back({true, dialog->windowTitle(), QString(), QDir::cleanPath(dialog->directory().absolutePath()),
                       dialog->nameFilters()});
      QStringList files;
      if (!mFiles.empty()) {
        files = mFiles.front();
        mFiles.pop_front();
      }
      if (files.isEmpty()) {
        dialog->reject();
        return;
      }
      dialog->setDirectory(QFileInfo(files.first()).absolutePath());
      // Typed into the name field as a user does: several names quoted.
      QString typed;
      for (const QString& f : files)
        typed += files.size() == 1 ? QFileInfo(f).fileName() : "\"" + QFileInfo(f).fileName() + "\" ";
      QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name) name->setText(typed);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which checks the names
    } else if (auto* other = qobject_cast<QDialog*>(modal)) {
      mSeen.push_back({false, other->windowTitle(), QStringLiteral("<other dialog>"), QString(), QStringList()});
      other->reject();
    }
  }

  QTimer mTimer;
  std::deque<QStringList> mFiles;
  std::deque<QMessageBox::StandardButton> mButtons;
  std::deque<Seen> mSeen;
};

/* What the dialog log shows of the question a save over path asks where
   its file changed on disk since the tab last read or wrote it, and where
   the check could not read it (why: the reason in words). */
inline QString changedOnDiskBox(const QString& path) {
  return "box: File changed on disk / " + path +
         " was changed on disk since this tab last read or wrote it; overwrite it with the tab's text?\n";
}
inline QString notReadBox(const QString& path, const QString& why) {
  return "box: File not read / " + path + " could not be read (" + why +
         "), so this tab cannot tell whether another program changed it since this tab last read or wrote it; "
         "overwrite it with the tab's text?\n";
}

inline QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

}  // namespace editortest

class EditorTest : public WindowTest {
 protected:
  void SetUp() override {
    // The widget dialogs, whatever platform theme the machine has.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    WindowTest::SetUp();
    mOldCurrent = QDir::currentPath();
    mWork.reset(new QTemporaryDir());
    ASSERT_TRUE(mWork->isValid());
    QDir::setCurrent(mWork->path());
  }
  void TearDown() override {
    QDir::setCurrent(mOldCurrent);
    WindowTest::TearDown();
  }

  QsciScintilla* tab(int i) const { return qobject_cast<QsciScintilla*>(mEditors->widget(i)); }
  QsciScintilla* current() const { return qobject_cast<QsciScintilla*>(mEditors->currentWidget()); }
  QString title(int i) const { return mEditors->tabText(i); }
  QString currentTitle() const { return mEditors->tabText(mEditors->currentIndex()); }
  QString path(QWidget* editor) const { return MainWindowTestAccess::path(*mWindow, editor); }
  bool unsaved(QWidget* editor) const { return MainWindowTestAccess::unsaved(*mWindow, editor); }
  QWidget* active() const { return MainWindowTestAccess::active(*mWindow); }
  // A file in the test's folder with the given bytes.
  QString file(const char* name, const QByteArray& bytes) {
    const QString p = mDir.filePath(QString::fromUtf8(name));
    editortest::writeBytes(p, bytes);
    return p;
  }
  // A new tab made the active script in place of the first script.
  QsciScintilla* newActiveTab() {
    act("actionClose")->trigger();
    act("actionNew_2")->trigger();
    return current();
  }
  // What the working folder holds: nothing, unless something wrote there.
  QStringList workEntries() const {
    return QDir(mWork->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QString mOldCurrent;
  std::unique_ptr<QTemporaryDir> mWork;
};

#endif
