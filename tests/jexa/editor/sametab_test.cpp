// One file, one tab: opening a file that is open already switches to its
// tab however the path reached it, so no second tab holds the disk's text
// to write over the first one's edits later.
#include <QKeySequence>
#include <QTest>

#include <unistd.h>

#include "jexa/editor/editor_fixture.h"

using editortest::bytesOf;
using editortest::Dialogs;

namespace {

// Ctrl+S pressed in the editor, as a user saves.
void pressSave(QsciScintilla* e) {
  e->window()->activateWindow();
  e->setFocus();
  QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
}

/* A script in a folder, reached by its plain path, through a linked folder,
   through a linked file, by a second hard link, with "." and ".." parts,
   past a link by "..", and relative to the working folder: each switches to
   the tab, which keeps its edits, and Ctrl+S writes them to the file, which
   the hard link shows too. A file of the same name that ".." names only as
   a string rule reads it is another file. */
TEST_F(EditorTest, AnOpenFileOpenedByAnyPathSwitchesToItsTab) {
  const QString dir = QFileInfo(mDir.path()).canonicalFilePath();
  ASSERT_TRUE(QDir(dir).mkpath("scripts/sub"));
  const QString one = file("scripts/one.lua", "x = 1\n");
  const QString decoy = file("one.lua", "decoy = 1\n");
  ASSERT_TRUE(QFile::link(dir + "/scripts", dir + "/via"));
  ASSERT_TRUE(QFile::link(dir + "/scripts/sub", dir + "/deeplink"));
  ASSERT_TRUE(QFile::link(dir + "/scripts/one.lua", dir + "/alias.lua"));
  const QString hard = dir + "/hard.lua";
  ASSERT_EQ(::link(QFile::encodeName(one).constData(), QFile::encodeName(hard).constData()), 0);

  {
    Dialogs d;
    d.pick({one});
    act("action_Open")->trigger();
  }
  QsciScintilla* e = current();
  ASSERT_EQ(path(e), one);
  const int count = mEditors->count();
  e->insertAt(QStringLiteral("-- edited\n"), 0, 0);
  ASSERT_TRUE(unsaved(e));
  const QString edited = e->text();

  auto expectSwitched = [&](const QString& spelling) {
    EXPECT_EQ(mEditors->count(), count) << spelling.toStdString();
    EXPECT_EQ(current(), e) << spelling.toStdString();
    EXPECT_EQ(e->text(), edited) << spelling.toStdString();
    EXPECT_EQ(path(e), one) << spelling.toStdString();
  };
  for (const QString& spelling : {one, dir + "/via/one.lua", dir + "/alias.lua", hard, dir + "/scripts/./one.lua"}) {
    mEditors->setCurrentIndex(0);
    Dialogs d;
    d.pick({spelling});
    act("action_Open")->trigger();
    EXPECT_EQ(d.log(), "file: Open File\n");
    expectSwitched(spelling);
  }
  for (const QString& spelling :
       {dir + "/scripts/./one.lua", dir + "//scripts//one.lua", dir + "/scripts/sub/../one.lua",
        dir + "/deeplink/../one.lua", dir + "/via/./sub/../one.lua", QDir::current().relativeFilePath(one)}) {
    mEditors->setCurrentIndex(0);
    w().openFile(spelling);
    expectSwitched(spelling);
  }

  // The file beside the folder is one of its own.
  w().openFile(dir + "/one.lua");
  EXPECT_EQ(mEditors->count(), count + 1);
  EXPECT_EQ(current()->text(), "decoy = 1\n");
  EXPECT_EQ(path(current()), decoy);
  act("actionClose")->trigger();

  mEditors->setCurrentWidget(e);
  w().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  w().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
  ASSERT_EQ(act("action_Save")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
  pressSave(e);
  EXPECT_FALSE(unsaved(e));
  EXPECT_EQ(bytesOf(one), "-- edited\nx = 1\n");
  EXPECT_EQ(bytesOf(hard), "-- edited\nx = 1\n");
  EXPECT_EQ(bytesOf(decoy), "decoy = 1\n");
  EXPECT_EQ(mEditors->count(), count);
}

/* The first script's tab records a clean path: File > Open of that file by
   its plain path, or by the path the program builds, finds the tab with its
   unsaved edits. (Nothing is saved: the example is shared.) */
TEST_F(EditorTest, TheFirstScriptsTabIsFoundByItsPlainPath) {
  const QString plain = QCoreApplication::applicationDirPath() + "/scripts/ex/basic/intro_ex.lua";
  QsciScintilla* intro = tab(0);
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(path(intro), plain);
  intro->insertAt(QStringLiteral("-- mine\n"), 0, 0);
  const QString edited = intro->text();
  act("actionNew_2")->trigger();
  const int count = mEditors->count();
  {
    Dialogs d;
    d.pick({plain});
    act("action_Open")->trigger();
    EXPECT_EQ(d.log(), "file: Open File\n");
  }
  EXPECT_EQ(mEditors->count(), count);
  EXPECT_EQ(current(), intro);
  EXPECT_EQ(intro->text(), edited);
  mEditors->setCurrentIndex(1);
  w().openFile(QCoreApplication::applicationDirPath() + "/.//scripts/ex/basic/intro_ex.lua");
  EXPECT_EQ(mEditors->count(), count);
  EXPECT_EQ(current(), intro);
  EXPECT_TRUE(unsaved(intro));
}

}  // namespace

namespace {

/* Save As onto a file another tab holds, by any spelling or a second hard
   link, is refused: the two tabs would each write their own text over the
   other's. The tab that
   holds the file keeps its edits and the file its bytes; saving a tab onto
   its own file is no such case. */
TEST_F(EditorTest, SaveAsOntoAFileOpenInAnotherTabIsRefused) {
  const QString dir = QFileInfo(mDir.path()).canonicalFilePath();
  ASSERT_TRUE(QDir(dir).mkpath("scripts"));
  const QString one = file("scripts/one.lua", "x = 1\n");
  ASSERT_TRUE(QFile::link(dir + "/scripts", dir + "/via"));
  ASSERT_TRUE(QFile::link(dir + "/scripts/one.lua", dir + "/alias.lua"));
  ASSERT_EQ(::link(QFile::encodeName(one).constData(), QFile::encodeName(dir + "/hard.lua").constData()), 0);
  w().openFile(one);
  QsciScintilla* holder = current();
  holder->insertAt(QStringLiteral("-- held\n"), 0, 0);
  const QString held = holder->text();

  act("actionNew_2")->trigger();
  QsciScintilla* fresh = current();
  fresh->setText("y = 2\n");
  const QString refusal = "box: Save As... / one.lua is open in another tab: save it there, or close that tab first.\n";
  // The tab that holds the file is named, whatever name reached the file.
  for (const QString& typed : {dir + "/scripts/one", dir + "/via/one", dir + "/alias", dir + "/hard"}) {
    Dialogs d;
    d.pick({typed}).press(QMessageBox::Ok);
    act("actionSave_As")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\n" + refusal) << typed.toStdString();
    EXPECT_TRUE(unsaved(fresh));
    EXPECT_TRUE(path(fresh).isEmpty());
  }
  EXPECT_EQ(bytesOf(one), "x = 1\n");
  EXPECT_EQ(holder->text(), held);

  mEditors->setCurrentWidget(holder);
  {
    Dialogs d;
    d.pick({dir + "/via/one"});
    act("actionSave_As")->trigger();
    // Its own file, unchanged: written as Save writes it.
    EXPECT_EQ(d.log(), "file: Save As...\n");
  }
  EXPECT_EQ(bytesOf(one), held.toUtf8());
  EXPECT_FALSE(unsaved(holder));
  EXPECT_EQ(path(holder), one);
}

}  // namespace
