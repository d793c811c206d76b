// The main window form: actions, menus, tool bars, widgets, style sheet and
// where every action leads.
#include <QAbstractButton>
#include <QAccessible>
#include <QActionGroup>
#include <QDockWidget>
#include <QFrame>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolBar>

#include <vector>

#include "jexa/app/app_fixture.h"
#include "jexa/mainwindowform.h"

namespace {

using apptest::child;

// "-" for a separator, a submenu's object name, else the action's object
// name (or its text when it has none, as the docks' toggle actions).
std::vector<std::string> entries(QWidget* menuOrBar) {
  // The names come back in the order of the widget's actions, so a test that compares the whole
  // vector checks order, separators and the absence of extras at once.
  std::vector<std::string> out;
  for (QAction* a : menuOrBar->actions()) {
    // The order of these questions matters. A submenu's action has no object name of its own, so
    // without the menu question first it would fall through to its title, as "text:Examples"
    // instead of "menuExamples". The "text:" prefix keeps a plain text from passing for an object
    // name.
    if (a->isSeparator())
      out.push_back("-");
    else if (a->menu())
      out.push_back(a->menu()->objectName().toStdString());
    else if (!a->objectName().isEmpty())
      out.push_back(a->objectName().toStdString());
    else
      out.push_back("text:" + a->text().toStdString());
  }
  return out;
}

using Names = std::vector<std::string>;

TEST_F(WindowTest, MenuBarHoldsFiveMenusInOrder) {
  // The search goes by type and object name; the assert below stops the test before a null bar is
  // dereferenced by entries().
  QMenuBar* bar = child<QMenuBar>(w(), "menubar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(entries(bar), (Names{"menuFile", "menuEdit", "menuSimulation", "menuView", "menuHelp"}));
  // Six titles for five menus on the bar: menuExamples hangs inside menuFile, so it is missing
  // from the list above and only its title is checked here. Note that menuEdit is titled "Editor".
  const char* titles[][2] = {{"menuFile", "File"},       {"menuEdit", "Editor"}, {"menuSimulation", "Simulation"},
                             {"menuView", "View"},       {"menuHelp", "Help"},   {"menuExamples", "Examples"}};
  for (auto& t : titles) EXPECT_EQ(child<QMenu>(w(), t[0])->title(), QString::fromLatin1(t[1])) << t[0];
}

// Two similar names sit in this menu. actionNew_2, the first entry, has the text "New" and leads
// to newFile(), while actionNew further down is "&New Window" and leads to newWindow(). Swapping
// them would still look plausible on screen.
TEST_F(WindowTest, FileMenu) {
  EXPECT_EQ(entries(child<QMenu>(w(), "menuFile")),
            (Names{"actionNew_2", "action_Open", "action_Save", "actionSave_As", "actionClose", "-", "menuExamples",
                   "actionExport", "actionNew", "-", "actionReset_To_Factory_Settings", "-", "actionExit"}));
}

TEST_F(WindowTest, EditorMenu) {
  EXPECT_EQ(entries(child<QMenu>(w(), "menuEdit")),
            (Names{"actionUndo", "actionRedo", "-", "actionShowLineNumbers"}));
}

TEST_F(WindowTest, SimulationMenu) {
  EXPECT_EQ(entries(child<QMenu>(w(), "menuSimulation")), (Names{"actionPlay", "actionReload", "actionStep"}));
}

// The two dock toggles have no object name, so entries() reports them by text. A text alone does
// not prove that the action belongs to the dock, hence the pointer comparisons at the end.
TEST_F(WindowTest, ViewMenuEndsWithTheDocksToggles) {
  EXPECT_EQ(entries(child<QMenu>(w(), "menuView")),
            (Names{"actionFull_Screen", "actionToolBar", "actionMenuBar", "-", "actionToggleLighting",
                   "actionToggleGround", "actionToggleShowNodeOrigins", "actionToggleOrigin", "-",
                   "actionSet_Background_Color", "actionSet_Background_Sky_Color", "-", "actionReset_Camera", "-",
                   "actionCode", "text:Console", "text:Control"}));
  // Positions count the separators too: with actionFull_Screen at 0 and the four later separators
  // at 3, 8, 11 and 13, actionCode is 14, the console's toggle 15 and the control's 16. An entry
  // put in above shifts both numbers.
  EXPECT_EQ(child<QMenu>(w(), "menuView")->actions().at(15), MainWindowTestAccess::consoleDock(w())->toggleViewAction());
  EXPECT_EQ(child<QMenu>(w(), "menuView")->actions().at(16), MainWindowTestAccess::controlDock(w())->toggleViewAction());
}

TEST_F(WindowTest, HelpMenu) {
  EXPECT_EQ(entries(child<QMenu>(w(), "menuHelp")),
            (Names{"actionJexa_Reference", "actionJexa_Website", "action_About", "-", "action_Reference"}));
}

TEST_F(WindowTest, PlaybackToolBar) {
  QToolBar* bar = child<QToolBar>(w(), "toolBar");
  // The closing "-" is a real separator at the end of the bar, so it belongs to the expected list.
  EXPECT_EQ(entries(bar), (Names{"actionMakeCurrentScriptActive", "-", "actionReload", "actionPlay", "actionStep", "-"}));
  EXPECT_EQ(bar->windowTitle(), QStringLiteral("toolBar"));
  EXPECT_FALSE(bar->isMovable());
  EXPECT_EQ(w().toolBarArea(bar), Qt::TopToolBarArea);
}

// actionSetDrawSmooth is absent from this bar although the form creates it and it has a row in
// kActions; its effect is tested through the action itself in EveryViewActionReachesTheView.
TEST_F(WindowTest, DrawToolBar) {
  QToolBar* bar = child<QToolBar>(w(), "toolBar_2");
  EXPECT_EQ(entries(bar), (Names{"actionSetDrawPoints", "actionSetDrawWire", "actionSetDrawFlat", "actionSetDrawPhong",
                                 "actionSetDrawTextured", "-", "actionToggleSSAO", "-", "actionToggleShowOverWire", "-",
                                 "actionSetColourNone", "actionSetColourVertex", "-", "actionSetSubdivs0",
                                 "actionSetSubdivs1", "actionSetSubdivs2", "actionSetSubdivs3"}));
  EXPECT_EQ(bar->windowTitle(), QStringLiteral("toolBar_2"));
  EXPECT_FALSE(bar->isMovable());
  EXPECT_EQ(w().toolBarArea(bar), Qt::TopToolBarArea);
}

// One expected action of the form. Empty fields do not all mean the same to the test that reads
// them: an empty shortcut, off or statusTip is a demand that the action has none, while an empty
// iconText or toolTip leaves that property unchecked.
struct ActionRow {
  const char* name;
  const char* text;
  // Parsed by QKeySequence, where a comma separates keys pressed one after the other: "Ctrl+R, F5"
  // is a single shortcut of two steps, not two alternatives.
  const char* shortcut;
  const char* off;  // icon for the unchecked state, "" for none
  const char* on;   // icon for the checked state, "" when the same
  // The three values answer two questions: -1 is neither checkable nor checked, 0 is checkable but
  // off, 1 is checkable and on.
  int check;        // -1 not checkable, else the check state the form gives
  const char* iconText;  // "" when it is the text
  const char* toolTip;
  const char* statusTip;
};

// The rows stand in the order in which the form creates its actions, because the test walks both
// lists in step; a new action needs its row at the same place. The check column is the state of
// the bare form: actionSetDrawFlat is 0 here, yet GroupsMatchTheViewAtStart finds it checked in
// the complete window.
const ActionRow kActions[] = {
    {"actionNew", "&New Window", "Ctrl+N", "", "", -1, "", "", ""},
    {"action_Open", "&Open", "Ctrl+O", "", "", -1, "", "", ""},
    {"action_Save", "&Save", "Ctrl+S", "", "", -1, "", "", ""},
    {"actionSave_As", "Save As...", "", "", "", -1, "", "", ""},
    {"actionExit", "Exit", "", "", "", -1, "", "", ""},
    {"actionUndo", "Undo", "Ctrl+Z", "", "", -1, "", "", ""},
    {"actionRedo", "Redo", "Ctrl+Y", "", "", -1, "", "", ""},
    {"actionPlay", "Play/Pause", "", "control_play", "control_pause", 0, "", "", ""},
    {"actionReload", "Reload", "Ctrl+R, F5", "control_start", "", -1, "", "", ""},
    {"actionStep", "Step", "", "control_step", "", -1, "", "", ""},
    {"action_About", "&About", "", "", "", -1, "", "", ""},
    {"action_Reference", "Dev: BuildHTMLRef()", "", "", "", -1, "", "", ""},
    {"actionToggleLighting", "Toggle Lighting", "", "lightbulb_off", "lightbulb", 1, "", "Enable lighting", ""},
    {"actionSetDrawWire", "Wireframe", "", "", "", 0, "Wire", "", ""},
    {"actionSetDrawFlat", "Flat Shaded", "", "", "", 0, "Flat", "", ""},
    {"actionSetDrawSmooth", "Smooth Shaded", "", "", "", 0, "", "", ""},
    {"actionSetDrawPhong", "Phong Shaded", "", "", "", 0, "Phong", "", ""},
    {"actionSetDrawPoints", "Points", "", "", "", 0, "Points", "", ""},
    {"actionSetDrawTextured", "Textured", "", "", "", 0, "", "", ""},
    {"actionSetSubdivs0", "No Subdivision", "", "subdiv0", "", 0, "", "", ""},
    {"actionSetSubdivs1", "Subdivided Once", "", "subdiv1", "", 0, "", "", ""},
    {"actionSetSubdivs2", "Subdivided Twice", "", "subdiv2", "", 0, "", "", ""},
    {"actionSetSubdivs3", "Subdivided Thrice", "", "subdiv3", "", 0, "", "", ""},
    {"actionToggleOrigin", "Show Origin", "", "axes", "", 0, "", "", ""},
    {"actionToggleGround", "Show Ground", "", "ground", "", 0, "", "", ""},
    {"actionToggleShowNodeOrigins", "Show Node Origins", "", "nodeaxes", "", 0, "", "", ""},
    {"actionSetColourNone", "Don't Colour", "", "", "", 0, "No Colour", "", ""},
    {"actionSetColourVertex", "Colour Vertices", "", "", "", 0, "", "", ""},
    {"actionShowLineNumbers", "Show Line Numbers", "", "", "", 0, "", "", ""},
    {"actionToggleShowOverWire", "Show Wire Cage Over Mesh", "", "", "", 1, "Cage", "", ""},
    {"actionMakeCurrentScriptActive", "makeCurrentScriptActive", "", "control_main", "", -1, "",
     "Make the current script active", ""},
    {"actionClose", "Close", "Ctrl+W", "", "", -1, "", "", ""},
    {"actionExportFrameToObj", "exportFrameToObj", "", "", "", -1, "", "", ""},
    {"actionExportAnimToObj", "exportAnimToObj", "", "", "", -1, "", "", ""},
    {"actionExport", "Export...", "", "", "", -1, "", "", ""},
    {"actionNew_2", "New", "", "", "", -1, "", "Create a new script in this project", ""},
    {"actionFull_Screen", "Full Screen", "Ctrl+F", "", "", 0, "", "", ""},
    {"actionToolBar", "ToolBar", "F8", "", "", 1, "", "", ""},
    {"actionMenuBar", "MenuBar", "F9", "", "", 1, "", "", ""},
    {"actionSet_Background_Color", "Set Background Horizon Color", "", "", "", -1, "", "", ""},
    {"actionSet_Background_Sky_Color", "Set Background Sky Color", "", "", "", -1, "", "", ""},
    {"actionExample_1", "Example 1", "", "", "", -1, "", "", ""},
    {"actionReset_Camera", "Reset Camera", "", "", "", -1, "", "", ""},
    {"actionCode", "Code", "", "", "", 1, "", "", ""},
    {"actionJexa_Website", "Jexa Website", "", "", "", -1, "", "", "Opens the Jexa Website in a browser"},
    {"actionJexa_Reference", "Jexa Reference", "", "", "", -1, "", "", "Opens the reference in a browser"},
    {"actionReset_To_Factory_Settings", "Reset To Factory Settings", "", "", "", -1, "", "",
     "Resets user settings back to defaults"},
    {"actionToggleSSAO", "ToggleSSAO", "", "", "", 1, "AO", "Toggle SSAO", ""},
};

// Renders the icon for one check state. Size and pixel format are fixed because QImage's
// comparison also fails on a difference in either, which would hide whether the pictures
// themselves agree.
QImage picture(const QIcon& icon, QIcon::State state) {
  return icon.pixmap(QSize(24, 24), QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
}
// The expected side of the comparison: the compiled-in picture is loaded by name and brought to
// the same 24 by 24 size and the same format as the icon's rendering above.
QImage picture(const char* name) {
  return QPixmap(QStringLiteral(":/res/%1.png").arg(QString::fromLatin1(name)))
      .scaled(24, 24)
      .toImage()
      .convertToFormat(QImage::Format_ARGB32);
}

// The form alone, on a plain main window: what setupUi leaves behind.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Emptied before the form is built, so that nothing which reads this store during setupUi
    // finds values kept from an earlier run.
    QSettings(QStringLiteral("VarnholmUniversity"), QStringLiteral("Jexa")).clear();
    // The window's slots do not exist on a plain QMainWindow; Qt says so.
    mHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The silent handler covers this call alone. The connections to the window's own slots fail
    // here, but those between the form's actions and its widgets are made, and
    // ToolBarMenuBarAndCodeSwitchVisibility relies on them.
    mForm.setupUi(&mWindow);
    // Putting the previous handler back lets Qt's messages from the test body, and from later
    // tests in the process, be heard again.
    qInstallMessageHandler(mHandler);
  }
  // Parent of the actions the form creates, and so the one that destroys them.
  QMainWindow mWindow;
  Ui_MainWindow mForm;
  QtMessageHandler mHandler = nullptr;
};

TEST_F(FormTest, ActionsInOrderWithTextsShortcutsChecksAndIcons) {
  // Only direct children, since the form gives its actions the window as parent; actions that
  // belong to a widget inside the window stay out. Qt returns children in the order they were
  // added, which makes the order of creation testable.
  QList<QAction*> actions = mWindow.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
  QStringList named;
  for (QAction* a : actions)
    if (!a->objectName().isEmpty()) named << a->objectName();
  // An assert rather than an expect: kActions has 48 rows too, so an equal count keeps named[i++]
  // inside the list for the whole loop.
  ASSERT_EQ(named.size(), 48);
  int i = 0;
  for (const ActionRow& row : kActions) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(named[i++], QString::fromLatin1(row.name));
    QAction* a = apptest::action(mWindow, row.name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent(), &mWindow);
    EXPECT_EQ(a->text(), QString::fromLatin1(row.text));
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
    EXPECT_EQ(a->isCheckable(), row.check >= 0);
    EXPECT_EQ(a->isChecked(), row.check == 1);
    EXPECT_TRUE(a->isEnabled());
    // When no icon text is set, Qt derives one from the text, without the ampersand or trailing
    // dots: "&Open" gives "Open". An empty field therefore cannot be compared literally and is
    // skipped; the tool tip below falls back in the same way.
    if (*row.iconText) {
      EXPECT_EQ(a->iconText(), QString::fromLatin1(row.iconText));
    }
    if (*row.toolTip) {
      EXPECT_EQ(a->toolTip(), QString::fromLatin1(row.toolTip));
    }
    // The status tip has no such fallback, so an empty field is compared like any other and
    // demands an empty tip.
    EXPECT_EQ(a->statusTip(), QString::fromLatin1(row.statusTip));
    EXPECT_EQ(a->icon().isNull(), !*row.off);
    if (*row.off) {
      EXPECT_EQ(picture(a->icon(), QIcon::Off), picture(row.off));
      // A row without an on picture expects the off picture in both states: actionStep shows
      // control_step either way, while actionPlay changes from control_play to control_pause.
      EXPECT_EQ(picture(a->icon(), QIcon::On), picture(*row.on ? row.on : row.off));
    }
  }
}

// The table test above parses its expected shortcuts from text. Here the same shortcuts are built
// from key codes, so a text that parsed into something unintended could not agree with itself
// unnoticed.
TEST_F(FormTest, ShortcutsByValue) {
  const struct {
    const char* name;
    QKeySequence keys;
  } cases[] = {
      {"actionNew", QKeySequence(Qt::CTRL + Qt::Key_N)},
      {"action_Open", QKeySequence(Qt::CTRL + Qt::Key_O)},
      {"action_Save", QKeySequence(Qt::CTRL + Qt::Key_S)},
      {"actionUndo", QKeySequence(Qt::CTRL + Qt::Key_Z)},
      {"actionRedo", QKeySequence(Qt::CTRL + Qt::Key_Y)},
      {"actionReload", QKeySequence(Qt::CTRL + Qt::Key_R, Qt::Key_F5)},
      {"actionClose", QKeySequence(Qt::CTRL + Qt::Key_W)},
      {"actionFull_Screen", QKeySequence(Qt::CTRL + Qt::Key_F)},
      {"actionToolBar", QKeySequence(Qt::Key_F8)},
      {"actionMenuBar", QKeySequence(Qt::Key_F9)},
  };
  for (const auto& c : cases) EXPECT_EQ(apptest::action(mWindow, c.name)->shortcut(), c.keys) << c.name;
  // Reload is two keys in a row; neither alone is the shortcut.
  QKeySequence reload = apptest::action(mWindow, "actionReload")->shortcut();
  EXPECT_EQ(reload.count(), 2);
  EXPECT_EQ(reload.toString(QKeySequence::PortableText), QStringLiteral("Ctrl+R, F5"));
  EXPECT_NE(reload, QKeySequence(Qt::CTRL + Qt::Key_R));
  EXPECT_NE(reload, QKeySequence(Qt::Key_F5));
}

// These are the two rows of kActions with an on picture of their own. The table test compares each
// state with its named file; this one makes sure that the two files do not show the same thing.
TEST_F(FormTest, OnAndOffPicturesDiffer) {
  for (const char* name : {"actionPlay", "actionToggleLighting"}) {
    QIcon icon = apptest::action(mWindow, name)->icon();
    EXPECT_NE(picture(icon, QIcon::On), picture(icon, QIcon::Off)) << name;
  }
}

TEST_F(FormTest, WidgetTreeSizesAndStyleSheet) {
  EXPECT_EQ(mWindow.objectName(), QStringLiteral("MainWindow"));
  EXPECT_EQ(mWindow.windowTitle(), QStringLiteral("jexa"));
  EXPECT_EQ(mWindow.minimumSize(), QSize(800, 600));
  EXPECT_EQ(mWindow.iconSize(), QSize(24, 24));
  EXPECT_EQ(mWindow.size(), QSize(1024, 768));

  QSplitter* splitter = child<QSplitter>(mWindow, "splitter");
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
  // Neither side can be dragged down to nothing, and with opaque resizing off the sides take their
  // new size when the handle is released rather than during the drag.
  EXPECT_FALSE(splitter->childrenCollapsible());
  EXPECT_FALSE(splitter->opaqueResize());
  // Asserted because widget(0) and widget(1) are dereferenced next, and QSplitter returns null for
  // an index it does not have.
  ASSERT_EQ(splitter->count(), 2);
  EXPECT_EQ(splitter->widget(0)->objectName(), QStringLiteral("editorsFrame"));
  EXPECT_EQ(splitter->widget(1)->objectName(), QStringLiteral("widget"));
  EXPECT_EQ(mWindow.centralWidget()->objectName(), QStringLiteral("centralwidget"));

  QTabWidget* editors = child<QTabWidget>(mWindow, "editors");
  ASSERT_NE(editors, nullptr);
  // The form brings no tabs, and an empty QTabWidget reports -1 as its current index. Tabs seen in
  // the WindowTest cases are added after setupUi.
  EXPECT_EQ(editors->count(), 0);
  EXPECT_EQ(editors->currentIndex(), -1);
  EXPECT_TRUE(editors->isMovable());
  EXPECT_EQ(editors->parentWidget()->objectName(), QStringLiteral("editorscontainer"));

  JXView* view = child<JXView>(mWindow, "jxview");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parentWidget()->objectName(), QStringLiteral("widget"));
  EXPECT_EQ(view->minimumSize(), QSize(50, 50));
  EXPECT_EQ(view->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(view->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
  // The submenu starts empty: actionExample_1 exists among the form's actions but is not placed in
  // it.
  EXPECT_TRUE(child<QMenu>(mWindow, "menuExamples")->actions().isEmpty());

  // The dark sheet: 64 rules, every picture it names compiled in.
  const QString sheet = mWindow.styleSheet();
  // Each rule opens one brace, so counting braces counts rules; adding or removing a rule means
  // changing this number.
  EXPECT_EQ(sheet.count(QLatin1Char('{')), 64);
  EXPECT_TRUE(sheet.contains(QStringLiteral("QWidget { background: #272727;")));
  // Captures the path between double quotes in url("..."). A path written with single quotes or
  // none would not match, and would show only as a wrong total below.
  QRegularExpressionMatchIterator urls = QRegularExpression(QStringLiteral("url\\(\"([^\"]+)\"\\)")).globalMatch(sheet);
  int pictures = 0;
  while (urls.hasNext()) {
    const QString path = urls.next().captured(1);
    EXPECT_FALSE(QPixmap(path).isNull()) << path.toStdString();
    ++pictures;
  }
  // Without the total, a sheet in which the expression matched nothing would pass, since the loop
  // body would never run.
  EXPECT_EQ(pictures, 5);
}

// A resource that is missing raises no error in Qt: the pixmap is merely null and the icon blank.
// The list also names pictures that no row of kActions uses, such as cross and float, which the
// table test would not miss.
TEST(Pictures, EveryNamedPictureIsCompiledIn) {
  for (const char* name :
       {"control_play", "control_pause", "control_start", "control_step", "control_main", "control_main_small",
        "lightbulb", "lightbulb_off", "subdiv0", "subdiv1", "subdiv2", "subdiv3", "axes", "ground", "nodeaxes",
        "arrow_up", "arrow_down", "cross", "float", "jx_logo_16", "jx_logo_32", "jx_logo_64"})
    EXPECT_FALSE(QPixmap(QStringLiteral(":/res/%1.png").arg(QString::fromLatin1(name))).isNull()) << name;
  // A picture that loads may still be the wrong one for its name; the size tells this logo from
  // the smaller ones.
  EXPECT_EQ(QPixmap(QStringLiteral(":/res/jx_logo_64.png")).size(), QSize(64, 64));
}

TEST_F(FormTest, ToolBarMenuBarAndCodeSwitchVisibility) {
  // Shown first because isVisible() is false for every child of a window that is not shown, so the
  // checks after switching back on could not succeed.
  mWindow.show();
  QToolBar* bar1 = child<QToolBar>(mWindow, "toolBar");
  QToolBar* bar2 = child<QToolBar>(mWindow, "toolBar_2");
  // One action governs both bars. It starts checked, so unchecking it is a real change and emits
  // toggled; setting a state the action already has would emit nothing.
  apptest::action(mWindow, "actionToolBar")->setChecked(false);
  EXPECT_FALSE(bar1->isVisible());
  EXPECT_FALSE(bar2->isVisible());
  apptest::action(mWindow, "actionToolBar")->setChecked(true);
  EXPECT_TRUE(bar1->isVisible());
  EXPECT_TRUE(bar2->isVisible());
  apptest::action(mWindow, "actionMenuBar")->setChecked(false);
  EXPECT_FALSE(mWindow.menuBar()->isVisible());
  apptest::action(mWindow, "actionMenuBar")->setChecked(true);
  EXPECT_TRUE(mWindow.menuBar()->isVisible());
  apptest::action(mWindow, "actionCode")->setChecked(false);
  EXPECT_FALSE(child<QFrame>(mWindow, "editorsFrame")->isVisible());
  apptest::action(mWindow, "actionCode")->setChecked(true);
  EXPECT_TRUE(child<QFrame>(mWindow, "editorsFrame")->isVisible());
}

// Every connection of the form to a slot of the window exists (the form
// names them, so a slip would only be a warning at run time).
TEST_F(WindowTest, EveryWindowActionReachesItsSlot) {
  // The strings must name the same signal and slot as the form's connection, or disconnect finds
  // nothing. Rows with toggled(bool) also react to setChecked(), which triggered() does not; the
  // tests choose between setChecked() and trigger() accordingly.
  const char* table[][3] = {
      {"actionNew", SIGNAL(triggered()), SLOT(newWindow())},
      {"actionExit", SIGNAL(triggered()), SLOT(quit())},
      {"actionRedo", SIGNAL(triggered()), SLOT(redo())},
      {"actionUndo", SIGNAL(triggered()), SLOT(undo())},
      {"actionReload", SIGNAL(triggered()), SLOT(reload())},
      {"actionSave_As", SIGNAL(triggered()), SLOT(saveAs())},
      {"actionStep", SIGNAL(triggered()), SLOT(step())},
      {"action_About", SIGNAL(triggered()), SLOT(about())},
      {"action_Open", SIGNAL(triggered()), SLOT(open())},
      {"action_Save", SIGNAL(triggered()), SLOT(save())},
      {"actionPlay", SIGNAL(toggled(bool)), SLOT(togglePlay(bool))},
      {"actionShowLineNumbers", SIGNAL(toggled(bool)), SLOT(showLineNumbers(bool))},
      {"actionMakeCurrentScriptActive", SIGNAL(triggered()), SLOT(makeCurrentScriptActive())},
      {"actionClose", SIGNAL(triggered()), SLOT(closeFile())},
      {"actionExport", SIGNAL(triggered()), SLOT(exportSimulation())},
      {"action_Reference", SIGNAL(triggered()), SLOT(buildReference())},
      {"actionNew_2", SIGNAL(triggered()), SLOT(newFile())},
      {"actionFull_Screen", SIGNAL(toggled(bool)), SLOT(toggleFullScreen(bool))},
      {"actionSet_Background_Color", SIGNAL(triggered()), SLOT(setBackgroundHorizonColour())},
      {"actionSet_Background_Sky_Color", SIGNAL(triggered()), SLOT(setBackgroundSkyColour())},
      {"actionReset_To_Factory_Settings", SIGNAL(triggered()), SLOT(resetToFactorySettings())},
      {"actionJexa_Website", SIGNAL(triggered()), SLOT(openJexaWebsite())},
      {"actionJexa_Reference", SIGNAL(triggered()), SLOT(openJexaReference())},
  };
  for (auto& row : table) {
    QAction* a = act(row[0]);
    // Disconnecting succeeds only where the connection was made.
    EXPECT_TRUE(QObject::disconnect(a, row[1], &w(), row[2])) << row[0];
    // Made again at once, because the second half of this test triggers several of these actions
    // and expects their slots to run.
    QObject::connect(a, row[1], &w(), row[2]);
  }
  // The three that the form leaves unconnected.
  for (const char* name : {"actionExportFrameToObj", "actionExportAnimToObj", "actionExample_1"})
    EXPECT_FALSE(QObject::disconnect(act(name), SIGNAL(triggered()), nullptr, nullptr)) << name;

  // And the ones with an effect that shows without a dialog.
  const int tabs = mEditors->count();
  act("actionNew_2")->trigger();
  EXPECT_EQ(mEditors->count(), tabs + 1);
  EXPECT_EQ(mEditors->tabText(tabs), QStringLiteral("unnamed.lua"));
  mEditors->setCurrentIndex(0);
  jx::Universe* before = universe();
  act("actionStep")->trigger();
  // One step advances the time by 0.01, compared with a tolerance because it is a floating-point
  // sum. After Reload the time is exactly zero, so no tolerance is needed there.
  EXPECT_NEAR(time(), 0.01, 1e-12);
  act("actionReload")->trigger();
  EXPECT_EQ(time(), 0.0);
  act("actionPlay")->setChecked(true);
  EXPECT_EQ(state(), MainWindow::STATE_PLAYING);
  // Unchecking ends in the paused state, not back in the loaded one.
  act("actionPlay")->setChecked(false);
  EXPECT_EQ(state(), MainWindow::STATE_PAUSED);
  (void)before;
}

TEST_F(WindowTest, EveryViewActionReachesTheView) {
  // The order of the rows matters: each must change its value, or an action that did nothing would
  // pass. The view starts with flat drawing, 0 subdivisions and colour mode 1, so the rows begin
  // with smooth, 3 and 0, and no row repeats the value before it.
  const struct {
    const char* name;
    int (*read)(const JXView&);
    int value;
  } triggers[] = {
      {"actionSetDrawSmooth", JXViewTestAccess::drawMode, JXView::DRAW_SMOOTH},
      {"actionSetDrawFlat", JXViewTestAccess::drawMode, JXView::DRAW_FLAT},
      {"actionSetDrawWire", JXViewTestAccess::drawMode, JXView::DRAW_WIRE},
      {"actionSetDrawPoints", JXViewTestAccess::drawMode, JXView::DRAW_POINTS},
      {"actionSetDrawTextured", JXViewTestAccess::drawMode, JXView::DRAW_TEXTURED},
      {"actionSetDrawPhong", JXViewTestAccess::drawMode, JXView::DRAW_PHONG},
      {"actionSetSubdivs3", JXViewTestAccess::subdivs, 3},
      {"actionSetSubdivs2", JXViewTestAccess::subdivs, 2},
      {"actionSetSubdivs1", JXViewTestAccess::subdivs, 1},
      {"actionSetSubdivs0", JXViewTestAccess::subdivs, 0},
      {"actionSetColourNone", JXViewTestAccess::colourMode, 0},
      {"actionSetColourVertex", JXViewTestAccess::colourMode, 1},
  };
  for (const auto& t : triggers) {
    act(t.name)->trigger();
    EXPECT_EQ(t.read(*mView), t.value) << t.name;
    EXPECT_TRUE(act(t.name)->isChecked()) << t.name;  // its exclusive group follows
  }

  // These flags are plain members of the view, so a pointer to member is enough to read them; the
  // SSAO state is read through the access class and has its own loop below.
  const struct {
    const char* name;
    bool JXView::*flag;
  } toggles[] = {
      {"actionToggleLighting", &JXView::mLighting},         {"actionToggleGround", &JXView::mDrawGround},
      {"actionToggleOrigin", &JXView::mDrawOrigin},         {"actionToggleShowNodeOrigins", &JXView::mShowNodeAxes},
      {"actionToggleShowOverWire", &JXView::mShowOverWire},
  };
  for (const auto& t : toggles) {
    // The action starts with the view's own flag.
    EXPECT_EQ(act(t.name)->isChecked(), (*mView).*t.flag) << t.name;
    // Three settings cover both directions whatever the start: from on, the first changes nothing
    // and the next two switch off and on; from off, all three are changes.
    for (bool on : {true, false, true}) {
      act(t.name)->setChecked(on);
      EXPECT_EQ((*mView).*t.flag, on) << t.name;
    }
  }
  // The form creates this action checked, so the loop begins with false to make its first setting
  // a change.
  for (bool on : {false, true}) {
    act("actionToggleSSAO")->setChecked(on);
    EXPECT_EQ(JXViewTestAccess::ssao(*mView), on);
  }

  // Moved away from zero first, so that the reset has something to undo.
  JXViewTestAccess::setZoom(*mView, 4.0f);
  act("actionReset_Camera")->trigger();
  EXPECT_EQ(JXViewTestAccess::zoom(*mView), 0.0f);
}

// A screen reader checks a tool bar box through the button's toggle(), not
// a click: the action must hear of it, and the box show what the action
// made of it (an exclusive group keeps its checked one, as on a click).
TEST_F(WindowTest, ReaderTogglesOnToolBarBoxesReachTheirActions) {
  int boxes = 0;
  for (const char* barName : {"toolBar", "toolBar_2"}) {
    QToolBar* bar = child<QToolBar>(w(), barName);
    for (QAction* a : bar->actions()) {
      // Separators and one-shot actions such as actionReload have no state to toggle.
      if (!a->isCheckable()) continue;
      ++boxes;
      auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(a));
      ASSERT_NE(button, nullptr) << a->objectName().toStdString();
      QAccessibleActionInterface* reader = QAccessible::queryAccessibleInterface(button)->actionInterface();
      // Twice, so that a box is toggled from both states: actionPlay goes on and then off again,
      // while actionSetDrawWire goes on and then stays on, held by its group.
      for (int k = 0; k < 2; ++k) {
        // Worked out before the toggle, since the action's state is about to change. The checked
        // member of an exclusive group cannot be switched off by itself, so it is expected to
        // stay; every other box is expected to flip.
        const bool keeps = a->isChecked() && a->actionGroup() && a->actionGroup()->isExclusive();
        const bool want = keeps || !a->isChecked();
        reader->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(a->isChecked(), want) << a->objectName().toStdString() << " " << k;
        // The button is compared as well as the action: a kept group member must not leave its
        // button looking unchecked.
        EXPECT_EQ(button->isChecked(), want) << a->objectName().toStdString() << " " << k;
      }
    }
  }
  // One on the first bar, actionPlay, and 13 on the second: five draw modes, SSAO, the cage, two
  // colour modes and four subdivision levels. The total shows that the loop did not skip boxes.
  EXPECT_EQ(boxes, 14);
  // The last of each group toggled is what the view draws.
  EXPECT_EQ(JXViewTestAccess::drawMode(*mView), JXView::DRAW_TEXTURED);
  // The bars are walked in their own order, so the last of the subdivision buttons is
  // actionSetSubdivs3 and the last of the colour buttons actionSetColourVertex, which stands for
  // mode 1.
  EXPECT_EQ(JXViewTestAccess::subdivs(*mView), 3);
  EXPECT_EQ(JXViewTestAccess::colourMode(*mView), 1);
}

TEST_F(WindowTest, GroupsMatchTheViewAtStart) {
  // The bare form leaves these three unchecked, as their rows in kActions show, so the checks seen
  // here are set after setupUi and must agree with what the view reports.
  EXPECT_TRUE(act("actionSetDrawFlat")->isChecked());
  EXPECT_TRUE(act("actionSetSubdivs0")->isChecked());
  EXPECT_TRUE(act("actionSetColourVertex")->isChecked());
  EXPECT_EQ(JXViewTestAccess::drawMode(*mView), JXView::DRAW_FLAT);
  EXPECT_EQ(JXViewTestAccess::subdivs(*mView), 0);
  EXPECT_EQ(JXViewTestAccess::colourMode(*mView), 1);
  // Shortcuts that must work with the bars hidden live on the window too.
  for (const char* name : {"actionToolBar", "actionMenuBar", "actionFull_Screen", "actionReload"})
    EXPECT_TRUE(w().actions().contains(act(name))) << name;
  EXPECT_TRUE(MainWindowTestAccess::controlDock(w())->isFloating());
  // isHidden() asks for the dock's own state, so the answer does not depend on whether the main
  // window has been shown.
  EXPECT_TRUE(MainWindowTestAccess::controlDock(w())->isHidden());
  EXPECT_EQ(w().dockWidgetArea(MainWindowTestAccess::consoleDock(w())), Qt::BottomDockWidgetArea);
}

}  // namespace
