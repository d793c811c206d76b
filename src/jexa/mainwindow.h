#ifndef JEXA_MAINWINDOW_H
#define JEXA_MAINWINDOW_H

// The one main window: editor tabs, the view, the console and control docks,
// and the road from the active script to a running simulation.
//
// Its members are spread over a few files by concern:
//   mainwindow.cpp            start-up, window commands, loading and playback
//   mainwindow_editor.cpp     editor tabs and script files
//   mainwindow_console.cpp    the console and the capture of the streams
//   mainwindow_sliders.cpp    add_slider and the Control dock's sliders
//   mainwindow_export.cpp     the OBJ frame export
//   mainwindow_keywords.cpp   the keyword set, and the universe the command
//                             list is taken from
//   mainwindow_reference.cpp  the HTML command reference and the Help
//                             entry that opens it

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QString>

#include <string>

#include <luabind/object_fwd.hpp>

#include "jexa/scriptmodule.h"
#include "jexa/settingsrecord.h"
#include "jexa/universegate.h"

class ConsoleWidget;
class JXLexer;
class JXView;
class QAbstractButton;
class QCloseEvent;
class QDialog;
class QDockWidget;
class QFile;
class QLabel;
class QRedirector;
class QSlider;
class QTabWidget;
class QTimer;
class QUrl;
class QsciScintilla;
struct lua_State;

namespace jx {
class Universe;
}

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum PlayState {
    STATE_PLAYING = 0,
    STATE_PAUSED = 1,
    STATE_STEPPING = 2,
    STATE_LOADED = 3,
    STATE_ERROR = 4
  };

  // The binding of one slider to a script variable.
  struct BoundVariable {
    std::string name;
    double scale;
    double low;
    double high;
    double value;
    // Where the script's value stands: the position last sent, or the one
    // nearest the default.
    int sent = 0;
    // The user has moved the slider since its default was sent.
    bool moved = false;
  };

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // How add_slider, called from the interpreter, finds the window.
  static MainWindow* sInstance;
  // How pages reach the desktop (QDesktopServices::openUrl); false when no
  // browser took the page. Tests put a stand-in here.
  static bool (*sOpenUrl)(const QUrl& url);
  // How long one call into the script (setup, update, a command) may run
  // before the window asks whether to stop it, in seconds. Tests shorten it.
  static double sLongCallSeconds;

 public slots:
  void about();
  void newWindow();
  void newFile();
  void open();
  void openExample();
  void save();
  void saveAs();
  void closeFile();
  void quit();
  void load();
  void unload();
  void togglePlay(bool on);
  void play();
  void pause();
  void step();
  void reload();
  void resetSliders();
  void simulateOneStep();
  void simulateOneStepNoViewUpdate();
  void undo();
  void redo();
  void runScript(QString code);
  void redirectStreams();
  void makeCurrentScriptActive();
  void showLineNumbers(bool on);
  void toggleFullScreen(bool on);
  void tabChanged(int index);
  void exportSimulation();
  void exportSimulationChooseDir();
  void buildJexaKeywordSet();
  void buildReference();
  void buildExamplesMenu();
  void textChanged();
  void paramSliderValueChanged(int position);
  void resetSlidersToDefaults();
  void chooseDrawMode(QString name);
  void setBackgroundHorizonColour();
  void setBackgroundSkyColour();
  void resetToFactorySettings();
  void openJexaWebsite();
  void openJexaReference();

 public:
  // Editor tabs (mainwindow_editor.cpp). newEditor takes the file (may be
  // null) and deletes it.
  void newEditor(QFile* file);
  void openFile(const QString& path);
  bool saveFile(QsciScintilla* editor, QString path);

  // Sliders (mainwindow_sliders.cpp).
  void setupAddSliderCallback(lua_State* L);
  static void lua_add_slider(luabind::object const& params);

  // The web site (a setting, by default the local reference folder); the
  // reference page is this address followed by "reference.html".
  static QString websiteAddress();

 protected:
  // Asks before unsaved tabs are lost.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Fixed places, built the same way at every use so they compare equal.
  static QString _scriptsFolder();
  static std::string _universeFolder();
  // The local reference folder as an address, and a file in that folder.
  static QString _localWebsiteAddress();
  static QString _referenceFile(const char* name);
  // Builds and writes the reference page; false when it was not written
  // (said why on std::cerr).
  bool _writeReference();
  // Hands the page to the desktop; when it cannot, prints where the page is.
  void _openInBrowser(const QUrl& url);
  // A call into the universe has run long: asks the user, naming the
  // loaded script and what the call runs; true stops it. Nothing else
  // reaches the universe while the question is open (mGate).
  bool _askToStopLongCall(const std::string& function, double seconds);
  // Quitting while the question is open answers it with Stop; once the call
  // has ended, the window closes (or the program exits) as it would have.
  enum QuitAfterStop { NO_QUIT, QUIT_CLOSE, QUIT_EXIT };
  void _stopToQuit(QuitAfterStop how);
  // Deletes the universe, out of every route's reach first: its close runs
  // the scripts' finalisers, and may ask about them as any call.
  void _closeUniverse();
  // The program is to end: the universe closes while the window can still
  // ask about it (the event loop ends next).
  void _closeUniverseToLeave();

  // Marks the tab of editor unsaved, if its editor is changed.
  void _markUnsaved(QWidget* editor);
  // Writes one tab the way Save does; true when it is saved afterwards.
  bool _saveEditor(QWidget* editor);
  // Whether the tab may be written to path: asks when the file there
  // holds bytes the tab did not show (changed since the tab last read or
  // wrote it, or not shown whole); refuses what is no regular file.
  bool _mayOverwrite(QWidget* editor, const QString& path);
  // The warning of a write that failed, or was refused, and why.
  void _sayCannotWrite(const QString& path, const QString& why);
  // An unmodified tab whose file was changed since it last read or wrote it
  // takes the file's text, as one step to undo, and says so; text it could
  // not show whole it does not take, and says why.
  void _takeChangedFile(QWidget* editor);
  // A tab left with its edits while its file was changed since it last
  // read or wrote it: one console line says the file runs, not the tab.
  void _sayRunsChangedFile(QWidget* editor);
  // Asks for a name and writes the tab there; true when it was written.
  bool _saveEditorAs(QWidget* editor);
  // The index of the tab that holds the file path names, or -1.
  int _tabOfFile(const QString& path) const;
  // The active script is a tab never saved: it has no module yet.
  bool _waitsForFirstSave(QWidget* editor) const;
  // What Reload and Play say to such a tab.
  static void _sayWaitingForFirstSave();
  // What Reload and Play say when no script is active.
  static QString _noActiveScriptText();
  // The play timer stops and Play shows it.
  void _stopPlaying();
  // Load and Reload: again keeps the play state to go back to.
  void _load(bool again);
  // One tick of the play timer; false when it did not reach the universe.
  bool _tick();
  // Runs a command as runScript does; false when the gate refused it.
  bool _runCommand(const QString& code);
  // Save, Discard or Cancel for unsaved tabs; true when they may be lost.
  bool _maySaveUnsavedEditors();

  // Sets the slider to its binding's default, as Reset does: the script
  // receives the exact default and the label shows it; the handle stands
  // at the nearest position. False, and the slider as it was, when the
  // gate refused the command.
  bool _applySliderDefault(QSlider* slider);
  // The script has the value of position (moved by the user, or else its
  // default).
  void _markSliderSent(QSlider* slider, int position, bool moved);

  // One update of the universe under the shell's guard; false after a
  // failure (reported, universe unloaded, failed state).
  bool _updateUniverse();

  // The universe the command list is read from (mainwindow_keywords.cpp):
  // the loaded one, or a temporary one held in mUniverse until
  // _endListUniverse deletes it. Null when none can be made (reported,
  // failed state).
  jx::Universe* _beginListUniverse(bool* temporary);
  void _endListUniverse(bool temporary);

  // The Console dock and its console (mainwindow_console.cpp).
  void _buildConsoleDock();

  QTabWidget* mEditors;
  JXLexer* mLexer;
  QHash<QWidget*, QString> mEditorFilePaths;
  QWidget* mActiveScriptEditor;
  QSet<QWidget*> mUnsavedEditors;
  char* mKeywordSet;
  JXView* mView;
  ConsoleWidget* mConsole;
  QDockWidget* mConsoleDock;
  QDockWidget* mControlDock;
  QWidget* mSlidersPanel;
  QHash<QSlider*, BoundVariable> mSliderVariables;
  QHash<QSlider*, QLabel*> mSliderValueLabels;
  bool mControlDockShown;
  QDialog* mExportDialog;
  jx::Universe* mUniverse;
  // What the universe loaded, under the name it was loaded by: slider
  // commands reach it there until the next load, whatever the tab is
  // saved as meanwhile.
  ScriptModule mLoadedModule;
  // Shut while the question whether to stop a long call is open; the
  // question's Stop button.
  UniverseGate mGate;
  QAbstractButton* mStopButton = nullptr;
  QuitAfterStop mQuitAfterStop = NO_QUIT;
  // The universe closes on the way out: quitting while its question is
  // open needs no quit of its own afterwards.
  bool mLeaving = false;
  PlayState mPlayState;
  PlayState mPreviousPlayState;
  QTimer* mPlayTimer;
  QRedirector* mRedirector;
  // The window's two keys as read at start; only a change is written back.
  SettingsRecord mSettingsRead;
  // Called with each universe a load makes, before its script runs: tests
  // give it what the machine would not (a small memory budget). None in
  // the program.
  void (*mUniverseMade)(jx::Universe& universe) = nullptr;

  friend class MainWindowTestAccess;
};

#endif
