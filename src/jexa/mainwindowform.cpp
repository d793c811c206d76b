/*
 * Builds the main window's tree of actions, widgets, menus and tool bars on a QMainWindow it is
 * given, and fills in their texts. setupUi creates the actions first, since menus and bars only
 * refer to them, then the splitter with editor tabs and view, then the menus and bars. After that
 * it runs passChecksToActions, retranslateUi and the signal connections, in that order. Initial
 * check marks are set while nothing is connected, so the view and the window must start in
 * matching states by themselves. Once built, control runs from an action's signal to a slot of the
 * window, the view or a widget being shown or hidden.
 */
#include "jexa/mainwindowform.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "jexa/formutil.h"
#include "jexa/jxview.h"

namespace {

// The context string is the key under which a translation catalogue files these texts, so it has
// to stay the same even if the window gets another object name. When no translation is found,
// translate returns the source text, so the English strings double as the fallback.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

// Off picture while unchecked, On picture while checked.
QIcon onOffIcon(const char* off, const char* on) {
  // Both pictures go into one QIcon under different states, so menus and tool buttons swap them by
  // themselves when the action's check changes and no slot has to set an icon. The empty QSize
  // leaves the size to be read from the picture itself.
  QIcon icon;
  icon.addFile(QString::fromUtf8(off), QSize(), QIcon::Normal, QIcon::Off);
  icon.addFile(QString::fromUtf8(on), QSize(), QIcon::Normal, QIcon::On);
  return icon;
}

// A tool button takes a change of its check (a screen reader's Toggle calls
// its toggle()) without telling its action, so the box would show a state
// nothing acts on. Such a change goes to the action as a click would, and
// the button then shows what the action made of it.
void passChecksToActions(QToolBar* bar) {
  // Only actions already on the bar are visited, so one added later gets no such connection unless
  // this runs again for it, and a second run on the same bar would connect the earlier buttons
  // twice.
  for (QAction* action : bar->actions()) {
    QToolButton* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    // The list also holds separators, whose widget is not a QToolButton, so the cast gives null
    // for them.
    if (!button) continue;
    // The button is the sender and the action is the context object, so Qt drops the connection
    // when either is destroyed and the lambda never runs with a dangling capture.
    QObject::connect(button, &QAbstractButton::toggled, action, [button, action](bool on) {
      // In an ordinary click the button triggers its action and then copies the action's new
      // check, so both agree by the time this runs. The same holds when the check changes through
      // a menu or setChecked. This test also ends the recursion started by the correction below,
      // which emits toggled once more.
      if (on == action->isChecked()) return;
      // trigger() is used rather than setChecked() because it emits triggered as well as toggled.
      // The draw, colour and subdivision actions are connected through triggered and would
      // otherwise change their check without reaching the view.
      action->trigger();
      // An exclusive group keeps its checked one; a refused Play unchecks.
      if (button->isChecked() != action->isChecked()) button->setChecked(action->isChecked());
    });
  }
}

using formutil::setPolicy;

}  // namespace

// Each object gets a Qt parent below the window, so the window's destruction frees them all; the
// members are plain pointers that must not be deleted and are valid only while the window lives.
// The window must not be null. The order of the blocks matters: actions before the menus that list
// them, bars filled before passChecksToActions, and every object made before retranslateUi, which
// dereferences them.
void Ui_MainWindow::setupUi(QMainWindow* window) {
  // A name the caller has already given the window is kept.
  if (window->objectName().isEmpty()) window->setObjectName(QString::fromUtf8("MainWindow"));
  window->resize(1024, 768);
  setPolicy(window, QSizePolicy::Preferred, QSizePolicy::Preferred);
  window->setMinimumSize(QSize(800, 600));
  // A style sheet on the window also applies to its child widgets, including those created further
  // down, so setting it once here is enough.
  window->setStyleSheet(formutil::styleSheet(QStringLiteral(":/res/jexa.qss")));
  // Tool bars added to the window take over this icon size as long as they set none of their own.
  window->setIconSize(QSize(24, 24));
  window->setUnifiedTitleAndToolBarOnMac(false);

  // Every action follows one pattern: parent it to the window, give it an object name equal to the
  // member's name, then set its check state and icon. Visible text is left to retranslateUi. One
  // action object may sit in a menu and on a bar at once, so its check and enabled state are
  // shared by both places.
  actionNew = new QAction(window);
  actionNew->setObjectName(QString::fromUtf8("actionNew"));
  action_Open = new QAction(window);
  action_Open->setObjectName(QString::fromUtf8("action_Open"));
  action_Save = new QAction(window);
  action_Save->setObjectName(QString::fromUtf8("action_Save"));
  actionSave_As = new QAction(window);
  actionSave_As->setObjectName(QString::fromUtf8("actionSave_As"));
  actionExit = new QAction(window);
  actionExit->setObjectName(QString::fromUtf8("actionExit"));
  actionUndo = new QAction(window);
  actionUndo->setObjectName(QString::fromUtf8("actionUndo"));
  actionRedo = new QAction(window);
  actionRedo->setObjectName(QString::fromUtf8("actionRedo"));
  actionPlay = new QAction(window);
  actionPlay->setObjectName(QString::fromUtf8("actionPlay"));
  actionPlay->setCheckable(true);
  // The picture shows what a press will do: the play picture while unchecked, the pause picture
  // while checked.
  actionPlay->setIcon(onOffIcon(":/res/control_play.png", ":/res/control_pause.png"));
  actionReload = new QAction(window);
  actionReload->setObjectName(QString::fromUtf8("actionReload"));
  actionReload->setIcon(QIcon(QString::fromUtf8(":/res/control_start.png")));
  actionStep = new QAction(window);
  actionStep->setObjectName(QString::fromUtf8("actionStep"));
  actionStep->setIcon(QIcon(QString::fromUtf8(":/res/control_step.png")));
  action_About = new QAction(window);
  action_About->setObjectName(QString::fromUtf8("action_About"));
  action_Reference = new QAction(window);
  action_Reference->setObjectName(QString::fromUtf8("action_Reference"));
  action_Reference->setEnabled(true);
  actionToggleLighting = new QAction(window);
  actionToggleLighting->setObjectName(QString::fromUtf8("actionToggleLighting"));
  actionToggleLighting->setCheckable(true);
  // The check is set before the connection to the view exists, so toggleLighting is not called for
  // it. The view has to start with lighting on by itself, or the mark and the picture disagree
  // until the first toggle. The same goes for actionToggleShowOverWire and actionToggleSSAO.
  actionToggleLighting->setChecked(true);
  actionToggleLighting->setIcon(onOffIcon(":/res/lightbulb_off.png", ":/res/lightbulb.png"));
  actionSetDrawWire = new QAction(window);
  actionSetDrawWire->setObjectName(QString::fromUtf8("actionSetDrawWire"));
  // The draw modes are separate checkable actions and setupUi puts them into no QActionGroup, so
  // on their own two of them can be checked at once. The same is true of the subdivision and
  // colour actions.
  actionSetDrawWire->setCheckable(true);
  actionSetDrawFlat = new QAction(window);
  actionSetDrawFlat->setObjectName(QString::fromUtf8("actionSetDrawFlat"));
  actionSetDrawFlat->setCheckable(true);
  actionSetDrawSmooth = new QAction(window);
  actionSetDrawSmooth->setObjectName(QString::fromUtf8("actionSetDrawSmooth"));
  actionSetDrawSmooth->setCheckable(true);
  actionSetDrawPhong = new QAction(window);
  actionSetDrawPhong->setObjectName(QString::fromUtf8("actionSetDrawPhong"));
  actionSetDrawPhong->setCheckable(true);
  actionSetDrawPoints = new QAction(window);
  actionSetDrawPoints->setObjectName(QString::fromUtf8("actionSetDrawPoints"));
  actionSetDrawPoints->setCheckable(true);
  actionSetDrawTextured = new QAction(window);
  actionSetDrawTextured->setObjectName(QString::fromUtf8("actionSetDrawTextured"));
  actionSetDrawTextured->setCheckable(true);
  actionSetSubdivs0 = new QAction(window);
  actionSetSubdivs0->setObjectName(QString::fromUtf8("actionSetSubdivs0"));
  actionSetSubdivs0->setCheckable(true);
  actionSetSubdivs0->setIcon(QIcon(QString::fromUtf8(":/res/subdiv0.png")));
  actionSetSubdivs1 = new QAction(window);
  actionSetSubdivs1->setObjectName(QString::fromUtf8("actionSetSubdivs1"));
  actionSetSubdivs1->setCheckable(true);
  actionSetSubdivs1->setIcon(QIcon(QString::fromUtf8(":/res/subdiv1.png")));
  actionSetSubdivs2 = new QAction(window);
  actionSetSubdivs2->setObjectName(QString::fromUtf8("actionSetSubdivs2"));
  actionSetSubdivs2->setCheckable(true);
  actionSetSubdivs2->setIcon(QIcon(QString::fromUtf8(":/res/subdiv2.png")));
  actionSetSubdivs3 = new QAction(window);
  actionSetSubdivs3->setObjectName(QString::fromUtf8("actionSetSubdivs3"));
  actionSetSubdivs3->setCheckable(true);
  actionSetSubdivs3->setIcon(QIcon(QString::fromUtf8(":/res/subdiv3.png")));
  actionToggleOrigin = new QAction(window);
  actionToggleOrigin->setObjectName(QString::fromUtf8("actionToggleOrigin"));
  actionToggleOrigin->setCheckable(true);
  actionToggleOrigin->setIcon(QIcon(QString::fromUtf8(":/res/axes.png")));
  actionToggleGround = new QAction(window);
  actionToggleGround->setObjectName(QString::fromUtf8("actionToggleGround"));
  actionToggleGround->setCheckable(true);
  actionToggleGround->setIcon(QIcon(QString::fromUtf8(":/res/ground.png")));
  actionToggleShowNodeOrigins = new QAction(window);
  actionToggleShowNodeOrigins->setObjectName(QString::fromUtf8("actionToggleShowNodeOrigins"));
  actionToggleShowNodeOrigins->setCheckable(true);
  actionToggleShowNodeOrigins->setIcon(QIcon(QString::fromUtf8(":/res/nodeaxes.png")));
  actionSetColourNone = new QAction(window);
  actionSetColourNone->setObjectName(QString::fromUtf8("actionSetColourNone"));
  actionSetColourNone->setCheckable(true);
  actionSetColourVertex = new QAction(window);
  actionSetColourVertex->setObjectName(QString::fromUtf8("actionSetColourVertex"));
  actionSetColourVertex->setCheckable(true);
  actionShowLineNumbers = new QAction(window);
  actionShowLineNumbers->setObjectName(QString::fromUtf8("actionShowLineNumbers"));
  actionShowLineNumbers->setCheckable(true);
  actionToggleShowOverWire = new QAction(window);
  actionToggleShowOverWire->setObjectName(QString::fromUtf8("actionToggleShowOverWire"));
  actionToggleShowOverWire->setCheckable(true);
  actionToggleShowOverWire->setChecked(true);
  actionMakeCurrentScriptActive = new QAction(window);
  actionMakeCurrentScriptActive->setObjectName(QString::fromUtf8("actionMakeCurrentScriptActive"));
  actionMakeCurrentScriptActive->setIcon(QIcon(QString::fromUtf8(":/res/control_main.png")));
  actionClose = new QAction(window);
  actionClose->setObjectName(QString::fromUtf8("actionClose"));
  actionExportFrameToObj = new QAction(window);
  actionExportFrameToObj->setObjectName(QString::fromUtf8("actionExportFrameToObj"));
  actionExportAnimToObj = new QAction(window);
  actionExportAnimToObj->setObjectName(QString::fromUtf8("actionExportAnimToObj"));
  actionExport = new QAction(window);
  actionExport->setObjectName(QString::fromUtf8("actionExport"));
  // Easy to confuse with actionNew: this one is connected to newFile() and labelled New, while
  // actionNew is connected to newWindow() and labelled New Window.
  actionNew_2 = new QAction(window);
  actionNew_2->setObjectName(QString::fromUtf8("actionNew_2"));
  actionFull_Screen = new QAction(window);
  actionFull_Screen->setObjectName(QString::fromUtf8("actionFull_Screen"));
  actionFull_Screen->setCheckable(true);
  actionToolBar = new QAction(window);
  actionToolBar->setObjectName(QString::fromUtf8("actionToolBar"));
  actionToolBar->setCheckable(true);
  // Starts checked because the bars are visible as soon as the window is shown. actionMenuBar and
  // actionCode start checked for the same reason, each matching the widget it shows and hides.
  actionToolBar->setChecked(true);
  actionMenuBar = new QAction(window);
  actionMenuBar->setObjectName(QString::fromUtf8("actionMenuBar"));
  actionMenuBar->setCheckable(true);
  actionMenuBar->setChecked(true);
  actionSet_Background_Color = new QAction(window);
  actionSet_Background_Color->setObjectName(QString::fromUtf8("actionSet_Background_Color"));
  actionSet_Background_Sky_Color = new QAction(window);
  actionSet_Background_Sky_Color->setObjectName(QString::fromUtf8("actionSet_Background_Sky_Color"));
  actionExample_1 = new QAction(window);
  actionExample_1->setObjectName(QString::fromUtf8("actionExample_1"));
  actionReset_Camera = new QAction(window);
  actionReset_Camera->setObjectName(QString::fromUtf8("actionReset_Camera"));
  actionCode = new QAction(window);
  actionCode->setObjectName(QString::fromUtf8("actionCode"));
  actionCode->setCheckable(true);
  actionCode->setChecked(true);
  actionJexa_Website = new QAction(window);
  actionJexa_Website->setObjectName(QString::fromUtf8("actionJexa_Website"));
  actionJexa_Reference = new QAction(window);
  actionJexa_Reference->setObjectName(QString::fromUtf8("actionJexa_Reference"));
  actionReset_To_Factory_Settings = new QAction(window);
  actionReset_To_Factory_Settings->setObjectName(QString::fromUtf8("actionReset_To_Factory_Settings"));
  actionToggleSSAO = new QAction(window);
  actionToggleSSAO->setObjectName(QString::fromUtf8("actionToggleSSAO"));
  actionToggleSSAO->setCheckable(true);
  actionToggleSSAO->setChecked(true);
  centralwidget = new QWidget(window);
  centralwidget->setObjectName(QString::fromUtf8("centralwidget"));
  // Giving the layout its widget as parent installs it there, so no setLayout call is needed. The
  // zero spacing and margins, repeated in the nested layouts, let the editors and the view reach
  // the edges of the central area.
  horizontalLayout = new QHBoxLayout(centralwidget);
  horizontalLayout->setSpacing(0);
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  splitter = new QSplitter(centralwidget);
  splitter->setObjectName(QString::fromUtf8("splitter"));
  splitter->setOrientation(Qt::Horizontal);
  // While the handle is dragged only a marker line moves, and the editors and the view are resized
  // once, on release. This spares the view a resize for every mouse move.
  splitter->setOpaqueResize(false);
  // Dragging the handle can shrink a side only to its minimum size, never to nothing. The editors
  // are hidden through actionCode instead, so its check mark stays true to what is shown.
  splitter->setChildrenCollapsible(false);
  editorsFrame = new QFrame(splitter);
  editorsFrame->setObjectName(QString::fromUtf8("editorsFrame"));
  setPolicy(editorsFrame, QSizePolicy::Expanding, QSizePolicy::Preferred);
  editorsFrame->setFrameShape(QFrame::StyledPanel);
  editorsFrame->setFrameShadow(QFrame::Raised);
  verticalLayout_2 = new QVBoxLayout(editorsFrame);
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  editorscontainer = new QWidget(editorsFrame);
  editorscontainer->setObjectName(QString::fromUtf8("editorscontainer"));
  horizontalLayout_2 = new QHBoxLayout(editorscontainer);
  horizontalLayout_2->setSpacing(0);
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
  horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
  editors = new QTabWidget(editorscontainer);
  editors->setObjectName(QString::fromUtf8("editors"));
  editors->setDocumentMode(false);
  // The user can reorder tabs, so a tab's index is no lasting identity; code that remembers a tab
  // should keep its page widget and ask for the index when needed.
  editors->setMovable(true);
  horizontalLayout_2->addWidget(editors);
  verticalLayout_2->addWidget(editorscontainer);
  // The order of the addWidget calls decides the sides: the editors come first, which is left in a
  // left-to-right layout, and the view's container second.
  splitter->addWidget(editorsFrame);
  widget = new QWidget(splitter);
  widget->setObjectName(QString::fromUtf8("widget"));
  verticalLayout = new QVBoxLayout(widget);
  verticalLayout->setSpacing(0);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  jxview = new JXView(widget);
  jxview->setObjectName(QString::fromUtf8("jxview"));
  setPolicy(jxview, QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Since the splitter's children cannot collapse, this minimum is what keeps a strip of the view
  // on screen however far the handle is dragged.
  jxview->setMinimumSize(QSize(50, 50));
  jxview->setBaseSize(QSize(0, 0));
  verticalLayout->addWidget(jxview);
  splitter->addWidget(widget);
  horizontalLayout->addWidget(splitter);
  // The window takes ownership of the central widget and, with it, of everything built inside the
  // splitter.
  window->setCentralWidget(centralwidget);

  menubar = new QMenuBar(window);
  menubar->setObjectName(QString::fromUtf8("menubar"));
  // The window's own layout places the menu bar, so this rectangle holds only until the first
  // layout pass.
  menubar->setGeometry(QRect(0, 0, 1024, 25));
  // The parent given to a menu settles ownership only. A menu becomes reachable when its
  // menuAction() is added to the bar or to another menu further down.
  menuFile = new QMenu(menubar);
  menuFile->setObjectName(QString::fromUtf8("menuFile"));
  menuExamples = new QMenu(menuFile);
  menuExamples->setObjectName(QString::fromUtf8("menuExamples"));
  menuEdit = new QMenu(menubar);
  menuEdit->setObjectName(QString::fromUtf8("menuEdit"));
  menuSimulation = new QMenu(menubar);
  menuSimulation->setObjectName(QString::fromUtf8("menuSimulation"));
  menuHelp = new QMenu(menubar);
  menuHelp->setObjectName(QString::fromUtf8("menuHelp"));
  menuView = new QMenu(menubar);
  menuView->setObjectName(QString::fromUtf8("menuView"));
  window->setMenuBar(menubar);
  toolBar = new QToolBar(window);
  // QMainWindow's saveState and restoreState identify tool bars by object name, so renaming a bar
  // makes a saved layout no longer apply to it.
  toolBar->setObjectName(QString::fromUtf8("toolBar"));
  toolBar->setMovable(false);
  window->addToolBar(Qt::TopToolBarArea, toolBar);
  toolBar_2 = new QToolBar(window);
  toolBar_2->setObjectName(QString::fromUtf8("toolBar_2"));
  toolBar_2->setMovable(false);
  window->addToolBar(Qt::TopToolBarArea, toolBar_2);

  // These calls fix the order on screen, which is not the order of creation: View was created last
  // but stands before Help.
  menubar->addAction(menuFile->menuAction());
  menubar->addAction(menuEdit->menuAction());
  menubar->addAction(menuSimulation->menuAction());
  menubar->addAction(menuView->menuAction());
  menubar->addAction(menuHelp->menuAction());

  menuFile->addAction(actionNew_2);
  menuFile->addAction(action_Open);
  menuFile->addAction(action_Save);
  menuFile->addAction(actionSave_As);
  menuFile->addAction(actionClose);
  menuFile->addSeparator();
  // Adding the menu's own action makes Examples a submenu of File. No entries are put into it
  // here.
  menuFile->addAction(menuExamples->menuAction());
  menuFile->addAction(actionExport);
  menuFile->addAction(actionNew);
  menuFile->addSeparator();
  menuFile->addAction(actionReset_To_Factory_Settings);
  menuFile->addSeparator();
  menuFile->addAction(actionExit);
  menuEdit->addAction(actionUndo);
  menuEdit->addAction(actionRedo);
  menuEdit->addSeparator();
  menuEdit->addAction(actionShowLineNumbers);
  menuSimulation->addAction(actionPlay);
  menuSimulation->addAction(actionReload);
  menuSimulation->addAction(actionStep);
  // This entry opens the reference, while action_Reference below the separator is connected to
  // buildReference().
  menuHelp->addAction(actionJexa_Reference);
  menuHelp->addAction(actionJexa_Website);
  menuHelp->addAction(action_About);
  menuHelp->addSeparator();
  menuHelp->addAction(action_Reference);
  menuView->addAction(actionFull_Screen);
  menuView->addAction(actionToolBar);
  menuView->addAction(actionMenuBar);
  menuView->addSeparator();
  menuView->addAction(actionToggleLighting);
  menuView->addAction(actionToggleGround);
  menuView->addAction(actionToggleShowNodeOrigins);
  menuView->addAction(actionToggleOrigin);
  menuView->addSeparator();
  menuView->addAction(actionSet_Background_Color);
  menuView->addAction(actionSet_Background_Sky_Color);
  menuView->addSeparator();
  menuView->addAction(actionReset_Camera);
  menuView->addSeparator();
  menuView->addAction(actionCode);
  // These are the same action objects as in the Simulation menu, apart from
  // actionMakeCurrentScriptActive, so pressing Play here also checks the menu entry and no code
  // has to keep the two in step.
  toolBar->addAction(actionMakeCurrentScriptActive);
  toolBar->addSeparator();
  toolBar->addAction(actionReload);
  toolBar->addAction(actionPlay);
  toolBar->addAction(actionStep);
  toolBar->addSeparator();
  toolBar_2->addAction(actionSetDrawPoints);
  toolBar_2->addAction(actionSetDrawWire);
  toolBar_2->addAction(actionSetDrawFlat);
  toolBar_2->addAction(actionSetDrawPhong);
  toolBar_2->addAction(actionSetDrawTextured);
  toolBar_2->addSeparator();
  toolBar_2->addAction(actionToggleSSAO);
  toolBar_2->addSeparator();
  toolBar_2->addAction(actionToggleShowOverWire);
  toolBar_2->addSeparator();
  toolBar_2->addAction(actionSetColourNone);
  toolBar_2->addAction(actionSetColourVertex);
  toolBar_2->addSeparator();
  toolBar_2->addAction(actionSetSubdivs0);
  toolBar_2->addAction(actionSetSubdivs1);
  toolBar_2->addAction(actionSetSubdivs2);
  toolBar_2->addAction(actionSetSubdivs3);
  // This must follow the addAction calls, because a bar creates the button for an action when the
  // action is added; on an empty bar it would connect nothing.
  passChecksToActions(toolBar);
  passChecksToActions(toolBar_2);

  // Called once the menus and bars exist, since it sets their titles too. Changing texts and
  // shortcuts emits neither toggled nor triggered.
  retranslateUi(window);

  // The window's slots are named, so the form needs nothing of the window's
  // class; the view's and the bars' are checked by the compiler.
  QObject::connect(actionNew, SIGNAL(triggered()), window, SLOT(newWindow()));
  // SIGNAL and SLOT are matched as text at run time. If the window's class lacks a slot of this
  // name and signature, the build still passes; connect then only prints a warning and the action
  // does nothing, so a slot must be renamed in both places.
  QObject::connect(actionExit, SIGNAL(triggered()), window, SLOT(quit()));
  QObject::connect(actionRedo, SIGNAL(triggered()), window, SLOT(redo()));
  QObject::connect(actionUndo, SIGNAL(triggered()), window, SLOT(undo()));
  QObject::connect(actionReload, SIGNAL(triggered()), window, SLOT(reload()));
  QObject::connect(actionSave_As, SIGNAL(triggered()), window, SLOT(saveAs()));
  QObject::connect(actionStep, SIGNAL(triggered()), window, SLOT(step()));
  QObject::connect(action_About, SIGNAL(triggered()), window, SLOT(about()));
  QObject::connect(action_Open, SIGNAL(triggered()), window, SLOT(open()));
  QObject::connect(action_Save, SIGNAL(triggered()), window, SLOT(save()));
  // toggled reports each change of the check, including setChecked calls from code, whereas
  // triggered needs a user's choice or trigger(). If the window unchecks the action after refusing
  // to play, togglePlay is therefore entered again with false, unless the action's signals are
  // blocked.
  QObject::connect(actionPlay, SIGNAL(toggled(bool)), window, SLOT(togglePlay(bool)));
  QObject::connect(actionShowLineNumbers, SIGNAL(toggled(bool)), window, SLOT(showLineNumbers(bool)));
  QObject::connect(actionMakeCurrentScriptActive, SIGNAL(triggered()), window, SLOT(makeCurrentScriptActive()));
  QObject::connect(actionClose, SIGNAL(triggered()), window, SLOT(closeFile()));
  QObject::connect(actionExport, SIGNAL(triggered()), window, SLOT(exportSimulation()));
  QObject::connect(action_Reference, SIGNAL(triggered()), window, SLOT(buildReference()));
  QObject::connect(actionNew_2, SIGNAL(triggered()), window, SLOT(newFile()));
  // On/off settings use toggled, so restoring one with setChecked reaches the view as well, but
  // only if the value really changes: setting true on an action that is already checked emits
  // nothing.
  QObject::connect(actionToggleLighting, &QAction::toggled, jxview, &JXView::toggleLighting);
  // One-of-several choices use triggered. In an exclusive group, picking Flat while Wireframe is
  // checked changes two checks, and toggled would report both; triggered comes only from the
  // picked action, so the view gets one call. The price is that setChecked on such an action does
  // not reach the view.
  QObject::connect(actionSetDrawFlat, &QAction::triggered, jxview, &JXView::setDrawFlat);
  QObject::connect(actionSetDrawPhong, &QAction::triggered, jxview, &JXView::setDrawPhong);
  QObject::connect(actionSetDrawPoints, &QAction::triggered, jxview, &JXView::setDrawPoints);
  QObject::connect(actionSetDrawSmooth, &QAction::triggered, jxview, &JXView::setDrawSmooth);
  QObject::connect(actionSetDrawTextured, &QAction::triggered, jxview, &JXView::setDrawTextured);
  QObject::connect(actionSetDrawWire, &QAction::triggered, jxview, &JXView::setDrawWire);
  QObject::connect(actionSetSubdivs0, &QAction::triggered, jxview, &JXView::setSubdivs0);
  QObject::connect(actionSetSubdivs1, &QAction::triggered, jxview, &JXView::setSubdivs1);
  QObject::connect(actionSetSubdivs2, &QAction::triggered, jxview, &JXView::setSubdivs2);
  QObject::connect(actionSetSubdivs3, &QAction::triggered, jxview, &JXView::setSubdivs3);
  QObject::connect(actionToggleGround, &QAction::toggled, jxview, &JXView::toggleGround);
  QObject::connect(actionToggleOrigin, &QAction::toggled, jxview, &JXView::toggleOrigin);
  QObject::connect(actionToggleShowNodeOrigins, &QAction::toggled, jxview, &JXView::toggleShowNodeAxes);
  QObject::connect(actionSetColourNone, &QAction::triggered, jxview, &JXView::setColourModeNone);
  QObject::connect(actionSetColourVertex, &QAction::triggered, jxview, &JXView::setColourModeVertex);
  QObject::connect(actionToggleShowOverWire, &QAction::toggled, jxview, &JXView::toggleShowOverWire);
  QObject::connect(actionFull_Screen, SIGNAL(toggled(bool)), window, SLOT(toggleFullScreen(bool)));
  // One action drives both bars. Show or hide them by changing the action's check; calling
  // setVisible on a bar directly leaves the check mark stale, and the next toggle may then seem to
  // do nothing. The menu bar and the editors frame follow the same rule.
  QObject::connect(actionToolBar, &QAction::toggled, toolBar_2, &QWidget::setVisible);
  QObject::connect(actionToolBar, &QAction::toggled, toolBar, &QWidget::setVisible);
  QObject::connect(actionMenuBar, &QAction::toggled, menubar, &QWidget::setVisible);
  QObject::connect(actionSet_Background_Color, SIGNAL(triggered()), window, SLOT(setBackgroundHorizonColour()));
  QObject::connect(actionSet_Background_Sky_Color, SIGNAL(triggered()), window, SLOT(setBackgroundSkyColour()));
  QObject::connect(actionReset_Camera, &QAction::triggered, jxview, &JXView::resetCamera);
  // Hiding the frame gives its room in the splitter to the view. The tabs and their contents stay
  // alive and come back when it is shown again.
  QObject::connect(actionCode, &QAction::toggled, editorsFrame, &QWidget::setVisible);
  QObject::connect(actionReset_To_Factory_Settings, SIGNAL(triggered()), window, SLOT(resetToFactorySettings()));
  QObject::connect(actionJexa_Website, SIGNAL(triggered()), window, SLOT(openJexaWebsite()));
  QObject::connect(actionJexa_Reference, SIGNAL(triggered()), window, SLOT(openJexaReference()));
  QObject::connect(actionToggleSSAO, &QAction::toggled, jxview, &JXView::toggleSSAO);

  // There are no tabs yet, so there is no current one; QTabWidget makes the first tab added the
  // current one by itself.
  editors->setCurrentIndex(-1);

  // Connects slots of the window named on_, an object name, an underscore and a signal name to the
  // matching child objects. It has to come last, as it finds only children that exist and already
  // have their names. A slot named this way for an action connected above would run in addition to
  // that connection.
  QMetaObject::connectSlotsByName(window);
}

// Needs setupUi to have run, as it dereferences the members. It may be called again after a change
// of language, since each text is looked up at the time of the call. It leaves checks and icons
// alone but overwrites the shortcuts and titles it sets, so any changed at run time must be
// applied again afterwards.
void Ui_MainWindow::retranslateUi(QMainWindow* window) {
  // This puts back the bare title, so a window that adds to its title has to do so again after
  // each call.
  window->setWindowTitle(tr("jexa"));
  // The ampersand marks the letter after it as the menu entry's keyboard mnemonic, here N; a
  // translation may choose another letter.
  actionNew->setText(tr("&New Window"));
  // Shortcuts go through translation too, so a catalogue can change the keys, but its text must
  // still be one QKeySequence can parse.
  actionNew->setShortcut(QKeySequence(tr("Ctrl+N")));
  action_Open->setText(tr("&Open"));
  action_Open->setShortcut(QKeySequence(tr("Ctrl+O")));
  action_Save->setText(tr("&Save"));
  action_Save->setShortcut(QKeySequence(tr("Ctrl+S")));
  actionSave_As->setText(tr("Save As..."));
  actionExit->setText(tr("Exit"));
  actionUndo->setText(tr("Undo"));
  actionUndo->setShortcut(QKeySequence(tr("Ctrl+Z")));
  actionRedo->setText(tr("Redo"));
  actionRedo->setShortcut(QKeySequence(tr("Ctrl+Y")));
  actionPlay->setText(tr("Play/Pause"));
  actionReload->setText(tr("Reload"));
  actionReload->setShortcut(QKeySequence(tr("Ctrl+R, F5")));
  actionStep->setText(tr("Step"));
  action_About->setText(tr("&About"));
  action_Reference->setText(tr("Dev: BuildHTMLRef()"));
  actionToggleLighting->setText(tr("Toggle Lighting"));
  // Without a tooltip of its own an action shows one derived from its text, so this is set only
  // where the two should differ.
  actionToggleLighting->setToolTip(tr("Enable lighting"));
  actionSetDrawWire->setText(tr("Wireframe"));
  // Tool buttons use the icon text while menus use the full text. The draw actions have no icon,
  // so their buttons show this word, and a short one keeps the bar narrow. Where none is set, Qt
  // derives it from the text.
  actionSetDrawWire->setIconText(tr("Wire"));
  actionSetDrawFlat->setText(tr("Flat Shaded"));
  actionSetDrawFlat->setIconText(tr("Flat"));
  actionSetDrawSmooth->setText(tr("Smooth Shaded"));
  actionSetDrawPhong->setText(tr("Phong Shaded"));
  actionSetDrawPhong->setIconText(tr("Phong"));
  actionSetDrawPoints->setText(tr("Points"));
  actionSetDrawPoints->setIconText(tr("Points"));
  actionSetDrawTextured->setText(tr("Textured"));
  actionSetSubdivs0->setText(tr("No Subdivision"));
  actionSetSubdivs1->setText(tr("Subdivided Once"));
  actionSetSubdivs2->setText(tr("Subdivided Twice"));
  actionSetSubdivs3->setText(tr("Subdivided Thrice"));
  actionToggleOrigin->setText(tr("Show Origin"));
  actionToggleGround->setText(tr("Show Ground"));
  actionToggleShowNodeOrigins->setText(tr("Show Node Origins"));
  actionSetColourNone->setText(tr("Don't Colour"));
  actionSetColourNone->setIconText(tr("No Colour"));
  actionSetColourVertex->setText(tr("Colour Vertices"));
  actionShowLineNumbers->setText(tr("Show Line Numbers"));
  actionToggleShowOverWire->setText(tr("Show Wire Cage Over Mesh"));
  actionToggleShowOverWire->setIconText(tr("Cage"));
  actionMakeCurrentScriptActive->setText(tr("makeCurrentScriptActive"));
  // The button shows the action's icon, so this tooltip is what explains it to the user.
  actionMakeCurrentScriptActive->setToolTip(tr("Make the current script active"));
  actionClose->setText(tr("Close"));
  actionClose->setShortcut(QKeySequence(tr("Ctrl+W")));
  actionExportFrameToObj->setText(tr("exportFrameToObj"));
  actionExportAnimToObj->setText(tr("exportAnimToObj"));
  actionExport->setText(tr("Export..."));
  actionNew_2->setText(tr("New"));
  actionNew_2->setToolTip(tr("Create a new script in this project"));
  actionFull_Screen->setText(tr("Full Screen"));
  actionFull_Screen->setShortcut(QKeySequence(tr("Ctrl+F")));
  actionToolBar->setText(tr("ToolBar"));
  actionToolBar->setShortcut(QKeySequence(tr("F8")));
  actionMenuBar->setText(tr("MenuBar"));
  actionMenuBar->setShortcut(QKeySequence(tr("F9")));
  actionSet_Background_Color->setText(tr("Set Background Horizon Color"));
  actionSet_Background_Sky_Color->setText(tr("Set Background Sky Color"));
  actionExample_1->setText(tr("Example 1"));
  actionReset_Camera->setText(tr("Reset Camera"));
  actionCode->setText(tr("Code"));
  actionJexa_Website->setText(tr("Jexa Website"));
  actionJexa_Website->setStatusTip(tr("Opens the Jexa Website in a browser"));
  actionJexa_Reference->setText(tr("Jexa Reference"));
  actionJexa_Reference->setStatusTip(tr("Opens the reference in a browser"));
  actionReset_To_Factory_Settings->setText(tr("Reset To Factory Settings"));
  actionReset_To_Factory_Settings->setStatusTip(tr("Resets user settings back to defaults"));
  actionToggleSSAO->setText(tr("ToggleSSAO"));
  actionToggleSSAO->setIconText(tr("AO"));
  actionToggleSSAO->setToolTip(tr("Toggle SSAO"));  menuFile->setTitle(tr("File"));
  // A menu's title is also the text of its menuAction(), so setting it here updates the entry
  // already added to the bar or to the File menu.
  menuExamples->setTitle(tr("Examples"));
  menuEdit->setTitle(tr("Editor"));
  menuSimulation->setTitle(tr("Simulation"));
  menuHelp->setTitle(tr("Help"));
  menuView->setTitle(tr("View"));
  toolBar->setWindowTitle(tr("toolBar"));
  toolBar_2->setWindowTitle(tr("toolBar_2"));
}
