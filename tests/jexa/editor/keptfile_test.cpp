// A save keeps the user's file: its owner, group and mode, and, where a new
// file would change what others see, its inode and so its other links,
// also in a folder that takes no new file; a write that fails half way
// loses neither the file nor the tab's text.
#include <QDateTime>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "jexa/editor/editor_fixture.h"
#include "support/fileconditions.h"

using editortest::bytesOf;
using editortest::Dialogs;

namespace {

class KeptFileWindowTest : public EditorTest, public ::testing::WithParamInterface<jxtest::KeptFileCondition> {};

// A line typed at the top of e and saved: what the save asked on the way.
std::string typeAndSave(QsciScintilla* e, QAction* save) {
  e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
  Dialogs d;
  save->trigger();
  return d.log().toStdString();
}

jxtest::Identity identity(const QString& path) {
  jxtest::Identity i{};
  EXPECT_TRUE(jxtest::identityOf(QFile::encodeName(path).toStdString(), &i)) << path.toStdString();
  return i;
}

/* A script in the condition of the row, opened, edited and saved: no
   question, the file holds the tab's text with its owner, group and mode,
   is the same file where the row says a new one would change what others
   see (a second link shows the text) and a new one elsewhere, and nothing
   is left beside it. Then a longer edit whose write stops at a size limit:
   the warning names the file and the reason, the file is as the first save
   left it, and the tab keeps its edit, unsaved. */
TEST_P(KeptFileWindowTest, ASaveKeepsTheFileAndAFailedOneLosesNothing) {
  const jxtest::KeptFileCondition& c = GetParam();
  if (c.rootOnly && !jxtest::runsAsRoot()) GTEST_SKIP() << c.name << ": only root can set it up";
  // Nobody must reach the folder.
  ASSERT_EQ(::chmod(QFile::encodeName(mDir.path()).constData(), 0755), 0);
  const QString folder = QFileInfo(mDir.path()).canonicalFilePath() + "/scripts";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString kept = folder + "/kept.lua";
  editortest::writeBytes(kept, "x = 1\n");
  std::unique_ptr<jxtest::FileSystemUser> writer;
  c.setUp(QFile::encodeName(folder).toStdString(), QFile::encodeName(kept).toStdString(), &writer);
  if (HasFatalFailure()) return;
  const jxtest::Identity before = identity(kept);
  const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

  w().openFile(kept);
  QsciScintilla* e = current();
  ASSERT_EQ(path(e), kept);
  e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
  {
    Dialogs d;
    act("action_Save")->trigger();
    EXPECT_EQ(d.log().toStdString(), "");
  }
  EXPECT_FALSE(unsaved(e));
  const QByteArray saved = e->text().toUtf8();
  EXPECT_EQ(bytesOf(kept), saved);
  const jxtest::Identity written = identity(kept);
  EXPECT_EQ(jxtest::withoutInode(written), jxtest::withoutInode(before));
  EXPECT_EQ(written.inode == before.inode, c.writtenInPlace);
  if (before.links > 1) {
    EXPECT_EQ(bytesOf(folder + "/link.lua"), saved);
  }
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), names);

  e->insertAt("-- " + QString(4096, QLatin1Char('y')) + "\n", 1, 0);
  const QString edited = e->text();
  {
    jxtest::FileSizeLimit limit(static_cast<rlim_t>(saved.size() + 16));
    ASSERT_TRUE(limit.set());
    Dialogs d;
    d.press(QMessageBox::Ok);
    act("action_Save")->trigger();
    EXPECT_EQ(d.log(), "box: Application / Cannot write file " + kept + ":\n" +
                           QString::fromLocal8Bit(std::strerror(EFBIG)) + ".\n")
        << d.log().toStdString();
  }
  EXPECT_EQ(bytesOf(kept), saved);
  EXPECT_EQ(identity(kept), written);
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), names);
  EXPECT_EQ(e->text().toStdString(), edited.toStdString());
  EXPECT_TRUE(unsaved(e));
  EXPECT_EQ(currentTitle().toStdString(), "kept.lua*");
}

INSTANTIATE_TEST_SUITE_P(Conditions, KeptFileWindowTest, ::testing::ValuesIn(jxtest::kKeptFileConditions),
                         jxtest::conditionName);

}  // namespace

namespace {

/* A script opened through a symbolic link in another folder and saved:
   the link stays a link, and the file it names holds the tab's text with
   its mode, in its own folder, where nothing else is left. */
TEST_F(EditorTest, AScriptOpenedThroughALinkIsSavedThroughIt) {
  const QString dir = QFileInfo(mDir.path()).canonicalFilePath();
  ASSERT_TRUE(QDir(dir).mkpath("real"));
  ASSERT_TRUE(QDir(dir).mkpath("links"));
  const QString target = dir + "/real/linked.lua", link = dir + "/links/linked.lua";
  editortest::writeBytes(target, "x = 1\n");
  ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
  ASSERT_TRUE(QFile::link(target, link));
  const jxtest::Identity before = identity(target);

  w().openFile(link);
  QsciScintilla* e = current();
  ASSERT_EQ(path(e), link);
  e->insertAt(QStringLiteral("-- mine\n"), 0, 0);
  {
    Dialogs d;
    act("action_Save")->trigger();
    EXPECT_EQ(d.log().toStdString(), "");
  }
  EXPECT_FALSE(unsaved(e));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
  EXPECT_EQ(bytesOf(target), e->text().toUtf8());
  EXPECT_EQ(jxtest::withoutInode(identity(target)), jxtest::withoutInode(before));
  EXPECT_EQ(QDir(dir + "/real").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"linked.lua"});
  EXPECT_EQ(QDir(dir + "/links").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"linked.lua"});
}

/* A script beside which saves of it were cut short (a kill before the new
   file took the script's name), opened: one warning line for each of the
   files they left, with its name, size and time and that it holds an
   interrupted save; the line for the user's own says that the next save
   removes it. Files beside it of another name say nothing, nor does a save
   in progress (another process holds the lock a save holds on its new
   file: here a descriptor of the test's own, as the kernel counts flock).
   The next save removes the user's own and leaves another user's (as
   root: nobody's) and the one in progress; the script opened again once
   that save has ended names those two. */
TEST_F(EditorTest, AnInterruptedSaveIsNamedAtOpenAndTheNextSaveRemovesIt) {
  const QString dir = QFileInfo(mDir.path()).canonicalFilePath();
  const QString p = dir + "/kept.lua", mine = dir + "/.kept.lua.saving-0a1b2c", theirs = dir + "/.kept.lua.saving-abcdef",
                other = dir + "/.other.lua.saving-0a1b2c", saving = dir + "/.kept.lua.saving-5a5e11";
  const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
  const auto put = [&](const QString& path, const QByteArray& bytes) {
    editortest::writeBytes(path, bytes);
    const timespec times[2] = {{static_cast<time_t>(when.toSecsSinceEpoch()), 0},
                               {static_cast<time_t>(when.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
  };
  put(p, "x = 1\n");
  put(mine, "x = 2 -- the edit\n");
  put(other, "y = 1\n");
  put(saving, "x = 4 -- being saved\n");
  const int held = ::open(QFile::encodeName(saving).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  std::string lines = "Warning: " + QFile::encodeName(mine).toStdString() +
                      " (18 bytes, 2024-05-06 07:08:09) holds an interrupted save of kept.lua: the next save of "
                      "kept.lua removes it.\n";
  const std::string theirLine = "Warning: " + QFile::encodeName(theirs).toStdString() +
                                " (13 bytes, 2024-05-06 07:08:09) holds an interrupted save of kept.lua.\n";
  if (jxtest::runsAsRoot()) {
    put(theirs, "x = 3 -- his\n");
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), jxtest::nobodyUser(), jxtest::nobodyGroup()), 0);
    lines += theirLine;
  }
  if (HasFatalFailure()) return;
  {
    apptest::CerrCapture cerr;
    w().openFile(p);
    EXPECT_EQ(cerr.text(), lines);
  }
  QsciScintilla* e = current();
  ASSERT_EQ(path(e), p);
  EXPECT_EQ(typeAndSave(e, act("action_Save")), "");
  EXPECT_EQ(bytesOf(p), e->text().toUtf8());
  EXPECT_FALSE(QFileInfo::exists(mine));
  EXPECT_EQ(bytesOf(other), "y = 1\n");
  EXPECT_EQ(bytesOf(saving), "x = 4 -- being saved\n");
  if (jxtest::runsAsRoot()) {
    EXPECT_EQ(bytesOf(theirs), "x = 3 -- his\n");
  }
  act("actionClose")->trigger();
  // The save was killed: its lock is gone.
  ::close(held);
  {
    apptest::CerrCapture cerr;
    w().openFile(p);
    EXPECT_EQ(cerr.text(), "Warning: " + QFile::encodeName(saving).toStdString() +
                               " (21 bytes, 2024-05-06 07:08:09) holds an interrupted save of kept.lua: the next save "
                               "of kept.lua removes it.\n" +
                               (jxtest::runsAsRoot() ? theirLine : std::string()));
  }
}

/* Two scripts whose names share their first 200 bytes, and a file an
   earlier rule left for a save of one of them (it kept those 200 bytes of
   the name alone, so whose it is cannot be told): opening either names
   nothing, and a save of either leaves that file, which may be the other
   script's only copy of an edit. */
TEST_F(EditorTest, ALeftoverOfALongNameIsNotTakenForAnotherScripts) {
  const QString dir = QFileInfo(mDir.path()).canonicalFilePath();
  const QString a200(200, QLatin1Char('a'));
  const QString one = dir + "/" + a200 + "one.lua", two = dir + "/" + a200 + "two.lua",
                earlier = dir + "/." + a200 + ".saving-00000c";
  editortest::writeBytes(one, "x = 1\n");
  editortest::writeBytes(two, "y = 1\n");
  editortest::writeBytes(earlier, "y = 2 -- two.lua's edit\n");
  for (const QString& p : {one, two}) {
    {
      apptest::CerrCapture cerr;
      w().openFile(p);
      EXPECT_EQ(cerr.text(), "") << p.toStdString();
    }
    QsciScintilla* e = current();
    ASSERT_EQ(path(e), p);
    EXPECT_EQ(typeAndSave(e, act("action_Save")), "") << p.toStdString();
    EXPECT_EQ(bytesOf(p), e->text().toUtf8());
    EXPECT_EQ(bytesOf(earlier), "y = 2 -- two.lua's edit\n") << p.toStdString();
  }
}

}  // namespace
