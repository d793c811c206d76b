// A script whose setup fills Lua's heap inside pcall until Lua says "not
// enough memory", and returns: the universe it leaves has its heap full.
// Whatever closes that universe (Reload, another tab made active, Exit)
// leaves the window running, until Exit ends it as it ends normally, and an
// unsaved tab beside it is saved with what it shows.
#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <string>

#include "jexa/app/app_fixture.h"
#include "jx/limits/capped.h"
#include "jx/script/host_support.h"
#include "jx/script/memorybudget.h"
#include "support/sanitizers.h"

extern "C" {
#include <lua.h>
}

using apptest::BoxAnswerer;

namespace {

// The table stays the module's, so the heap is still full when setup has
// returned; the globals it sets are there before the fill.
const char* const kFillsItsHeap =
    "local M = {}\n"
    "function M.setup()\n"
    "  FILLED = false\n"
    "  local t = {}\n"
    "  M.keep = t\n"
    "  FILLED = select(2, pcall(function() for i = 1, 1e9 do t[i] = {i} end end))\n"
    "end\n"
    "function M.update(dt) end\n"
    "return M\n";

const char* const kPlain = "local M = {}\nfunction M.setup() end\nfunction M.update(dt) end\nreturn M\n";

// The room a universe the test's window makes has beyond what it holds
// when it is made: the fill ends within a second.
const double kRoom = 16 << 20;

void smallBudget(jx::Universe& u) { hosttest::giveRoom(u.luaState(), kRoom); }

class FullHeapWindowTest : public WindowTest {
 protected:
  // A fill runs for seconds on a busy machine, the more under a cap: the
  // long-call question would wait for an answer nobody gives.
  void SetUp() override {
    MainWindow::sLongCallSeconds = 3600;
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    MainWindow::sLongCallSeconds = 5;
  }
  // What the fill ended in, read from the loaded universe as the host reads
  // it (the heap refuses the host nothing).
  std::string filled() {
    if (!universe()) return "(no universe)";
    lua_State* L = universe()->luaState();
    lua_getglobal(L, "FILLED");
    const std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a string)";
    lua_pop(L, 1);
    return text;
  }
  // The filling script, active and loaded with its heap full.
  void loadFull() {
    openScript("full", kFillsItsHeap);
    w().makeCurrentScriptActive();
    ASSERT_NE(universe(), nullptr) << console()->text().toStdString();
    EXPECT_EQ(filled(), "not enough memory");
  }
  // The file of the unsaved tab holds what the tab shows.
  void expectSaved(QsciScintilla* edit) {
    QFile saved(scriptPath("notes"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), edit->text());
  }
  // Exit asks about the unsaved tab; Save writes it, and the program ends.
  void exitSaving(QsciScintilla* edit) {
    BoxAnswerer answer{QMessageBox::Save};
    EXPECT_TRUE(apptest::exitsEventLoop([&] { act("actionExit")->trigger(); }));
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_EQ(answer.seen()[0].title, QStringLiteral("Unsaved scripts"));
    EXPECT_EQ(universe(), nullptr);
    EXPECT_FALSE(MainWindowTestAccess::unsaved(w(), edit));
    expectSaved(edit);
  }
  // After a close: the window draws, and the unsaved tab is still unsaved
  // and is saved with Ctrl+S.
  void stillRunning(QsciScintilla* edit) {
    EXPECT_TRUE(w().isVisible());
    mView->repaint();
    EXPECT_FALSE(w().grab().isNull());
    EXPECT_TRUE(MainWindowTestAccess::unsaved(w(), edit));
    saveWithCtrlS(edit);
    expectSaved(edit);
  }
};

/* The universes the window makes are given a small budget: the routes that
   close one whose heap the script filled, with an unsaved tab beside it. */
TEST_F(FullHeapWindowTest, ClosingAUniverseWithItsHeapFullLeavesAnUnsavedTabSavable) {
  enum Route { RELOAD, OTHER_TAB, EXIT };
  const struct {
    const char* name;
    Route route;
  } cases[] = {{"Reload", RELOAD}, {"another tab made active", OTHER_TAB}, {"Exit", EXIT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MainWindowTestAccess::onUniverseMade(w(), smallBudget);
    ASSERT_NO_FATAL_FAILURE(loadFull());
    QWidget* other = openScript("other", kPlain);
    QsciScintilla* edit = unsavedTab();
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    switch (c.route) {
      case RELOAD:
        // The script runs again in a new universe, and fills it again.
        act("actionReload")->trigger();
        EXPECT_EQ(state(), MainWindow::STATE_LOADED);
        EXPECT_EQ(filled(), "not enough memory") << console()->text().toStdString();
        stillRunning(edit);
        break;
      case OTHER_TAB:
        mEditors->setCurrentWidget(other);
        w().makeCurrentScriptActive();
        EXPECT_NE(universe(), nullptr) << console()->text().toStdString();
        EXPECT_EQ(state(), MainWindow::STATE_LOADED);
        stillRunning(edit);
        break;
      case EXIT:
        exitSaving(edit);
        break;
    }
  }
}

/* Runs only inside the process the test below starts: the window's own
   budget, which the machine gives it, under a cap of the address space
   a little above what the window has mapped once shown, as a user has it
   before any script runs. The script fills it; Reload closes that
   universe and fills a new one; the window draws, saves the unsaved tab
   with Ctrl+S, and its Exit saves a new edit and ends the program. */
class FullHeapUnderACapChild : public FullHeapWindowTest {};

TEST_F(FullHeapUnderACapChild, DISABLED_Run) {
  w().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
  mView->repaint();
  const long long mapped = jxtest::mappedBytes();
  ASSERT_GT(mapped, 0);
  const rlim_t cap = static_cast<rlim_t>(mapped) + (rlim_t(512) << 20);
  const struct rlimit limit = {cap, cap};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  ASSERT_NO_FATAL_FAILURE(loadFull());
  QsciScintilla* edit = unsavedTab();
  act("actionReload")->trigger();
  EXPECT_EQ(state(), MainWindow::STATE_LOADED);
  EXPECT_EQ(filled(), "not enough memory") << console()->text().toStdString();
  stillRunning(edit);
  edit->insertAt(QStringLiteral("-- again\n"), 0, 0);
  exitSaving(edit);
}

/* A real cap shows what a small budget cannot: the budget the cap leaves
   keeps room for the window itself, its drawing and its save. */
TEST(FullHeapUnderACap, ReloadAndExitLeaveAnUnsavedTabSavable) {
  if (JXTEST_ASAN) GTEST_SKIP() << "the sanitizer's shadow memory counts against the address space";
  QProcess child;
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=FullHeapUnderACapChild.*", "--gtest_also_run_disabled_tests"});
  // Read as it comes: a child that fills the pipe would wait on it.
  QByteArray said;
  QElapsedTimer waited;
  waited.start();
  while (!child.waitForFinished(100) && waited.elapsed() < 240000) said += child.readAll();
  said += child.readAll();
  ASSERT_EQ(child.state(), QProcess::NotRunning) << said.constData();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.constData();
  EXPECT_EQ(child.exitCode(), 0) << said.constData();
  EXPECT_TRUE(said.contains("[  PASSED  ] 1 test.")) << said.constData();
  // Every paint had its memory.
  EXPECT_FALSE(said.contains("Cannot allocate memory")) << said.constData();
  EXPECT_FALSE(said.contains("Painter not active")) << said.constData();
}

}  // namespace
