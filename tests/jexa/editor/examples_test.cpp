// The Examples menu: one submenu per first-level folder of the example tree,
// one entry per script, each opening its script in a tab; and every example
// script loads and runs.
#include <QMenu>

#include <cmath>

#include "jexa/editor/editor_fixture.h"

namespace {

QString exampleTree() { return QCoreApplication::applicationDirPath() + "/scripts/ex"; }

QMenu* examplesMenu(MainWindow& w) {
  QMenu* file = apptest::child<QMenu>(w, "menuFile");
  return file ? file->findChild<QMenu*>("menuExamples") : nullptr;
}

// "folder: entry entry" per submenu, one a line.
QString listing(QMenu* examples) {
  QString s;
  for (QAction* a : examples->actions()) {
    if (!a->menu()) {
      s += "<stray " + a->text() + ">\n";
      continue;
    }
    s += a->menu()->title() + ":";
    for (QAction* e : a->menu()->actions()) s += " " + e->text();
    s += "\n";
  }
  return s;
}

QAction* entry(QMenu* examples, const QString& folder, const QString& name) {
  for (QAction* a : examples->actions())
    if (a->menu() && a->menu()->title() == folder)
      for (QAction* e : a->menu()->actions())
        if (e->text() == name) return e;
  return nullptr;
}

/* A few folders and files put into the staged example tree for one test,
   and taken out again (also when the test fails). Their names sort after
   the real examples'. */
class ExtraExamples {
 public:
  ExtraExamples() {
    remove();
    const QString t = exampleTree();
    for (const char* dir : {"zz_extra_a", "zz_extra_a/nested", "ZZ_Extra_B", "zz_extra_empty", ".zz_hidden",
                            "zz_extra_a/folder.lua"})
      QDir().mkpath(t + "/" + dir);
    for (const char* f : {"zz_extra_a/b.lua", "zz_extra_a/A.LUA", "zz_extra_a/c.lua.txt", "zz_extra_a/.hidden.lua",
                          "zz_extra_a/nested/deep.lua", "ZZ_Extra_B/one.lua", ".zz_hidden/secret.lua",
                          "zz_top.lua"})
      editortest::writeBytes(t + "/" + f, "return {}\n");
  }
  ~ExtraExamples() { remove(); }

 private:
  static void remove() {
    const QString t = exampleTree();
    for (const char* dir : {"zz_extra_a", "ZZ_Extra_B", "zz_extra_empty", ".zz_hidden"}) QDir(t + "/" + dir).removeRecursively();
    QFile::remove(t + "/zz_top.lua");
  }
};

TEST_F(EditorTest, ExamplesListFirstLevelFoldersAndTheirScripts) {
  QMenu* examples = examplesMenu(w());
  ASSERT_NE(examples, nullptr);
  const QString shipped = listing(examples);
  EXPECT_TRUE(shipped.startsWith("basic: intro_ex sliders_ex\n")) << shipped.toStdString();
  {
    ExtraExamples extra;
    w().buildExamplesMenu();
    // Sorted without regard to case; hidden entries, files directly in the
    // tree, deeper folders and other files are left out; an empty folder
    // still has its submenu.
    EXPECT_EQ(listing(examples), shipped + "zz_extra_a: A b\nZZ_Extra_B: one\nzz_extra_empty:\n");
    QAction* a = entry(examples, "zz_extra_a", "A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->data().toString(), exampleTree() + "/zz_extra_a/A.LUA");
  }
  // Built again: the old entries are gone, not repeated.
  w().buildExamplesMenu();
  EXPECT_EQ(listing(examples), shipped);
  EXPECT_EQ(examples->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(),
            examples->actions().size());
}

TEST_F(EditorTest, AnExampleEntryOpensItsScriptOnce) {
  QMenu* examples = examplesMenu(w());
  // The first script's entry finds the tab it was opened in.
  QAction* intro = entry(examples, "basic", "intro_ex");
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->data().toString(), MainWindowTestAccess::path(w(), mEditors->widget(0)));
  const int before = mEditors->count();
  act("actionNew_2")->trigger();
  intro->trigger();
  EXPECT_EQ(mEditors->count(), before + 1);
  EXPECT_EQ(mEditors->currentIndex(), 0);

  QAction* sliders = entry(examples, "basic", "sliders_ex");
  ASSERT_NE(sliders, nullptr);
  sliders->trigger();
  EXPECT_EQ(mEditors->count(), before + 2);
  EXPECT_EQ(currentTitle(), "sliders_ex.lua");
  EXPECT_TRUE(current()->text().contains("add_slider"));
  EXPECT_FALSE(unsaved(current()));
  sliders->trigger();
  EXPECT_EQ(mEditors->count(), before + 2);
}

/* Every example the menu offers opens, loads as the active script without a
   word on std::cerr, builds at least one mesh node and runs 100 steps. */
TEST_F(EditorTest, EveryExampleLoadsAndRuns100Steps) {
  QMenu* examples = examplesMenu(w());
  int count = 0;
  for (QAction* folder : examples->actions()) {
    ASSERT_NE(folder->menu(), nullptr);
    for (QAction* script : folder->menu()->actions()) {
      const std::string name = (folder->menu()->title() + "/" + script->text()).toStdString();
      ++count;
      std::string err;
      {
        apptest::CerrCapture cerr;
        script->trigger();
        w().makeCurrentScriptActive();
        ASSERT_EQ(state(), MainWindow::STATE_LOADED) << name << ": " << cerr.text();
        ASSERT_NE(universe(), nullptr) << name;
        EXPECT_FALSE(universe()->meshNodes().empty()) << name;
        for (int i = 0; i < 100 && state() != MainWindow::STATE_ERROR; ++i) w().step();
        err = cerr.text();
      }
      EXPECT_EQ(state(), MainWindow::STATE_PAUSED) << name << ": " << err;
      ASSERT_NE(universe(), nullptr) << name << ": " << err;
      EXPECT_NEAR(universe()->time(), 1.0, 1e-9) << name;
      EXPECT_EQ(err, "") << name;
      for (auto& n : universe()->meshNodes()) {
        const jx::Mat4& m = n->getCompoundTransform();
        for (int r = 0; r < 4; ++r)
          for (int col = 0; col < 4; ++col) ASSERT_TRUE(std::isfinite(m.get(r, col))) << name;
      }
    }
  }
  EXPECT_GE(count, 7);
}

}  // namespace
