// The keyword set: the command names of the core scripts' list joined for
// the lexer, built from the loaded universe or from a temporary one.
#include <QFileInfo>

#include <string>

#include "jexa/editor/editor_fixture.h"

namespace {

std::string keywordSet(const MainWindow& w) {
  const char* s = MainWindowTestAccess::keywordSet(w);
  return s ? s : "<null>";
}

TEST_F(EditorTest, TheSetHoldsEveryCommandOfTheCoreListInOrder) {
  const std::string folder = QFile::encodeName(QCoreApplication::applicationDirPath() + "/").toStdString();
  jx::Universe u(folder);
  std::string expected;
  for (const auto& c : u.commandListByCategory()) expected += c.get<1>() + " ";
  EXPECT_EQ(keywordSet(w()), expected);
  // A few of each kind: functions, classes, members and paths in classes.
  for (const char* name : {" noise ", " vec3 ", " set_translate ", " jx.meshnode ", " jx.mesh.load ", " iso "})
    EXPECT_NE((" " + keywordSet(w())).find(name), std::string::npos) << name;
}

TEST_F(EditorTest, ASecondBuildSaysSoAndKeepsTheSet) {
  const char* before = MainWindowTestAccess::keywordSet(w());
  ASSERT_NE(before, nullptr);
  apptest::CerrCapture cerr;
  w().buildJexaKeywordSet();
  EXPECT_EQ(cerr.text(), "The jexa keyword set is trying to be built more than once!");
  EXPECT_EQ(MainWindowTestAccess::keywordSet(w()), before);
}

/* With a script loaded, its universe gives the list (here: the script's
   own command_list_by_category) and stays loaded; whatever the list holds,
   the build ends with a set. */
TEST_F(EditorTest, TheLoadedUniverseGivesTheListWhateverItHolds) {
  struct Case {
    const char* name;
    const char* list;  // Lua expression returned by command_list_by_category
    std::string set;
    const char* err;  // part of what is written to std::cerr
  } cases[] = {
      {"three", "{ {category='c', name='a'}, {category='c', name='b', docstring='d'}, {category='d', name='c'} }",
       "a b c ", ""},
      {"empty", "{}", "", ""},
      {"failing", "error('broken list')", "", "broken list"},
      {"no_table", "42", "", "Can't execute command_list_by_category() for some reason..."},
      {"bad_category", "{ {category={}, name='a'} }", "a ", ""},
      {"odd_names", "{ {category='c', name=5}, {category='c'}, {category='c', name='x\\0y'} }", "  x y ", ""},
  };
  for (const Case& c : cases) {
    const std::string script = std::string("local m = {}\nfunction m.setup() command_list_by_category = function() return ") +
                               c.list + " end end\nfunction m.update() end\nreturn m\n";
    const QString module = QStringLiteral("kw_") + c.name;
    QWidget* tab = openScript(module.toLatin1().constData(), script.c_str());
    mEditors->setCurrentWidget(tab);
    w().makeCurrentScriptActive();
    ASSERT_EQ(state(), MainWindow::STATE_LOADED) << c.name;
    jx::Universe* loaded = universe();
    MainWindowTestAccess::forgetKeywordSet(w());
    std::string err;
    {
      apptest::CerrCapture cerr;
      w().buildJexaKeywordSet();
      err = cerr.text();
    }
    EXPECT_EQ(keywordSet(w()), c.set) << c.name;
    EXPECT_NE(err.find(c.err), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(universe(), loaded) << c.name;
    EXPECT_EQ(state(), MainWindow::STATE_LOADED) << c.name;
  }
}

TEST_F(EditorTest, WithoutAScriptATemporaryUniverseGivesTheList) {
  act("actionClose")->trigger();  // the first script: unloaded
  ASSERT_EQ(universe(), nullptr);
  const std::string before = keywordSet(w());
  MainWindowTestAccess::forgetKeywordSet(w());
  w().buildJexaKeywordSet();
  EXPECT_EQ(keywordSet(w()), before);
  EXPECT_EQ(universe(), nullptr);  // and it is gone again
}

}  // namespace
