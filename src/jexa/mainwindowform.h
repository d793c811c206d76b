#ifndef JEXA_MAINWINDOWFORM_H
#define JEXA_MAINWINDOWFORM_H

// The main window's fixed contents: actions, menus, tool bars, the splitter
// with the editor tabs and the view, the style sheet and the connections.
// Applied once by the window; the window then finds what it needs by object
// name, so the object names here are an interface.

class JXView;
class QAction;
class QFrame;
class QHBoxLayout;
class QMainWindow;
class QMenu;
class QMenuBar;
class QSplitter;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class QWidget;

class Ui_MainWindow {
 public:
  QAction* actionNew;
  QAction* action_Open;
  QAction* action_Save;
  QAction* actionSave_As;
  QAction* actionExit;
  QAction* actionUndo;
  QAction* actionRedo;
  QAction* actionPlay;
  QAction* actionReload;
  QAction* actionStep;
  QAction* action_About;
  QAction* action_Reference;
  QAction* actionToggleLighting;
  QAction* actionSetDrawWire;
  QAction* actionSetDrawFlat;
  QAction* actionSetDrawSmooth;
  QAction* actionSetDrawPhong;
  QAction* actionSetDrawPoints;
  QAction* actionSetDrawTextured;
  QAction* actionSetSubdivs0;
  QAction* actionSetSubdivs1;
  QAction* actionSetSubdivs2;
  QAction* actionSetSubdivs3;
  QAction* actionToggleOrigin;
  QAction* actionToggleGround;
  QAction* actionToggleShowNodeOrigins;
  QAction* actionSetColourNone;
  QAction* actionSetColourVertex;
  QAction* actionShowLineNumbers;
  QAction* actionToggleShowOverWire;
  QAction* actionMakeCurrentScriptActive;
  QAction* actionClose;
  QAction* actionExportFrameToObj;
  QAction* actionExportAnimToObj;
  QAction* actionExport;
  QAction* actionNew_2;
  QAction* actionFull_Screen;
  QAction* actionToolBar;
  QAction* actionMenuBar;
  QAction* actionSet_Background_Color;
  QAction* actionSet_Background_Sky_Color;
  QAction* actionExample_1;
  QAction* actionReset_Camera;
  QAction* actionCode;
  QAction* actionJexa_Website;
  QAction* actionJexa_Reference;
  QAction* actionReset_To_Factory_Settings;
  QAction* actionToggleSSAO;  QWidget* centralwidget;
  QHBoxLayout* horizontalLayout;
  QSplitter* splitter;
  QFrame* editorsFrame;
  QVBoxLayout* verticalLayout_2;
  QWidget* editorscontainer;
  QHBoxLayout* horizontalLayout_2;
  QTabWidget* editors;
  QWidget* widget;
  QVBoxLayout* verticalLayout;
  JXView* jxview;
  QMenuBar* menubar;
  QMenu* menuFile;
  QMenu* menuExamples;
  QMenu* menuEdit;
  QMenu* menuSimulation;
  QMenu* menuHelp;
  QMenu* menuView;
  QToolBar* toolBar;
  QToolBar* toolBar_2;

  // Builds everything on a window that has no central widget, menu bar or
  // tool bar yet. Calls no slot: check states are set before any connection.
  void setupUi(QMainWindow* window);
  // Sets every user-visible text again (window title, actions, menus, bars).
  void retranslateUi(QMainWindow* window);
};

#endif
