// How a newcomer runs a script of their own, as the reference's first
// section and the README's first section tell it, held to what the window
// does: the words are the window's own, the script is the one they show,
// and each step does what they say.
#include <QDockWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSlider>
#include <QTest>
#include <QToolBar>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "jexa/app/app_fixture.h"
#include "jexa/reference/reference_support.h"
#include "jx/script/bindings_lua.h"

using reftest::bytesOf;
using reftest::docRefFile;

namespace {

// Runs of blanks and line ends as one blank.
std::string oneLine(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

// The page's first section as a reader sees it: no tags, entities decoded.
std::string pageSection(const std::string& page) {
  const std::size_t from = page.find("<section class=\"category start\" id=\"running\">");
  const std::size_t to = page.find("</section>", from);
  if (from == std::string::npos || to == std::string::npos) return "<no first section>";
  std::string text = std::regex_replace(page.substr(from, to - from), std::regex("<[^>]*>"), "");
  for (const auto& e : {std::make_pair("&gt;", ">"), std::make_pair("&lt;", "<"), std::make_pair("&quot;", "\""),
                        std::make_pair("&amp;", "&")})
    text = std::regex_replace(text, std::regex(e.first), e.second);
  return text;
}

// The README's first section, the part before its first "## ".
std::string readmeSection() {
  const std::string text = bytesOf(QString::fromUtf8(JEXA_README)).toStdString();
  return text.substr(0, text.find("\n## "));
}

// The code block of a README text, and the page section's (its text from
// "local M" to "return M").
std::string readmeCode(const std::string& text) {
  const std::size_t from = text.find("```lua\n");
  const std::size_t to = text.find("```", from + 7);
  return from == std::string::npos || to == std::string::npos ? "" : text.substr(from + 7, to - from - 7);
}
std::string pageCode(const std::string& section) {
  const std::size_t from = section.find("local M = {}");
  const std::size_t to = section.find("return M", from);
  return from == std::string::npos || to == std::string::npos ? "" : section.substr(from, to + 8 - from) + "\n";
}

// A pixel of the colour the marks are drawn in.
bool orange(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return qRed(p) > 200 && qGreen(p) > 80 && qGreen(p) < 150 && qBlue(p) < 60;
}

class FirstSection : public WindowTest {
 protected:
  // A menu's or an action's text as the window shows it.
  QString menu(const char* name) { return apptest::child<QMenu>(w(), name)->title().remove('&'); }
  QString text(const char* action) { return act(action)->text().remove('&'); }

  /* What both sections say, in the window's words. */
  std::vector<std::string> claims() {
    const QString sentences[] = {
        menu("menuFile") + " > " + text("action_Open") + " shows it in a new tab; it does not run it.",
        "One tab runs at a time, the active one, marked by a small orange ring before its name (when Jexa starts, "
        "the intro example).",
        "To run the tab in front, press the first button of the toolbar, a page with an orange dot, whose tip reads "
        "\"" + act("actionMakeCurrentScriptActive")->toolTip() + "\": its script is loaded and its setup runs.",
        text("actionReload") + ", " + text("actionPlay") + " and " + text("actionStep") + " (in the " +
            menu("menuSimulation") + " menu, and on the toolbar) act on the active tab, whatever tab is in front; "
            "update(dt) runs at every step, with dt 0.01 seconds.",
        "What runs is the file as saved: a tab with unsaved changes is offered a save first.",
        "A slider of add_slider sets its variable at once; the model shows it when update next reads it: at the "
        "next step while playing, at " + text("actionPlay").section('/', 0, 0) + " or " + text("actionStep") +
            " while paused.",
    };
    std::vector<std::string> out;
    for (const QString& s : sentences) out.push_back(s.toStdString());
    return out;
  }

  std::string run(const char* code) { return jxtest::runLua(universe()->luaState(), code); }
  double nodeScale() { return universe()->meshNodes().front()->getRelativeTransform().get(0, 0); }
  int tabOf(QWidget* editor) { return mEditors->indexOf(editor); }
  QWidget* active() { return MainWindowTestAccess::active(w()); }
};

TEST_F(FirstSection, BothSectionsSayTheSameInTheWindowsOwnWords) {
  w().buildReference();
  const std::string page = bytesOf(docRefFile("reference.html")).toStdString();
  QFile::remove(docRefFile("reference.html"));
  const std::string section = pageSection(page), readme = readmeSection();
  // Markup aside: the README's backquotes, the page's tags.
  const std::string said[] = {oneLine(section), oneLine(std::regex_replace(readme, std::regex("`"), ""))};
  for (const std::string& text : said)
    for (const std::string& claim : claims()) EXPECT_NE(text.find(claim), std::string::npos) << claim << "\nin: " << text;
  ASSERT_FALSE(readmeCode(readme).empty());
  EXPECT_EQ(pageCode(section), readmeCode(readme));
  const std::string help = (menu("menuHelp") + " > " + text("actionJexa_Reference")).toStdString();
  EXPECT_NE(oneLine(readme).find(help + " lists every script command"), std::string::npos) << help;
}

TEST_F(FirstSection, TheScriptRunsAsTheSectionsTellIt) {
  // The intro example runs at start, its tab marked.
  ASSERT_NE(universe(), nullptr);
  QWidget* intro = active();
  ASSERT_NE(intro, nullptr);
  EXPECT_TRUE(MainWindowTestAccess::path(w(), intro).endsWith(QStringLiteral("/intro_ex.lua")));
  const QImage ring = mEditors->tabIcon(tabOf(intro)).pixmap(16, 16).toImage();
  EXPECT_TRUE(orange(ring, 12, 8));
  EXPECT_FALSE(orange(ring, 8, 8));
  QToolBar* toolBar = apptest::child<QToolBar>(w(), "toolBar");
  ASSERT_FALSE(toolBar->actions().isEmpty());
  EXPECT_EQ(toolBar->actions().first(), act("actionMakeCurrentScriptActive"));
  EXPECT_TRUE(orange(act("actionMakeCurrentScriptActive")->icon().pixmap(24, 24).toImage(), 12, 14));
  for (const char* name : {"actionReload", "actionPlay", "actionStep"}) {
    EXPECT_TRUE(toolBar->actions().contains(act(name))) << name;
    EXPECT_TRUE(apptest::child<QMenu>(w(), "menuSimulation")->actions().contains(act(name))) << name;
  }

  // File > Open: a new tab in front, the intro still runs.
  const std::string code = readmeCode(readmeSection());
  ASSERT_FALSE(code.empty());
  const QString path = scriptPath("box");
  apptest::writeFile(path, code.c_str());
  w().openFile(path);
  QWidget* box = mEditors->currentWidget();
  ASSERT_NE(box, intro);
  EXPECT_EQ(active(), intro);
  EXPECT_EQ(run("return package.loaded.box"), "nil");

  // The toolbar's button runs the tab in front and moves the mark.
  act("actionMakeCurrentScriptActive")->trigger();
  EXPECT_EQ(active(), box);
  EXPECT_FALSE(mEditors->tabIcon(tabOf(box)).isNull());
  EXPECT_TRUE(mEditors->tabIcon(tabOf(intro)).isNull());
  ASSERT_NE(universe(), nullptr);
  EXPECT_EQ(run("return package.loaded.box.node ~= nil, package.loaded.box.size"), "true 1");
  ASSERT_EQ(universe()->meshNodes().size(), 1u);

  // Step acts on the active tab with the intro's tab in front.
  mEditors->setCurrentWidget(intro);
  act("actionStep")->trigger();
  EXPECT_DOUBLE_EQ(time(), 0.01);
  EXPECT_EQ(run("return package.loaded.box ~= nil"), "true");

  // Paused, a slider sets the variable at once and the model follows at
  // the next Step.
  ASSERT_EQ(state(), MainWindow::STATE_PAUSED);
  QList<QSlider*> sliders = MainWindowTestAccess::controlDock(w())->findChildren<QSlider*>();
  ASSERT_EQ(sliders.size(), 1);
  sliders.front()->setValue(sliders.front()->maximum());
  EXPECT_EQ(run("return package.loaded.box.size"), "2");
  EXPECT_EQ(nodeScale(), 1);
  act("actionStep")->trigger();
  EXPECT_EQ(nodeScale(), 2);
  // Playing, at the next step.
  act("actionPlay")->trigger();
  ASSERT_EQ(state(), MainWindow::STATE_PLAYING);
  sliders.front()->setValue(sliders.front()->minimum());
  EXPECT_EQ(run("return package.loaded.box.size"), "0.5");
  const double before = time();
  for (int i = 0; i < 500 && time() == before; ++i) QTest::qWait(5);
  EXPECT_GT(time(), before);
  EXPECT_EQ(nodeScale(), 0.5);
  act("actionPlay")->trigger();
  EXPECT_EQ(state(), MainWindow::STATE_PAUSED);

  // An unsaved change: a save is offered first, and declined, the file as
  // saved runs.
  mEditors->setCurrentWidget(box);
  auto* editor = qobject_cast<QsciScintilla*>(box);
  ASSERT_NE(editor, nullptr);
  const std::size_t end = code.rfind("return M");
  editor->setText(QString::fromStdString(code.substr(0, end) + "M.edited = true\n" + code.substr(end)));
  apptest::BoxAnswerer answers({QMessageBox::No});
  act("actionReload")->trigger();
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen().front().title, QStringLiteral("Loading unsaved script"));
  EXPECT_EQ(run("return package.loaded.box.edited"), "nil");
}

}  // namespace
