// Scripts that another program changes while a tab holds them: a save asks
// before it writes over the other program's work, and a load runs what the
// tab shows.
#include <QDateTime>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jexa/editor/editor_fixture.h"
#include "support/fileconditions.h"

using editortest::bytesOf;
using editortest::changedOnDiskBox;
using editortest::Dialogs;
using editortest::writeBytes;

namespace {

// What another program does to the file.
void leaveIt(const QString&) {}
// Writes the bytes it holds again: a new time, no change.
void touchIt(const QString& p) {
  const QByteArray same = bytesOf(p);
  writeBytes(p, same);
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
}
// Adds a line at the top, in place.
void addALine(const QString& p) { writeBytes(p, "-- from another editor\n" + bytesOf(p)); }
// Changes a byte, in place: the size stays.
void changeAByte(const QString& p) { writeBytes(p, bytesOf(p).replace('1', '2')); }
// Writes a new file beside it and renames it over the old one.
void replaceIt(const QString& p) {
  writeBytes(p + ".new", "-- a new file from another editor\n");
  ASSERT_EQ(::rename(QFile::encodeName(p + ".new").constData(), QFile::encodeName(p).constData()), 0);
}

/* Each row: a tab opened (and, in some rows, saved once), then another
   program acts on its file, then a line is typed in the tab and Save
   pressed. A change since the tab last read or wrote the file asks, naming
   the file: Yes writes the tab's text, No leaves the other program's file
   and the tab unsaved. No change, or the same bytes written again, asks
   nothing. Once the file holds the tab's text, the next save asks nothing
   either. */
TEST_F(EditorTest, ASaveOverAFileChangedOnDiskAsksFirst) {
  const struct {
    const char* name;
    bool savedFirst;
    void (*other)(const QString&);
    bool asked;
    QMessageBox::StandardButton answer;
  } rows[] = {
      {"unchanged since read", false, leaveIt, false, QMessageBox::NoButton},
      {"unchanged since written", true, leaveIt, false, QMessageBox::NoButton},
      {"same bytes written again", false, touchIt, false, QMessageBox::NoButton},
      {"same bytes written again after a save", true, touchIt, false, QMessageBox::NoButton},
      {"a line added, Yes", false, addALine, true, QMessageBox::Yes},
      {"a line added, No", false, addALine, true, QMessageBox::No},
      {"a line added after a save, No", true, addALine, true, QMessageBox::No},
      {"a byte changed, No", false, changeAByte, true, QMessageBox::No},
      {"a byte changed after a save, Yes", true, changeAByte, true, QMessageBox::Yes},
      {"replaced by a new file, Yes", true, replaceIt, true, QMessageBox::Yes},
      {"replaced by a new file, No", false, replaceIt, true, QMessageBox::No},
  };
  int n = 0;
  for (const auto& row : rows) {
    const std::string at = row.name;
    const QString p = file(("script" + std::to_string(n++) + ".lua").c_str(), "x = 1\n");
    w().openFile(p);
    QsciScintilla* e = current();
    ASSERT_EQ(path(e), p) << at;
    if (row.savedFirst) {
      e->insertAt(QStringLiteral("-- saved first\n"), 0, 0);
      Dialogs d;
      act("action_Save")->trigger();
      ASSERT_EQ(d.log().toStdString(), "") << at;
      ASSERT_EQ(bytesOf(p), e->text().toUtf8()) << at;
    }
    row.other(p);
    if (HasFatalFailure()) return;
    const QByteArray theirs = bytesOf(p);
    e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
    const QString mine = e->text();
    {
      Dialogs d;
      d.press(row.answer);
      act("action_Save")->trigger();
      EXPECT_EQ(d.log(), row.asked ? changedOnDiskBox(p) : QString()) << at << ": " << d.log().toStdString();
    }
    const bool written = !row.asked || row.answer == QMessageBox::Yes;
    EXPECT_EQ(bytesOf(p), written ? mine.toUtf8() : theirs) << at;
    EXPECT_EQ(e->text().toStdString(), mine.toStdString()) << at;
    EXPECT_EQ(unsaved(e), !written) << at;
    EXPECT_EQ(currentTitle().toStdString(), (QFileInfo(p).fileName() + (written ? "" : "*")).toStdString()) << at;
    if (written) {
      e->insertAt(QStringLiteral("-- and more\n"), 0, 0);
      Dialogs d;
      act("action_Save")->trigger();
      EXPECT_EQ(d.log().toStdString(), "") << at;
      EXPECT_EQ(bytesOf(p), e->text().toUtf8()) << at;
    }
  }
}

// Makes the file 3 GiB in place, as a program that writes a large file
// does: sparse, so it takes no room, but a read of it would take 3 GiB.
void growItTo3GiB(const QString& p) {
  const int fd = ::open(QFile::encodeName(p).constData(), O_WRONLY);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(::ftruncate(fd, 3LL << 30), 0);
  EXPECT_EQ(::pwrite(fd, "-- huge\n", 8, 0), 8);
  ::close(fd);
}
// Leaves the file for its user to write, not to read; as root, the file
// is nobody's, who saves it then.
void makeItWriteOnly(const QString& p) {
  const QByteArray name = QFile::encodeName(p);
  if (jxtest::runsAsRoot()) {
    ASSERT_EQ(::chown(name.constData(), jxtest::nobodyUser(), jxtest::nobodyGroup()), 0);
  }
  ASSERT_EQ(::chmod(name.constData(), 0200), 0);
}

// Its first bytes, read as far as they go (a read of all of a huge one
// would take its size).
QByteArray headOf(const QString& p) {
  QFile f(p);
  return f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray("<unreadable>");
}

/* Another program leaves at a tab's name a file the check for changes
   cannot read whole: one of 3 GiB (sparse, written in place), or one the
   user may write but not read. A line typed and Save: the save asks first,
   naming the file and saying why; No keeps the file as it was (its size,
   bytes and mode) and the tab unsaved; Yes writes the tab's text. The
   check reads nothing of a file larger than a tab can hold: one of another
   size than the tab last read or wrote was changed, as its question says,
   without a read. */
TEST_F(EditorTest, ASaveOverAFileTheCheckCannotReadAsksFirst) {
  const struct {
    const char* name;
    void (*other)(const QString&);
    int why;  // that the file could not be read; 0: that it was changed
  } rows[] = {
      {"huge", growItTo3GiB, 0},
      {"writeonly", makeItWriteOnly, EACCES},
  };
  // Nobody reaches the folders, and may make files in them.
  ASSERT_EQ(::chmod(QFile::encodeName(mDir.path()).constData(), 0755), 0);
  for (const auto& row : rows) {
    const std::string at = row.name;
    const QString folder = mDir.filePath(row.name), p = folder + "/" + row.name + ".lua";
    ASSERT_TRUE(QDir().mkpath(folder)) << at;
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0) << at;
    writeBytes(p, "x = 1\n");
    w().openFile(p);
    QsciScintilla* e = current();
    ASSERT_EQ(path(e), p) << at;
    row.other(p);
    if (HasFatalFailure()) return;
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &before), 0) << at;
    const QByteArray head = headOf(p);
    e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
    std::unique_ptr<jxtest::FileSystemUser> user;
    if (jxtest::runsAsRoot() && row.other == makeItWriteOnly)
      user.reset(new jxtest::FileSystemUser(jxtest::nobodyUser(), jxtest::nobodyGroup()));
    const QString asked = row.why == 0 ? changedOnDiskBox(p)
                                       : editortest::notReadBox(p, QString::fromLocal8Bit(std::strerror(row.why)));
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
      {
        Dialogs d;
        d.press(answer);
        act("action_Save")->trigger();
        EXPECT_EQ(d.log(), asked) << at << ": " << d.log().toStdString();
      }
      EXPECT_EQ(unsaved(e), answer == QMessageBox::No) << at;
      if (answer == QMessageBox::Yes) break;
      struct stat now;
      ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &now), 0) << at;
      EXPECT_EQ(now.st_size, before.st_size) << at;
      EXPECT_EQ(now.st_ino, before.st_ino) << at;
      EXPECT_EQ(now.st_mode, before.st_mode) << at;
      EXPECT_EQ(now.st_uid, before.st_uid) << at;
      EXPECT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << at;
      EXPECT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec) << at;
      if (!user) {
        EXPECT_EQ(headOf(p), head) << at;
      }
    }
    user.reset();
    struct stat saved;
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &saved), 0) << at;
    EXPECT_EQ(saved.st_mode, before.st_mode) << at;
    EXPECT_EQ(saved.st_uid, before.st_uid) << at;
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0600), 0) << at;
    EXPECT_EQ(bytesOf(p), e->text().toUtf8()) << at;
  }
}

// The line Lua names in a message about text, or -1.
int lineNamed(const std::string& message, const QString& text) {
  const QRegularExpressionMatch m =
      QRegularExpression(":(\\d+): " + QRegularExpression::escape(text)).match(QString::fromStdString(message));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

const char* const kOld =
    "local M = {}\n"
    "function M.setup() end\n"
    "function M.update(dt) end\n"
    "return M\n";
// What another program makes of it: setup now fails on line 4.
const char* const kTheirs =
    "local M = {}\n"
    "-- a line from another program\n"
    "-- and one more\n"
    "function M.setup() error('set up by the other program') end\n"
    "function M.update(dt) end\n"
    "return M\n";

/* The active script is loaded (made active) or reloaded while its file holds
   what another program wrote. An unmodified tab first takes the file's text,
   as one step that Undo takes back, and one console line says so; the error
   then names the line of the tab that holds the failing call. A file with
   the same bytes changes nothing and says nothing. A tab with edits of its
   own keeps them: after No in the question about its unsaved edits, or Yes
   and then No to writing over the other program's file, the file runs as it
   is, and one console line says that what runs is not the tab. */
TEST_F(EditorTest, ALoadOfAnUnmodifiedTabRunsTheFileChangedOnDiskAsTheTabShowsIt) {
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  const QString failure = QStringLiteral("set up by the other program");
  const struct {
    const char* name;
    bool activeBefore;  // else made active after the change, which loads it
    bool edited;
    bool saveFirst;  // Yes to saving the edits, then No to writing over the file
    void (*other)(const QString&);
    bool taken;
  } rows[] = {
      {"reload after a change", true, false, false, nullptr, true},
      {"load after a change", false, false, false, nullptr, true},
      {"reload, unchanged", true, false, false, leaveIt, false},
      {"reload, the same bytes written again", true, false, false, touchIt, false},
      {"load, the same bytes written again", false, false, false, touchIt, false},
      {"reload of an edited tab", true, true, false, nullptr, false},
      {"reload of an edited tab, its save declined", true, true, true, nullptr, false},
      {"reload of an edited tab, its file unchanged", true, true, false, leaveIt, false},
  };
  int n = 0;
  for (const auto& row : rows) {
    const std::string at = row.name;
    const QString module = "ondisk" + QString::number(n++);
    const QString p = file((module + ".lua").toUtf8().constData(), kOld);
    // The current tab is the active script: closed, the next one opened is
    // active; kept, it stays active.
    if (row.activeBefore) {
      Dialogs d;
      d.press(QMessageBox::Yes);
      act("actionClose")->trigger();
    }
    w().openFile(p);
    QsciScintilla* e = current();
    ASSERT_EQ(path(e), p) << at;
    ASSERT_EQ(active() == e, row.activeBefore) << at;
    if (row.edited) e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
    const QString shown = e->text();
    if (row.other)
      row.other(p);
    else
      writeBytes(p, kTheirs);
    if (HasFatalFailure()) return;

    const int before = console->text().size();
    apptest::CerrCapture cerr;
    {
      Dialogs d;
      if (row.saveFirst) d.press(QMessageBox::Yes);
      d.press(QMessageBox::No);
      if (row.activeBefore)
        act("actionReload")->trigger();
      else
        w().makeCurrentScriptActive();
      const QString unsavedBox =
          "box: Loading unsaved script / The active script is not saved, save it now? "
          "(If not then the last saved version will be reloaded instead.)\n";
      EXPECT_EQ(d.log(), row.edited ? unsavedBox + (row.saveFirst ? changedOnDiskBox(p) : QString()) : QString())
          << at << ": " << d.log().toStdString();
    }
    ASSERT_EQ(active(), e) << at;
    const QString said = console->text().mid(before);
    const QString taking = p + " was changed on disk: its tab now shows the text on disk, which is what runs.\n";
    const QString running = p +
                            " was changed on disk since this tab last read or wrote it: what runs is the text on "
                            "disk, not the tab with its edits.\n";
    if (row.taken) {
      EXPECT_EQ(e->text().toStdString(), kTheirs) << at;
      EXPECT_FALSE(unsaved(e)) << at;
      EXPECT_EQ(currentTitle().toStdString(), (module + ".lua").toStdString()) << at;
      EXPECT_EQ(said.count(taking), 1) << at << ": " << said.toStdString();
      const int line = lineNamed(cerr.text(), failure);
      ASSERT_GT(line, 0) << at << ": " << cerr.text();
      EXPECT_TRUE(e->text(line - 1).contains("error('" + failure + "')")) << at << ": line " << line;
      EXPECT_EQ(state(), MainWindow::STATE_ERROR) << at;
      e->undo();
      EXPECT_EQ(e->text().toStdString(), shown.toStdString()) << at;
    } else {
      EXPECT_EQ(e->text().toStdString(), shown.toStdString()) << at;
      EXPECT_EQ(unsaved(e), row.edited) << at;
      if (row.edited && !row.other) {
        EXPECT_EQ(said.count("changed on disk"), 1) << at << ": " << said.toStdString();
        EXPECT_EQ(said.count(running), 1) << at << ": " << said.toStdString();
        EXPECT_EQ(bytesOf(p).toStdString(), kTheirs) << at;
      } else {
        EXPECT_FALSE(said.contains("changed on disk")) << at << ": " << said.toStdString();
      }
      if (!row.edited) {
        EXPECT_EQ(cerr.text(), "") << at;
        EXPECT_EQ(state(), MainWindow::STATE_LOADED) << at;
        EXPECT_FALSE(e->isUndoAvailable()) << at;
      }
    }
  }
}

// kTheirs as another program may write it: in UTF-16 with its byte order
// mark, with a NUL byte, with a byte that is not UTF-8.
QByteArray inUtf16(const char* text) {
  QByteArray out("\xFF\xFE", 2);
  for (const QChar c : QString::fromUtf8(text)) {
    out += static_cast<char>(c.unicode() & 0xFF);
    out += static_cast<char>(c.unicode() >> 8);
  }
  return out;
}
QByteArray withNul(const char* text) { return QByteArray(text) + QByteArray("\0-- more\n", 9); }
QByteArray inLatin1(const char* text) { return QByteArray("-- caf\xE9\n") + text; }

/* A file another program rewrote in place in a form the tab cannot show
   whole (UTF-16, a NUL byte, a byte that is not UTF-8), then reloaded, or
   its tab made active: the tab keeps its text, unmarked, and one line says
   why the disk's text was not taken. A file opened fresh in such a form
   shows what could be read, with one line that says so. Then a line is
   typed and saved: the save asks first, naming the file (and, for a file
   opened so, what Yes writes of what the tab could not show), and No
   leaves the disk's bytes as they were and the tab unsaved; Yes writes the
   tab, which for a file opened so is the file with each byte that is not
   UTF-8 as U+FFFD and nothing from its first NUL byte on; the next save
   asks nothing. */
TEST_F(EditorTest, TextTheTabCannotShowWholeIsNotTakenAndASaveOverItAsks) {
  enum Route { RELOAD, MAKE_ACTIVE, OPEN };
  const struct {
    const char* name;
    QByteArray theirs;
    Route route;
    const char* problem;
    const char* loss;    // what Yes does to it, said in the question of a file opened so
    QByteArray written;  // what Yes writes of a file opened so, after the typed line
  } rows[] = {
      {"UTF-16, reloaded", inUtf16(kTheirs), RELOAD, "is UTF-16, not UTF-8", "", ""},
      {"a NUL byte, reloaded", withNul(kTheirs), RELOAD, "holds a NUL byte", "", ""},
      {"not UTF-8, reloaded", inLatin1(kTheirs), RELOAD, "is not UTF-8", "", ""},
      {"UTF-16, made active", inUtf16(kTheirs), MAKE_ACTIVE, "is UTF-16, not UTF-8", "", ""},
      {"a NUL byte, made active", withNul(kTheirs), MAKE_ACTIVE, "holds a NUL byte", "", ""},
      {"not UTF-8, made active", inLatin1(kTheirs), MAKE_ACTIVE, "is not UTF-8", "", ""},
      {"UTF-16, opened", inUtf16(kTheirs), OPEN, "is UTF-16, not UTF-8",
       "Yes leaves out all that follows its first NUL byte and writes each character before it that the tab could "
       "not show as \xEF\xBF\xBD (U+FFFD).",
       "\xEF\xBF\xBD\xEF\xBF\xBDl"},
      {"a NUL byte, opened", withNul(kTheirs), OPEN, "holds a NUL byte",
       "Yes leaves out all that follows its first NUL byte.", kTheirs},
      {"not UTF-8, opened", inLatin1(kTheirs), OPEN, "is not UTF-8",
       "Yes writes each character the tab could not show as \xEF\xBF\xBD (U+FFFD).",
       QByteArray("-- caf\xEF\xBF\xBD\n") + kTheirs},
  };
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  int n = 0;
  for (const auto& row : rows) {
    const std::string at = row.name;
    const QString p =
        file(("shown" + std::to_string(n++) + ".lua").c_str(), row.route == OPEN ? row.theirs : QByteArray(kOld));
    std::string err;
    QsciScintilla* e = nullptr;
    QString shown;
    if (row.route == OPEN) {
      apptest::CerrCapture cerr;
      w().openFile(p);
      e = current();
      err = cerr.text();
      ASSERT_EQ(path(e), p) << at;
      EXPECT_EQ(err, "Warning: " + QFile::encodeName(p).toStdString() + " " + row.problem +
                         ": the tab shows what could be read of it, and its first save asks before it replaces "
                         "the file.\n")
          << at;
      shown = e->text();
    } else {
      w().openFile(p);
      e = current();
      ASSERT_EQ(path(e), p) << at;
      if (row.route == RELOAD) w().makeCurrentScriptActive();
      ASSERT_EQ(active() == e, row.route == RELOAD) << at;
      shown = e->text();
      editortest::writeBytes(p, row.theirs);
      const int before = console->text().size();
      {
        apptest::CerrCapture cerr;
        if (row.route == RELOAD)
          act("actionReload")->trigger();
        else
          w().makeCurrentScriptActive();
        err = cerr.text();
      }
      ASSERT_EQ(active(), e) << at;
      const std::string notTaken = "Warning: " + QFile::encodeName(p).toStdString() + " was changed on disk and now " +
                                   row.problem +
                                   ": the tab keeps its text, what runs is the file on disk, and a save over it "
                                   "asks first.\n";
      EXPECT_EQ(err.substr(0, notTaken.size()), notTaken) << at;
      EXPECT_EQ(err.find("changed on disk", notTaken.size()), std::string::npos) << at << ": " << err;
      EXPECT_FALSE(console->text().mid(before).contains("its tab now shows")) << at;
      EXPECT_EQ(e->text().toStdString(), kOld) << at;
      EXPECT_FALSE(unsaved(e)) << at;
      EXPECT_FALSE(e->isUndoAvailable()) << at;
    }
    ASSERT_EQ(bytesOf(p), row.theirs) << at;

    e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
    const QString asked = row.route == OPEN ? "box: File not shown whole / " + p + " " + row.problem +
                                                  ", so this tab could not show all it holds; overwrite it with "
                                                  "the tab's text? " +
                                                  QString::fromUtf8(row.loss) + "\n"
                                            : changedOnDiskBox(p);
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
      Dialogs d;
      d.press(answer);
      act("action_Save")->trigger();
      EXPECT_EQ(d.log(), asked) << at << ": " << d.log().toStdString();
      EXPECT_EQ(bytesOf(p), answer == QMessageBox::Yes ? e->text().toUtf8() : row.theirs) << at;
      EXPECT_EQ(unsaved(e), answer == QMessageBox::No) << at;
      if (answer == QMessageBox::Yes && row.route == OPEN) {
        EXPECT_EQ(bytesOf(p).toStdString(), ("-- mine\n" + row.written).toStdString()) << at;
      }
    }
    e->insertAt(QStringLiteral("-- and more\n"), 0, 0);
    {
      Dialogs d;
      act("action_Save")->trigger();
      EXPECT_EQ(d.log().toStdString(), "") << at;
    }
    EXPECT_EQ(bytesOf(p), e->text().toUtf8()) << at;
    EXPECT_TRUE(e->text().endsWith(shown)) << at;
  }
}

/* The active script's file was deleted, then Reload: one line names the
   file and says it is gone, with nothing of the module search; the tab
   keeps its text (and its edits, after No to saving them first). Save
   writes the tab back without a question, and the next Reload runs it.
   Where the script's folder was deleted as well, or stands but takes no new
   file from this user, the line says so and promises no Save that cannot
   write there (Save says why it cannot), and Save As writes the tab's text
   elsewhere. A folder that refused new files was promised a Save that then
   failed. */
TEST_F(EditorTest, AReloadOfADeletedScriptNamesTheFileAndSaveWritesItBack) {
  // LINKED: the tab's path is a link whose target is deleted.
  enum Folder { STANDS, GONE, REFUSES, LINKED };
  const std::string gone = " is no longer there: it was deleted or moved. The tab keeps its text, and Save writes it "
                           "back.\n",
                    folderGone = " is no longer there, nor is its folder: the tab keeps its text; Save As writes it "
                                 "elsewhere.\n",
                    folderRefuses = " is no longer there, and its folder takes no new file: the tab keeps its text; "
                                    "Save As writes it elsewhere.\n",
                    linkGone = " is no longer there: it is a link to a file that is gone. The tab keeps its text; "
                               "Save As writes it elsewhere.\n";
  const struct {
    const char* name;
    bool edited;
    Folder folder;
  } rows[] = {
      {"deleted", false, STANDS},   {"deleted_edited", true, STANDS}, {"gone", false, GONE},
      {"gone_edited", true, GONE},  {"refused", false, REFUSES},      {"refused_edited", true, REFUSES},
      {"linked", false, LINKED},    {"linked_edited", true, LINKED},
  };
  // Nobody reaches the folders, and may write in the one for Save As.
  ASSERT_EQ(::chmod(QFile::encodeName(mDir.path()).constData(), 0755), 0);
  const QString open = mDir.filePath("open");
  ASSERT_TRUE(QDir().mkpath(open));
  ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
  for (const auto& row : rows) {
    const std::string at = row.name;
    const QString folder = mDir.filePath(row.name);
    ASSERT_TRUE(QDir().mkpath(folder)) << at;
    const QString p = folder + "/" + row.name + ".lua";
    const QString target = folder + "/" + row.name + "_target.lua";
    if (row.folder == LINKED) {
      editortest::writeBytes(target, kOld);
      ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(p).constData()), 0) << at;
    } else {
      editortest::writeBytes(p, kOld);
    }
    const std::string nativeFolder = QFile::encodeName(folder).toStdString();
    // Root passes a folder's bits: the file is nobody's, and nobody works
    // with it; otherwise the folder refuses its owner.
    std::unique_ptr<jxtest::FileSystemUser> user;
    if (row.folder == REFUSES && jxtest::runsAsRoot()) {
      ASSERT_EQ(::chown(QFile::encodeName(p).constData(), jxtest::nobodyUser(), jxtest::nobodyGroup()), 0) << at;
    }
    w().openFile(p);
    QsciScintilla* e = current();
    ASSERT_EQ(path(e), p) << at;
    w().makeCurrentScriptActive();
    ASSERT_EQ(state(), MainWindow::STATE_LOADED) << at;
    if (row.edited) e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
    const QString shown = e->text();
    ASSERT_TRUE(row.folder == GONE ? QDir(folder).removeRecursively() : QFile::remove(row.folder == LINKED ? target : p))
        << at;
    if (row.folder == REFUSES) {
      if (jxtest::runsAsRoot()) {
        user.reset(new jxtest::FileSystemUser(jxtest::nobodyUser(), jxtest::nobodyGroup()));
      } else {
        ASSERT_EQ(::chmod(nativeFolder.c_str(), 0555), 0) << at;
      }
      ASSERT_FALSE(jxtest::takesNewFiles(nativeFolder)) << at;
    }
    std::string err;
    {
      apptest::CerrCapture cerr;
      Dialogs d;
      d.press(QMessageBox::No);
      act("actionReload")->trigger();
      err = cerr.text();
    }
    EXPECT_EQ(err, QFile::encodeName(p).toStdString() + (row.folder == GONE      ? folderGone
                                                         : row.folder == REFUSES ? folderRefuses
                                                         : row.folder == LINKED  ? linkGone
                                                                                 : gone))
        << at;
    EXPECT_EQ(state(), MainWindow::STATE_ERROR) << at;
    EXPECT_EQ(e->text().toStdString(), shown.toStdString()) << at;
    EXPECT_EQ(unsaved(e), row.edited) << at;
    {
      Dialogs d;
      d.press(QMessageBox::Ok);
      act("action_Save")->trigger();
      const int why = row.folder == REFUSES ? EACCES : ENOENT;
      EXPECT_EQ(d.log(), row.folder != STANDS ? "box: Application / Cannot write file " + p + ":\n" +
                                                    QString::fromLocal8Bit(std::strerror(why)) + ".\n"
                                              : QString())
          << at;
    }
    if (row.folder != STANDS) {
      EXPECT_FALSE(QFileInfo::exists(p)) << at;  // a link to nothing, or nothing
      EXPECT_FALSE(QFileInfo::exists(target)) << at;
      const QString elsewhere = open + "/" + row.name + "_elsewhere.lua";
      Dialogs d;
      d.pick({elsewhere});
      act("actionSave_As")->trigger();
      EXPECT_EQ(bytesOf(elsewhere), shown.toUtf8()) << at;
      EXPECT_FALSE(unsaved(e)) << at;
      user.reset();
      ::chmod(nativeFolder.c_str(), 0755);
      continue;
    }
    EXPECT_EQ(bytesOf(p), shown.toUtf8()) << at;
    EXPECT_FALSE(unsaved(e)) << at;
    {
      apptest::CerrCapture cerr;
      act("actionReload")->trigger();
      EXPECT_EQ(cerr.text(), "") << at;
    }
    EXPECT_EQ(state(), MainWindow::STATE_LOADED) << at;
  }
}

/* Save As onto the tab's own file (by its name, or another spelling of
   it) asks what Save asks, after the dialog, and nothing else: nothing of
   an unchanged file it showed whole; of one another program changed, or
   one it cannot read, or one it could not show whole, that question, and
   of a file it could not show whole that another program then changed,
   one question with both reasons and what Yes writes of what the tab could
   not show. No leaves the file and the tab unsaved; Yes writes the tab. */
TEST_F(EditorTest, SaveAsOntoTheTabsOwnFileAsksWhatSaveAsks) {
  const QByteArray latin1 = "-- caf\xE9\nx = 1\n";
  const QString loss = QString::fromUtf8("Yes writes each character the tab could not show as \xEF\xBF\xBD (U+FFFD).");
  const struct {
    const char* name;
    QByteArray opened;
    void (*other)(const QString&);
    const char* title;  // of the question; none where it asks nothing
    QString question;   // after the file's name
  } rows[] = {
      {"unchanged", "x = 1\n", leaveIt, nullptr, QString()},
      {"changed", "x = 1\n", addALine, "File changed on disk",
       " was changed on disk since this tab last read or wrote it; overwrite it with the tab's text?"},
      {"changed, the same size", "x = 1\n", changeAByte, "File changed on disk",
       " was changed on disk since this tab last read or wrote it; overwrite it with the tab's text?"},
      {"write only", "x = 1\n", makeItWriteOnly, "File not read",
       " could not be read (" + QString::fromLocal8Bit(std::strerror(EACCES)) +
           "), so this tab cannot tell whether another program changed it since this tab last read or wrote it; "
           "overwrite it with the tab's text?"},
      {"not UTF-8", latin1, leaveIt, "File not shown whole",
       " is not UTF-8, so this tab could not show all it holds; overwrite it with the tab's text? " + loss},
      {"not UTF-8, then changed", latin1, changeAByte, "File changed on disk",
       " was changed on disk since this tab last read or wrote it, and when this tab read it, it is not UTF-8, so the "
       "tab could not show all it held; overwrite it with the tab's text? " + loss},
  };
  // Nobody reaches the folder, and may make files in it.
  ASSERT_EQ(::chmod(QFile::encodeName(mDir.path()).constData(), 0755), 0);
  const QString folder = mDir.filePath("own");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
  int n = 0;
  for (const bool saveAs : {false, true}) {
    for (const auto& row : rows) {
      const std::string at = std::string(row.name) + (saveAs ? ", Save As" : ", Save");
      const QString p = folder + "/own" + QString::number(n++) + ".lua";
      writeBytes(p, row.opened);
      w().openFile(p);
      QsciScintilla* e = current();
      ASSERT_EQ(path(e), p) << at;
      row.other(p);
      if (HasFatalFailure()) return;
      // Read while the test may (root reads a file only its owner writes).
      const QByteArray theirs = bytesOf(p);
      std::unique_ptr<jxtest::FileSystemUser> user;
      if (jxtest::runsAsRoot() && row.other == makeItWriteOnly)
        user.reset(new jxtest::FileSystemUser(jxtest::nobodyUser(), jxtest::nobodyGroup()));
      e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
      const QString dialog = saveAs ? QStringLiteral("file: Save As...\n") : QString();
      const QString asked = row.title ? "box: " + QString::fromLatin1(row.title) + " / " + p + row.question + "\n"
                                      : QString();
      for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        if (!row.title && answer == QMessageBox::No) continue;
        {
          Dialogs d;
          if (saveAs) d.pick({p});
          d.press(answer);
          act(saveAs ? "actionSave_As" : "action_Save")->trigger();
          EXPECT_EQ(d.log(), dialog + asked) << at << ": " << d.log().toStdString();
        }
        EXPECT_EQ(unsaved(e), answer == QMessageBox::No) << at;
        EXPECT_EQ(path(e), p) << at;
        if (answer == QMessageBox::No && !user) {
          EXPECT_EQ(bytesOf(p), theirs) << at;
        }
      }
      user.reset();
      ::chmod(QFile::encodeName(p).constData(), 0644);
      EXPECT_EQ(bytesOf(p), e->text().toUtf8()) << at;
    }
  }
}

}  // namespace
