// Editor tabs and script files: new, open, edit, save, save as and close
// with the unsaved mark; the bytes of files both ways; failed writes; the
// tab settings; Undo, Redo and line numbers.
#include <QTest>

#include "jexa/editor/editor_fixture.h"
#include "jexa/jxlexer.h"

using editortest::bytesOf;
using editortest::Dialogs;

namespace {

const QMessageBox::StandardButton kOk = QMessageBox::Ok;
const QMessageBox::StandardButton kYes = QMessageBox::Yes;
const QMessageBox::StandardButton kNo = QMessageBox::No;

// A module whose setup adds one mesh node: it shows whether it loaded.
const char* const kCubeModule =
    "local M = {}\n"
    "function M.setup() M.jxu:add(jx.meshnode(cube())) end\n"
    "function M.update(dt) end\n"
    "return M\n";

TEST_F(EditorTest, EveryTabSharesTheLexerAndTakesTheSettings) {
  QWidget* intro = mEditors->widget(0);
  QsciScintilla* a = tab(0);
  ASSERT_NE(a, nullptr);
  act("actionNew_2")->trigger();
  QsciScintilla* b = current();
  ASSERT_NE(b, a);
  auto* lexer = qobject_cast<JXLexer*>(a->lexer());
  ASSERT_NE(lexer, nullptr);
  EXPECT_EQ(b->lexer(), lexer);
  EXPECT_EQ(lexer->parent(), &w());
  EXPECT_EQ(lexer->mKeywords, MainWindowTestAccess::keywordSet(w()));
  for (QsciScintilla* e : {a, b}) {
    EXPECT_TRUE(e->isUtf8());
    EXPECT_EQ(e->tabWidth(), 2);
    EXPECT_TRUE(e->autoIndent());
    EXPECT_TRUE(e->marginLineNumbers(1));
    EXPECT_EQ(e->marginWidth(1), 0);  // line numbers are off in an empty store
    EXPECT_EQ(e->marginWidth(2), 8);
    EXPECT_EQ(e->wrapMode(), QsciScintilla::WrapCharacter);
    EXPECT_EQ(e->SendScintilla(QsciScintillaBase::SCI_GETCARETFORE), 0x959595);  // BGR of a grey
    EXPECT_EQ(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 33UL), 0x272727);  // line number margin
    EXPECT_EQ(e->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 33UL), 0x959595);
  }
  // The script command names are coloured in the first script: cube() is
  // one (style 16), local a keyword (5).
  const QByteArray text = a->text().toUtf8();
  a->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
  auto styleAt = [&](const char* word) {
    return a->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(text.indexOf(word)));
  };
  EXPECT_EQ(styleAt("cube()"), 16);
  EXPECT_EQ(styleAt("local"), 5);
  EXPECT_EQ(active(), intro);
}

TEST_F(EditorTest, NewTabsSaveThroughSaveAsAndNeverWriteAPlaceholder) {
  act("actionNew_2")->trigger();
  QsciScintilla* first = current();
  EXPECT_EQ(currentTitle(), "unnamed.lua");
  EXPECT_EQ(path(first), "");
  first->setText("-- one\n");
  EXPECT_EQ(currentTitle(), "unnamed.lua*");

  {
    Dialogs d;
    d.pick({});  // cancelled
    act("action_Save")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\n");
    EXPECT_EQ(d.seen().front().filters, QStringList("jexa script (*.lua)"));
  }
  EXPECT_TRUE(unsaved(first));
  EXPECT_EQ(currentTitle(), "unnamed.lua*");
  EXPECT_EQ(workEntries(), QStringList());

  const QString one = mDir.filePath("one.lua"), two = mDir.filePath("two.lua");
  {
    Dialogs d;
    d.pick({one});
    act("action_Save")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\n");
  }
  EXPECT_EQ(bytesOf(one), "-- one\n");
  EXPECT_FALSE(unsaved(first));
  EXPECT_EQ(currentTitle(), "one.lua");
  EXPECT_EQ(path(first), one);

  // A second new tab is a file of its own.
  act("actionNew_2")->trigger();
  QsciScintilla* second = current();
  second->setText("-- two\n");
  {
    Dialogs d;
    d.pick({two});
    act("action_Save")->trigger();
  }
  EXPECT_EQ(bytesOf(one), "-- one\n");
  EXPECT_EQ(bytesOf(two), "-- two\n");
  EXPECT_EQ(currentTitle(), "two.lua");

  // Once named, Save writes without asking.
  second->setText("-- two again\n");
  {
    Dialogs d;
    act("action_Save")->trigger();
    EXPECT_EQ(d.log(), "");
  }
  EXPECT_EQ(bytesOf(two), "-- two again\n");
  EXPECT_EQ(workEntries(), QStringList());
}

TEST_F(EditorTest, OpenEditSaveAndCloseWithTheUnsavedMark) {
  const QString p = file("edit_me.lua", "x = 1\n");
  const int before = mEditors->count();
  w().openFile(p);
  ASSERT_EQ(mEditors->count(), before + 1);
  QsciScintilla* e = current();
  EXPECT_EQ(currentTitle(), "edit_me.lua");
  EXPECT_EQ(e->text(), "x = 1\n");
  EXPECT_EQ(path(e), p);
  EXPECT_FALSE(unsaved(e));
  EXPECT_NE(active(), e);  // the first script stays the active one

  // The same file again switches to its tab, however its path is spelled.
  for (const QString& again : {p, mDir.path() + "/./edit_me.lua"}) {
    mEditors->setCurrentIndex(0);
    w().openFile(again);
    EXPECT_EQ(mEditors->count(), before + 1) << again.toStdString();
    EXPECT_EQ(current(), e) << again.toStdString();
  }

  // A path that names no file: no tab, no message.
  {
    Dialogs d;
    w().openFile(mDir.filePath("missing.lua"));
    w().openFile("");
    EXPECT_EQ(d.log(), "");
  }
  EXPECT_EQ(mEditors->count(), before + 1);

  e->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  e->insert("y = 2\n");
  EXPECT_EQ(currentTitle(), "edit_me.lua*");
  EXPECT_TRUE(unsaved(e));
  e->insert("-- more\n");
  EXPECT_EQ(currentTitle(), "edit_me.lua*");
  EXPECT_EQ(bytesOf(p), "x = 1\n");  // nothing written yet

  act("action_Save")->trigger();
  EXPECT_EQ(currentTitle(), "edit_me.lua");
  EXPECT_FALSE(unsaved(e));
  EXPECT_EQ(bytesOf(p), "x = 1\n-- more\ny = 2\n");

  // Closing an unsaved tab asks; No keeps it, Yes closes it unwritten.
  e->setText("changed\n");
  {
    Dialogs d;
    d.press(kNo);
    act("actionClose")->trigger();
    EXPECT_EQ(d.log(), "box: Close / Script hasn't been saved, are you sure you want to close it?\n");
  }
  EXPECT_EQ(current(), e);
  EXPECT_EQ(currentTitle(), "edit_me.lua*");
  {
    Dialogs d;
    d.press(kYes);
    act("actionClose")->trigger();
    EXPECT_EQ(d.seen().size(), 1u);
  }
  EXPECT_EQ(mEditors->count(), before);
  EXPECT_EQ(mEditors->indexOf(e), -1);
  EXPECT_EQ(bytesOf(p), "x = 1\n-- more\ny = 2\n");

  // A saved tab closes without a question.
  w().openFile(p);
  {
    Dialogs d;
    act("actionClose")->trigger();
    EXPECT_EQ(d.log(), "");
  }
  EXPECT_EQ(mEditors->count(), before);
}

TEST_F(EditorTest, OpenDialogOpensEachChosenFileInItsOrder) {
  const QString a = file("a.lua", "a = 1\n"), b = file("b.lua", "b = 2\n");
  const int before = mEditors->count();
  {
    Dialogs d;
    d.pick({});
    act("action_Open")->trigger();
    ASSERT_EQ(d.seen().size(), 1u);
    EXPECT_EQ(d.seen()[0].title, "Open File");
    EXPECT_EQ(d.seen()[0].filters, QStringList("jexa scripts (*.lua)"));
    EXPECT_EQ(d.seen()[0].directory, QDir::cleanPath(QCoreApplication::applicationDirPath() + "/scripts"));
  }
  EXPECT_EQ(mEditors->count(), before);
  {
    Dialogs d;
    d.pick({b, a});
    act("action_Open")->trigger();
  }
  ASSERT_EQ(mEditors->count(), before + 2);
  EXPECT_EQ(title(before), "b.lua");
  EXPECT_EQ(title(before + 1), "a.lua");
  EXPECT_EQ(current(), tab(before + 1));
  EXPECT_EQ(path(tab(before)), b);
}

TEST_F(EditorTest, SaveAsRecordsTheNewPathAndKeepsTheOldFile) {
  const QString p = file("orig.lua", "orig\n");
  w().openFile(p);
  QsciScintilla* e = current();
  e->setText("copy\n");
  const QString q = mDir.filePath("copy.lua");
  {
    Dialogs d;
    d.pick({q});
    act("actionSave_As")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\n");
  }
  EXPECT_EQ(bytesOf(q), "copy\n");
  EXPECT_EQ(bytesOf(p), "orig\n");
  EXPECT_EQ(path(e), q);
  EXPECT_EQ(currentTitle(), "copy.lua");
  EXPECT_FALSE(unsaved(e));
  // Cancelled: nothing changes.
  e->setText("more\n");
  {
    Dialogs d;
    d.pick({});
    act("actionSave_As")->trigger();
  }
  EXPECT_EQ(path(e), q);
  EXPECT_EQ(currentTitle(), "copy.lua*");
  EXPECT_EQ(bytesOf(q), "copy\n");
}

/* A name typed without the script suffix is saved as a script, as the
   dialog's filter says, and loads as one. The suffix is the file name's: a
   dot in a folder's name is none. */
TEST_F(EditorTest, SaveAsGivesANameWithoutASuffixTheScriptSuffix) {
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  QsciScintilla* fresh = newActiveTab();
  ASSERT_EQ(active(), fresh);
  fresh->setText(kCubeModule);
  const int before = console->text().size();
  {
    Dialogs d;
    d.pick({mDir.filePath("myscript")});
    act("actionSave_As")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\n");
  }
  EXPECT_EQ(path(fresh), mDir.filePath("myscript.lua"));
  EXPECT_TRUE(bytesOf(mDir.filePath("myscript.lua")).startsWith("local M = {}\n"));
  EXPECT_FALSE(QFileInfo::exists(mDir.filePath("myscript")));
  EXPECT_EQ(currentTitle(), "myscript.lua");
  ASSERT_NE(universe(), nullptr) << console->text().mid(before).toStdString();
  EXPECT_EQ(universe()->meshNodes().size(), 1u);
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  EXPECT_FALSE(console->text().mid(before).contains(QStringLiteral("not found")));

  ASSERT_TRUE(QDir(mDir.path()).mkdir(QStringLiteral("my.dir")));
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {
      {"bare", "bare.lua"},
      {"my.dir/inner", "my.dir/inner.lua"},
      {"plain.lua", "plain.lua"},
  };
  for (const auto& c : cases) {
    const QByteArray text = QByteArray("-- ") + c.typed + "\n";
    fresh->setText(QString::fromUtf8(text));
    {
      Dialogs d;
      d.pick({mDir.filePath(c.typed)});
      act("actionSave_As")->trigger();
      EXPECT_EQ(d.log(), "file: Save As...\n") << c.typed;
    }
    const QString written = mDir.filePath(c.written);
    EXPECT_EQ(path(fresh), written) << c.typed;
    EXPECT_EQ(bytesOf(written), text) << c.typed;
    if (QByteArray(c.typed) != c.written) {
      EXPECT_FALSE(QFileInfo::exists(mDir.filePath(c.typed))) << c.typed;
    }
    EXPECT_EQ(currentTitle(), QFileInfo(written).fileName()) << c.typed;
    EXPECT_FALSE(unsaved(fresh)) << c.typed;
  }

  // The file written is asked about when it is not the one the dialog saw.
  const QString kept = file("keep.lua", "old\n");
  fresh->setText("new\n");
  {
    Dialogs d;
    d.pick({mDir.filePath("keep")}).press(kNo);
    act("actionSave_As")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\nbox: Save As... / keep.lua already exists.\nDo you want to replace it?\n");
  }
  EXPECT_EQ(bytesOf(kept), "old\n");
  EXPECT_TRUE(unsaved(fresh));
  EXPECT_EQ(path(fresh), mDir.filePath("plain.lua"));
  {
    Dialogs d;
    d.pick({mDir.filePath("keep")}).press(kYes);
    act("actionSave_As")->trigger();
    EXPECT_EQ(d.seen().size(), 2u) << d.log().toStdString();
  }
  EXPECT_EQ(bytesOf(kept), "new\n");
  EXPECT_EQ(path(fresh), kept);
  EXPECT_FALSE(unsaved(fresh));

  // A file of the very name typed is not the one written, and nobody asks
  // to replace it; the tab's own file, typed with its suffix, is written
  // as Save writes it, which here asks nothing.
  const QString bare = file("tree", "not a script\n");
  fresh->setText("grown\n");
  {
    Dialogs d;
    d.pick({bare}).press(kNo);
    act("actionSave_As")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\n");
  }
  EXPECT_EQ(bytesOf(bare), "not a script\n");
  EXPECT_EQ(bytesOf(mDir.filePath("tree.lua")), "grown\n");
  fresh->setText("regrown\n");
  {
    Dialogs d;
    d.pick({mDir.filePath("tree.lua")}).press(kNo);
    act("actionSave_As")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\n");
  }
  EXPECT_EQ(bytesOf(mDir.filePath("tree.lua")), "regrown\n");
}

// What Save As and loading say of a script file named so.
QString cannotLoad(const QString& name, const QString& instead) {
  return name +
         " cannot load as a script: a script's file is named after its module, followed by \".lua\", and a dot in a "
         "module's name stands for a folder. Save it as " +
         instead + ".";
}

/* A file's name less ".lua" is its script's module name, and require reads
   a dot there as a folder: Save As refuses such a name, says why and which
   name would, and writes nothing. That name then saves and loads. */
TEST_F(EditorTest, SaveAsRefusesANameWhoseModuleNameHoldsADot) {
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  QsciScintilla* fresh = newActiveTab();
  ASSERT_EQ(active(), fresh);
  fresh->setText(kCubeModule);
  const int before = console->text().size();
  ASSERT_TRUE(QDir(mDir.path()).mkdir(QStringLiteral("my.dir")));
  const struct {
    const char* typed;
    const char* named;  // in the message
    const char* instead;
  } cases[] = {
      {"tree.v2", "tree.v2.lua", "tree_v2.lua"},
      {"tree.v2.lua", "tree.v2.lua", "tree_v2.lua"},
      {"a.", "a..lua", "a.lua"},
      {"notes.txt", "notes.txt.lua", "notes_txt.lua"},
      {"double.tar.gz", "double.tar.gz.lua", "double_tar_gz.lua"},
      {"my.dir/x.y", "x.y.lua", "x_y.lua"},
  };
  for (const auto& c : cases) {
    {
      Dialogs d;
      d.pick({mDir.filePath(c.typed)}).press(kOk);
      act("actionSave_As")->trigger();
      EXPECT_EQ(d.log(), "file: Save As...\nbox: Save As... / " + cannotLoad(c.named, c.instead) + "\n") << c.typed;
    }
    EXPECT_FALSE(QFileInfo::exists(mDir.filePath(c.typed))) << c.typed;
    EXPECT_FALSE(QFileInfo::exists(mDir.filePath(c.typed) + ".lua")) << c.typed;
    EXPECT_EQ(path(fresh), QString()) << c.typed;
    EXPECT_TRUE(unsaved(fresh)) << c.typed;
    EXPECT_EQ(currentTitle(), "unnamed.lua*") << c.typed;
    EXPECT_EQ(universe(), nullptr) << c.typed;
  }
  EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files), QStringList());

  {
    Dialogs d;
    d.pick({mDir.filePath("tree_v2")});
    act("actionSave_As")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\n");
  }
  EXPECT_EQ(path(fresh), mDir.filePath("tree_v2.lua"));
  ASSERT_NE(universe(), nullptr) << console->text().mid(before).toStdString();
  EXPECT_EQ(universe()->meshNodes().size(), 1u);
}

// The same of a script in a folder whose path holds one of the search
// path's own characters.
QString cannotLoadFrom(const QString& name, const QString& folder, char c) {
  return name + " cannot load as a script from " + folder + ": " +
         (c == ';' ? "a \";\" in a folder's name splits the module search path there."
                   : "a \"?\" in a folder's name stands for the module's name in the module search path.") +
         " Save it in a folder whose path holds no \";\" or \"?\".";
}

// The same of a script named like a library Lua has loaded before it.
QString cannotLoadLibrary(const QString& name, const QString& library, const QString& instead) {
  return name + " cannot load as a script: Lua has already loaded its own library \"" + library +
         "\", and require hands that back for a module of this name. Save it as " + instead + ".";
}

// The same of a script file without the suffix.
QString cannotLoadUnsuffixed(const QString& name, const QString& instead) {
  return name + " cannot load as a script: require looks for a module in the file named after it, followed by "
                "\".lua\". Save it as " +
         instead + ".";
}

// The same of a script whose suffix is in capitals.
QString cannotLoadCapitalSuffix(const QString& name, const QString& instead) {
  return name + " cannot load as a script: require looks for a module in the file named after it, followed by "
                "\".lua\" in lower case. Save it as " +
         instead + ".";
}

/* The module search path is a list of places split at ";", each with "?"
   standing for the module's name; Lua has its own libraries loaded before
   any script. Save As refuses a folder that holds either character (also
   further up) and a library's name, each with its own reason, and writes
   nothing; a name without a suffix gets one. What it offers loads. */
TEST_F(EditorTest, SaveAsRefusesFoldersAndNamesTheSearchCannotFind) {
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  QsciScintilla* fresh = newActiveTab();
  ASSERT_EQ(active(), fresh);
  fresh->setText(kCubeModule);
  const QString dir = QFileInfo(mDir.path()).canonicalFilePath();
  for (const char* folder : {"semi;colon", "semi;colon/inner", "what?"}) ASSERT_TRUE(QDir(dir).mkpath(folder));
  const struct {
    const char* typed;
    QString says;
  } cases[] = {
      {"semi;colon/okname", cannotLoadFrom("okname.lua", dir + "/semi;colon", ';')},
      {"semi;colon/inner/deep.lua", cannotLoadFrom("deep.lua", dir + "/semi;colon/inner", ';')},
      {"what?/okq", cannotLoadFrom("okq.lua", dir + "/what?", '?')},
      {"math", cannotLoadLibrary("math.lua", "math", "my_math.lua")},
      {"string.lua", cannotLoadLibrary("string.lua", "string", "my_string.lua")},
      {"_G", cannotLoadLibrary("_G.lua", "_G", "my__G.lua")},
      {"math..lua", cannotLoad("math..lua", "my_math.lua")},
      // A suffix in capitals is that fault alone, not a dot in the name.
      {"Test.LUA", cannotLoadCapitalSuffix("Test.LUA", "Test.lua")},
      {"Test.Lua", cannotLoadCapitalSuffix("Test.Lua", "Test.lua")},
      {"math.LUA", cannotLoadLibrary("math.LUA", "math", "my_math.lua")},
      {"tree.v2.LUA", cannotLoad("tree.v2.LUA", "tree_v2.lua")},
  };
  for (const auto& c : cases) {
    {
      Dialogs d;
      d.pick({dir + "/" + c.typed}).press(kOk);
      act("actionSave_As")->trigger();
      EXPECT_EQ(d.log(), "file: Save As...\nbox: Save As... / " + c.says + "\n") << c.typed;
    }
    EXPECT_EQ(path(fresh), QString()) << c.typed;
    EXPECT_TRUE(unsaved(fresh)) << c.typed;
    EXPECT_EQ(universe(), nullptr) << c.typed;
  }
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList());
  for (const char* folder : {"semi;colon/inner", "what?"})
    EXPECT_EQ(QDir(dir + "/" + folder).entryList(QDir::Files), QStringList()) << folder;

  // A name without a suffix is given one, and loads; so does a name offered.
  for (const char* typed : {"tree", "my_math", "Test"}) {
    {
      Dialogs d;
      d.pick({dir + "/" + typed});
      act("actionSave_As")->trigger();
      EXPECT_EQ(d.log(), "file: Save As...\n") << typed;
    }
    EXPECT_EQ(path(fresh), dir + "/" + typed + ".lua");
    act("actionReload")->trigger();
    ASSERT_NE(universe(), nullptr) << typed << ": " << console->text().toStdString();
    EXPECT_EQ(universe()->meshNodes().size(), 1u) << typed;
  }
}

/* A file already named so, opened or reloaded, says the same in one line in
   place of require's search path (or of the library it would be given), and
   loads nothing: not even the file "tree.lua" beside it, which require would
   take for "tree.v2" or "tree". */
TEST_F(EditorTest, AScriptWhoseNameCannotLoadSaysWhyInOneLine) {
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  const QByteArray module = kCubeModule;
  file("tree.lua", module);
  const QString dir = QFileInfo(mDir.path()).canonicalFilePath();
  for (const char* folder : {"semi;colon", "what?"}) ASSERT_TRUE(QDir(dir).mkpath(folder));
  const struct {
    const char* name;
    QString says;
  } cases[] = {
      {"tree.v2.lua", cannotLoad("tree.v2.lua", "tree_v2.lua")},
      {"tree.v2", cannotLoad("tree.v2", "tree_v2.lua")},
      {"tree", cannotLoadUnsuffixed("tree", "tree.lua")},
      {"semi;colon/okname.lua", cannotLoadFrom("okname.lua", dir + "/semi;colon", ';')},
      {"what?/okq.lua", cannotLoadFrom("okq.lua", dir + "/what?", '?')},
      {"math.lua", cannotLoadLibrary("math.lua", "math", "my_math.lua")},
      {"string.lua", cannotLoadLibrary("string.lua", "string", "my_string.lua")},
      {"math", cannotLoadLibrary("math", "math", "my_math.lua")},
      {"Test.LUA", cannotLoadCapitalSuffix("Test.LUA", "Test.lua")},
  };
  for (const auto& c : cases) {
    const QString p = file(c.name, module);
    act("actionClose")->trigger();  // the active script: the next one opened is active
    ASSERT_EQ(active(), nullptr) << c.name;
    const QString line = c.says + "\n";
    int before = console->text().size();
    w().openFile(p);
    ASSERT_EQ(active(), current()) << c.name;
    EXPECT_EQ(console->text().mid(before).toStdString(), ("Resetting sliders\n" + line).toStdString()) << c.name;
    EXPECT_EQ(universe(), nullptr) << c.name;
    EXPECT_EQ(state(), MainWindow::STATE_ERROR) << c.name;

    before = console->text().size();
    act("actionReload")->trigger();
    EXPECT_EQ(console->text().mid(before).toStdString(), line.toStdString()) << c.name;
    EXPECT_EQ(universe(), nullptr) << c.name;
  }

  // The name it gives loads.
  act("actionClose")->trigger();
  w().openFile(mDir.filePath("tree.lua"));
  ASSERT_NE(universe(), nullptr);
  EXPECT_EQ(universe()->meshNodes().size(), 1u);
}

/* A write that cannot happen warns with the path and the reason, leaves the
   old file as it was and the tab unsaved under its old name and path. (Tests
   run as root, which writes into read-only folders: these paths fail for
   everyone.) */
TEST_F(EditorTest, AFailedWriteWarnsAndKeepsTheFileAndTheMark) {
  const QString plain = file("plain.lua", "plain\n");
  w().openFile(plain);
  QsciScintilla* e = current();
  e->setText("new text\n");

  // Save As into a folder that takes no new files.
  {
    Dialogs d;
    d.pick({"/proc/jexa_test.lua"}).press(kOk);
    act("actionSave_As")->trigger();
    ASSERT_EQ(d.seen().size(), 2u) << d.log().toStdString();
    EXPECT_EQ(d.seen()[1].title, "Application");
    EXPECT_TRUE(d.seen()[1].text.startsWith("Cannot write file /proc/jexa_test.lua:\n")) << d.log().toStdString();
  }
  // Into a "folder" that is a regular file.
  const QString bad = plain + "/sub.lua";
  {
    Dialogs d;
    d.press(kOk);
    EXPECT_FALSE(w().saveFile(e, bad));
    ASSERT_EQ(d.seen().size(), 1u);
    const QString text = d.seen()[0].text;
    EXPECT_EQ(d.seen()[0].title, "Application");
    EXPECT_TRUE(text.startsWith("Cannot write file " + bad + ":\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(".")) << text.toStdString();
    EXPECT_GT(text.size(), ("Cannot write file " + bad + ":\n.").size());  // with the reason
  }
  EXPECT_EQ(currentTitle(), "plain.lua*");
  EXPECT_TRUE(unsaved(e));
  EXPECT_EQ(path(e), plain);
  EXPECT_EQ(bytesOf(plain), "plain\n");
  EXPECT_FALSE(QFileInfo::exists("/proc/jexa_test.lua"));

  // Save of a file that exists but whose folder takes no new files: the old
  // file stays whole.
  const QByteArray version = bytesOf("/proc/version");
  w().openFile("/proc/version");
  QsciScintilla* v = current();
  ASSERT_EQ(path(v), "/proc/version");
  v->setText("overwritten\n");
  {
    Dialogs d;
    d.press(kOk);
    act("action_Save")->trigger();
    ASSERT_EQ(d.seen().size(), 1u);
    EXPECT_TRUE(d.seen()[0].text.startsWith("Cannot write file /proc/version:\n"));
  }
  EXPECT_EQ(currentTitle(), "version*");
  EXPECT_TRUE(unsaved(v));
  EXPECT_EQ(bytesOf("/proc/version"), version);
}

/* Files are UTF-8 both ways: opened and saved, a file keeps its bytes; CR LF
   pairs come in as line feeds (so they go out as line feeds). */
TEST_F(EditorTest, OpenAndSaveKeepTheBytes) {
  struct Case {
    const char* name;
    QByteArray in;
    QString text;  // as the editor holds it
    QByteArray out;
  } cases[] = {
      {"ascii", "a = 1\n", "a = 1\n", "a = 1\n"},
      {"umlauts", "-- Grüße, naïve café\ns = \"€ 5\"\n", QString::fromUtf8("-- Grüße, naïve café\ns = \"€ 5\"\n"),
       "-- Grüße, naïve café\ns = \"€ 5\"\n"},
      {"astral", "-- \xF0\x9F\x8C\xB3 tree", QString::fromUtf8("-- \xF0\x9F\x8C\xB3 tree"),
       "-- \xF0\x9F\x8C\xB3 tree"},
      // The editor does not show a byte order mark; writing puts it back.
      {"bom", "\xEF\xBB\xBFx = 'ä'\n", QString::fromUtf8("x = 'ä'\n"), "\xEF\xBB\xBFx = 'ä'\n"},
      {"tabs_no_newline", "\tx = 1\t", "\tx = 1\t", "\tx = 1\t"},
      {"crlf", "a = 'ö'\r\nb = 2\r\n", QString::fromUtf8("a = 'ö'\nb = 2\n"), "a = 'ö'\nb = 2\n"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    const QString p = file((std::string(c.name) + ".lua").c_str(), c.in);
    w().openFile(p);
    ASSERT_EQ(path(current()), p) << c.name;
    EXPECT_EQ(current()->text(), c.text) << c.name;
    act("action_Save")->trigger();
    EXPECT_EQ(bytesOf(p), c.out) << c.name;
    act("actionClose")->trigger();
  }
  // Typed text goes out as UTF-8 too.
  const QString p = file("typed.lua", "");
  w().openFile(p);
  current()->setText(QString::fromUtf8("-- ½ ∑ 東\n"));
  act("action_Save")->trigger();
  EXPECT_EQ(bytesOf(p), "-- \xC2\xBD \xE2\x88\x91 \xE6\x9D\xB1\n");
}

TEST_F(EditorTest, AFileWithANulByteIsCutThereWithAWarning) {
  // What opening a file writes to std::cerr.
  auto openedSaying = [this](const QString& p) {
    apptest::CerrCapture cerr;
    w().openFile(p);
    return cerr.text();
  };
  std::string err = openedSaying(file("nul.lua", QByteArray("before\0after\n", 13)));
  EXPECT_EQ(current()->text(), "before");
  EXPECT_NE(err.find("Warning: "), std::string::npos) << err;
  EXPECT_NE(err.find("NUL"), std::string::npos) << err;
  EXPECT_NE(err.find("nul.lua"), std::string::npos) << err;

  // Bytes that are not UTF-8 are warned about too, since saving replaces them.
  err = openedSaying(file("latin1.lua", "caf\xE9\n"));
  EXPECT_NE(err.find("Warning: "), std::string::npos) << err;
  EXPECT_NE(err.find("latin1.lua"), std::string::npos) << err;
  // A clean file says nothing.
  EXPECT_EQ(openedSaying(file("clean.lua", "ok = '\xC3\xBC'\n")), "");
}

/* An unfinished character at the end of a file is bytes that are not UTF-8
   as much as one in the middle: the same warning, and a replacement
   character for each of its bytes, so the next save does not drop them
   unseen; that save asks first, as for any file not shown whole. */
TEST_F(EditorTest, AFileEndingInAnUnfinishedCharacterWarnsAndShowsIt) {
  const QString r(QChar(QChar::ReplacementCharacter));
  const struct {
    const char* name;
    QByteArray in;
    QString text;
  } cases[] = {
      {"euro_cut.lua", "p = 5 -- \xE2\x82", "p = 5 -- " + r + r},
      {"astral_cut.lua", "-- \xF0\x9F\x8C", "-- " + r + r + r},
      {"latin1_end.lua", "-- caf\xE9", "-- caf" + r},
      {"cut_at_nul.lua", QByteArray("x\xC3\0y", 4), "x" + r},
      {"in_the_middle.lua", "a\xE2\x82z", "a" + r + r + "z"},
  };
  for (const auto& c : cases) {
    const QString p = file(c.name, c.in);
    std::string err;
    {
      apptest::CerrCapture cerr;
      w().openFile(p);
      err = cerr.text();
    }
    ASSERT_EQ(path(current()), p) << c.name;
    EXPECT_EQ(current()->text(), c.text) << c.name;
    EXPECT_NE(err.find("Warning: " + QFile::encodeName(p).toStdString() + " is not UTF-8"), std::string::npos)
        << c.name << ": " << err;
    {
      Dialogs d;
      d.press(QMessageBox::Yes);
      act("action_Save")->trigger();
      EXPECT_EQ(d.seen().size(), 1u) << c.name;
    }
    EXPECT_EQ(bytesOf(p), c.text.toUtf8()) << c.name;
    act("actionClose")->trigger();
  }
}

TEST_F(EditorTest, WithoutTabsTheCommandsSayWhatIsMissing) {
  // Closing the active first script unloads it and leaves no active script.
  ASSERT_NE(universe(), nullptr);
  act("actionClose")->trigger();
  EXPECT_EQ(mEditors->count(), 0);
  EXPECT_EQ(universe(), nullptr);
  EXPECT_EQ(active(), nullptr);
  {
    Dialogs d;
    d.press(kOk).press(kOk).press(kOk);
    act("action_Save")->trigger();
    act("actionSave_As")->trigger();
    act("actionClose")->trigger();
    act("actionUndo")->trigger();
    act("actionRedo")->trigger();
    act("actionShowLineNumbers")->toggle();
    EXPECT_EQ(d.log(),
              "box: Application / No code to save!\n"
              "box: Application / There is no open file to save!\n"
              "box: Close / No selected file to close!\n");
  }
  // The next tab opened becomes the active script and is loaded.
  const QString p = file("next.lua", "local m = {} function m.setup() end function m.update() end return m\n");
  w().openFile(p);
  EXPECT_EQ(active(), current());
  EXPECT_NE(universe(), nullptr);
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
}

/* A tab never saved has no module: made the active script it waits quietly
   (no search for a module, no failed state) and runs once it is saved. */
TEST_F(EditorTest, ANewActiveTabWaitsQuietlyForItsFirstSave) {
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  act("actionClose")->trigger();  // the active first script
  ASSERT_EQ(active(), nullptr);
  const int before = console->text().size();
  act("actionNew_2")->trigger();
  QsciScintilla* e = current();
  EXPECT_EQ(active(), e);
  act("actionReload")->trigger();  // asked again: still quiet
  const QString said = console->text().mid(before);
  EXPECT_FALSE(said.contains(QStringLiteral("not found"))) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("no file"))) << said.toStdString();
  EXPECT_EQ(said.count(QStringLiteral("runs once it is saved")), 2) << said.toStdString();  // one line a request
  EXPECT_EQ(universe(), nullptr);
  EXPECT_NE(state(), MainWindow::STATE_ERROR);

  // Saved as a script, it loads as any script does.
  e->setText(kCubeModule);
  const QString p = mDir.filePath("first_save.lua");
  {
    Dialogs d;
    d.pick({p});
    act("actionSave_As")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\n");
  }
  EXPECT_EQ(path(e), p);
  ASSERT_NE(universe(), nullptr);
  EXPECT_EQ(universe()->meshNodes().size(), 1u);
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  // Saving it again loads nothing anew: the universe keeps its time.
  universe()->update(0.01);
  act("action_Save")->trigger();
  ASSERT_NE(universe(), nullptr);
  EXPECT_EQ(universe()->time(), 0.01);

  // Typed into and reloaded: with no saved version to fall back on it is
  // asked nothing and says what it waits for; once saved it loads once.
  act("actionClose")->trigger();
  act("actionNew_2")->trigger();
  current()->setText(
      "local M = {}\n"
      "function M.setup() print('setup' .. '-ran') end\n"
      "function M.update(dt) end\n"
      "return M\n");
  ASSERT_TRUE(unsaved(current()));
  const int typed = console->text().size();
  {
    Dialogs d;
    d.press(kYes);
    act("actionReload")->trigger();
    EXPECT_EQ(d.log(), "");
  }
  EXPECT_EQ(console->text().mid(typed), QStringLiteral("The new script runs once it is saved.\n"));
  EXPECT_EQ(universe(), nullptr);
  const int loaded = console->text().size();
  {
    Dialogs d;
    d.pick({mDir.filePath("typed_first.lua")});
    act("action_Save")->trigger();
    EXPECT_EQ(d.log(), "file: Save As...\n");
  }
  EXPECT_NE(universe(), nullptr);
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  // print goes through the stream capture's pipe: wait for it, then a
  // little longer for a second one.
  for (int i = 0; i < 1000 && !console->text().mid(loaded).contains(QStringLiteral("setup-ran")); ++i)
    QTest::qWait(20);
  QTest::qWait(200);
  EXPECT_EQ(console->text().mid(loaded).count(QStringLiteral("setup-ran")), 1);
}

/* Nothing plays while the active script waits for its first save, and Play
   shows it: a tab made active while playing stops the play, a click leaves
   Play off and says what it waits for. Once saved, one click plays. */
TEST_F(EditorTest, PlayStaysOffWhileTheActiveTabWaitsForItsFirstSave) {
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  const QString waiting = QStringLiteral("The new script runs once it is saved.\n");
  QAction* play = act("actionPlay");
  play->trigger();  // the first script plays
  ASSERT_TRUE(play->isChecked());
  ASSERT_NE(timer(), nullptr);
  ASSERT_TRUE(timer()->isActive());

  act("actionNew_2")->trigger();
  QsciScintilla* e = current();
  int before = console->text().size();
  w().makeCurrentScriptActive();
  ASSERT_EQ(active(), e);
  EXPECT_TRUE(console->text().mid(before).endsWith(waiting)) << console->text().mid(before).toStdString();
  EXPECT_FALSE(play->isChecked());
  EXPECT_FALSE(timer()->isActive());
  EXPECT_NE(state(), MainWindow::STATE_PLAYING);

  for (int click = 0; click < 2; ++click) {
    before = console->text().size();
    play->trigger();
    EXPECT_EQ(console->text().mid(before), waiting) << click;
    EXPECT_FALSE(play->isChecked()) << click;
    EXPECT_FALSE(timer()->isActive()) << click;
    EXPECT_NE(state(), MainWindow::STATE_PLAYING) << click;
  }
  QMetaObject::invokeMethod(&w(), "play");  // no action involved
  EXPECT_FALSE(timer()->isActive());
  EXPECT_NE(state(), MainWindow::STATE_PLAYING);

  e->setText(
      "local M = {}\n"
      "function M.setup() end\n"
      "function M.update(dt) end\n"
      "return M\n");
  {
    Dialogs d;
    d.pick({mDir.filePath("played_after_save.lua")});
    act("actionSave_As")->trigger();
  }
  ASSERT_NE(universe(), nullptr);
  play->trigger();
  EXPECT_TRUE(play->isChecked());
  EXPECT_EQ(state(), MainWindow::STATE_PLAYING);
  EXPECT_TRUE(timer()->isActive());
}

TEST_F(EditorTest, PlayStaysOffWithNoActiveScript) {
  QsciScintilla* console = w().findChild<QsciScintilla*>(QStringLiteral("console"));
  ASSERT_NE(console, nullptr);
  QAction* play = act("actionPlay");
  const QString p = file("played_when_active.lua",
                         "local M = {}\n"
                         "function M.setup() end\n"
                         "function M.update(dt) end\n"
                         "return M\n");
  w().openFile(p);
  w().makeCurrentScriptActive();
  ASSERT_NE(universe(), nullptr);
  act("actionClose")->trigger();  // the active tab, saved: no question
  ASSERT_EQ(active(), nullptr);
  ASSERT_EQ(universe(), nullptr);

  const int before = console->text().size();
  play->trigger();
  EXPECT_EQ(console->text().mid(before),
            QStringLiteral("There must be an active script in order to run a simulation.\n"));
  EXPECT_FALSE(play->isChecked());
  EXPECT_TRUE(timer() == nullptr || !timer()->isActive());
  EXPECT_NE(state(), MainWindow::STATE_PLAYING);

  w().openFile(p);
  w().makeCurrentScriptActive();
  ASSERT_NE(universe(), nullptr);
  play->trigger();
  EXPECT_TRUE(play->isChecked());
  EXPECT_EQ(state(), MainWindow::STATE_PLAYING);
  EXPECT_TRUE(timer()->isActive());
}

TEST_F(EditorTest, UndoAndRedoActOnTheCurrentTab) {
  const QString p = file("undo.lua", "a\n");
  w().openFile(p);
  QsciScintilla* e = current();
  e->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  e->insert("b");
  EXPECT_EQ(e->text(), "a\nb");
  act("actionUndo")->trigger();
  EXPECT_EQ(e->text(), "a\n");
  act("actionUndo")->trigger();  // nothing more to undo: the loaded text stays
  EXPECT_EQ(e->text(), "a\n");
  act("actionRedo")->trigger();
  EXPECT_EQ(e->text(), "a\nb");
  // Another tab's history is its own.
  mEditors->setCurrentIndex(0);
  const QString intro = tab(0)->text();
  act("actionUndo")->trigger();
  EXPECT_EQ(tab(0)->text(), intro);
  EXPECT_EQ(e->text(), "a\nb");
}

TEST_F(EditorTest, LineNumbersFollowTheAction) {
  w().openFile(file("ln.lua", "a\n"));
  QAction* numbers = act("actionShowLineNumbers");
  ASSERT_FALSE(numbers->isChecked());
  numbers->setChecked(true);
  const int width = tab(0)->marginWidth(1);
  EXPECT_GT(width, 0);
  for (int i = 0; i < mEditors->count(); ++i) EXPECT_EQ(tab(i)->marginWidth(1), width) << i;
  act("actionNew_2")->trigger();  // made while on: with numbers
  EXPECT_EQ(current()->marginWidth(1), width);
  numbers->setChecked(false);
  for (int i = 0; i < mEditors->count(); ++i) EXPECT_EQ(tab(i)->marginWidth(1), 0) << i;
  act("actionNew_2")->trigger();  // made while off: without
  EXPECT_EQ(current()->marginWidth(1), 0);
  // Margin 2 is untouched either way.
  for (int i = 0; i < mEditors->count(); ++i) EXPECT_EQ(tab(i)->marginWidth(2), 8) << i;
}

}  // namespace
