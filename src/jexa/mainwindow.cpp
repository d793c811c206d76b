#include "jexa/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <iostream>

#include "jexa/controldock.h"
#include "jexa/filepath.h"
#include "jexa/jxlexer.h"
#include "jexa/jxview.h"
#include "jexa/mainwindowform.h"
#include "jexa/qredirector.h"
#include "jexa/scriptfile.h"
#include "jexa/scriptmodule.h"
#include "jexa/shellguard.h"
#include "jx/script/universe.h"

#include <Qsci/qsciscintilla.h>

MainWindow* MainWindow::sInstance = nullptr;
bool (*MainWindow::sOpenUrl)(const QUrl& url) = &QDesktopServices::openUrl;
double MainWindow::sLongCallSeconds = 5;

namespace {

const char* const kOrganisation = "VarnholmUniversity";
const char* const kApplication = "Jexa";

// The build identifier of the About box: twelve hex digits, given by the
// build (JEXA_BUILD_ID) or else taken from the moment of compilation.
#ifdef JEXA_BUILD_ID
const char* buildId() { return JEXA_BUILD_ID; }
#else
const char* buildId() {
  static char text[13];
  if (!text[0]) {
    unsigned long long h = 1469598103934665603ULL;  // FNV-1a
    for (const char* p = __DATE__ " " __TIME__; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ULL;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 12; ++i) text[i] = digits[(h >> (4 * i)) & 15];
  }
  return text;
}
#endif

const double kTimeStep = 0.01;
const int kTickMilliseconds = 10;

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      mEditors(nullptr),
      mLexer(nullptr),
      mActiveScriptEditor(nullptr),
      mKeywordSet(nullptr),
      mView(nullptr),
      mConsole(nullptr),
      mConsoleDock(nullptr),
      mControlDock(nullptr),
      mSlidersPanel(nullptr),
      mControlDockShown(false),
      mExportDialog(nullptr),
      mUniverse(nullptr),
      mPlayState(STATE_PAUSED),
      mPreviousPlayState(STATE_PAUSED),
      mPlayTimer(nullptr),
      mRedirector(nullptr) {
  sInstance = this;

  // The form is not kept: from here on widgets and actions are found by name.
  {
    Ui_MainWindow form;
    form.setupUi(this);
  }

  QIcon icon;
  icon.addFile(QStringLiteral(":/res/jx_logo_16.png"), QSize(16, 16), QIcon::Normal, QIcon::Off);
  icon.addFile(QStringLiteral(":/res/jx_logo_32.png"), QSize(32, 32), QIcon::Normal, QIcon::Off);
  icon.addFile(QStringLiteral(":/res/jx_logo_64.png"), QSize(64, 64), QIcon::Normal, QIcon::Off);
  setWindowIcon(icon);

  _buildConsoleDock();

  mView = findChild<JXView*>(QStringLiteral("jxview"));
  mEditors = findChild<QTabWidget*>(QStringLiteral("editors"));

  redirectStreams();

  ControlDock* control = new ControlDock(tr("Control"), this);
  mControlDock = control;
  QPushButton* reset = new QPushButton(QStringLiteral("Reset"));
  connect(reset, &QPushButton::clicked, this, &MainWindow::resetSlidersToDefaults);
  mSlidersPanel = new QWidget();
  mSlidersPanel->setLayout(new QGridLayout());
  control->setRows(reset, mSlidersPanel);
  addDockWidget(Qt::RightDockWidgetArea, mControlDock);
  mControlDock->setFloating(true);
  mControlDock->hide();
  QMenu* menuView = findChild<QMenu*>(QStringLiteral("menuView"));
  menuView->addAction(mControlDock->toggleViewAction());

  auto group = [this](std::initializer_list<const char*> names, const char* checked) {
    QActionGroup* actions = new QActionGroup(this);
    actions->setExclusive(true);
    for (const char* name : names) actions->addAction(findChild<QAction*>(QString::fromLatin1(name)));
    findChild<QAction*>(QString::fromLatin1(checked))->setChecked(true);
  };
  group({"actionSetDrawSmooth", "actionSetDrawFlat", "actionSetDrawWire", "actionSetDrawPoints",
         "actionSetDrawTextured", "actionSetDrawPhong"},
        "actionSetDrawFlat");
  group({"actionSetSubdivs0", "actionSetSubdivs1", "actionSetSubdivs2", "actionSetSubdivs3"}, "actionSetSubdivs0");
  group({"actionSetColourNone", "actionSetColourVertex"}, "actionSetColourVertex");

  findChild<QAction*>(QStringLiteral("actionToggleOrigin"))->setChecked(mView->mDrawOrigin);
  findChild<QAction*>(QStringLiteral("actionToggleGround"))->setChecked(mView->mDrawGround);
  findChild<QAction*>(QStringLiteral("actionToggleShowNodeOrigins"))->setChecked(mView->mShowNodeAxes);
  findChild<QAction*>(QStringLiteral("actionToggleLighting"))->setChecked(mView->mLighting);
  findChild<QAction*>(QStringLiteral("actionToggleShowOverWire"))->setChecked(mView->mShowOverWire);

  {
    QSettings settings(kOrganisation, kApplication);
    // main reads this one to show the window; it is read here as well, so
    // that the destructor knows whether the window changed it.
    mSettingsRead.read(settings, QStringLiteral("window/maximised"), false);
    findChild<QAction*>(QStringLiteral("actionShowLineNumbers"))
        ->setChecked(mSettingsRead.read(settings, QStringLiteral("editor/showLineNumbers"), false));
  }

  // Their shortcuts must work while the menu bar or the tool bars are hidden.
  for (const char* name : {"actionToolBar", "actionMenuBar", "actionFull_Screen", "actionReload"})
    addAction(findChild<QAction*>(QString::fromLatin1(name)));

  buildJexaKeywordSet();
  buildExamplesMenu();
  newEditor(new QFile(_scriptsFolder() + QStringLiteral("ex/basic/intro_ex.lua")));
}

MainWindow::~MainWindow() {
  {
    QSettings settings(kOrganisation, kApplication);
    mSettingsRead.write(settings, QStringLiteral("window/maximised"), isMaximized());
    mSettingsRead.write(settings, QStringLiteral("editor/showLineNumbers"),
                        findChild<QAction*>(QStringLiteral("actionShowLineNumbers"))->isChecked());
  }
  if (mRedirector) {
    mRedirector->stop();
    delete mRedirector;
    mRedirector = nullptr;
  }
  if (mUniverse) {
    // No event loop is left to ask in: a finaliser that runs long as the
    // window goes is stopped.
    mUniverse->setLongCallHandler([](const std::string&, double) { return true; }, sLongCallSeconds);
    _closeUniverse();
  }
  if (sInstance == this) sInstance = nullptr;
  // The lexer, a child that outlives this body, points at the keyword set.
  if (mLexer) mLexer->mKeywords = nullptr;
  delete[] mKeywordSet;
}

// Fixed places ---------------------------------------------------------------

QString MainWindow::_scriptsFolder() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/scripts/");
}

std::string MainWindow::_universeFolder() {
  return QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/")).toStdString();
}

QString MainWindow::_localWebsiteAddress() {
  return QUrl::fromLocalFile(cleanFilePath(QCoreApplication::applicationDirPath() + QStringLiteral("/../doc/ref")) +
                             QStringLiteral("/"))
      .toString();
}

QString MainWindow::websiteAddress() {
  QSettings settings(kOrganisation, kApplication);
  return settings.value(QStringLiteral("help/website"), _localWebsiteAddress()).toString();
}

// Window commands ------------------------------------------------------------

void MainWindow::about() {
  QMessageBox::about(this, tr("About jexa"),
                     tr("<p><b>jexa</b>: procedural modelling and animation with Lua scripts. "
                        "Written by the jexa developers.</p>"
                        "<p>Version: <b>%1.%2.%3</b><br/>Build: <b>%4</b></p>")
                         .arg(0)
                         .arg(2)
                         .arg(2)
                         .arg(QString::fromLatin1(buildId())));
}

void MainWindow::newWindow() {
  // This very executable, not whatever "jexa" the search path finds.
  QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

void MainWindow::quit() {
  if (mGate.isAsking()) return _stopToQuit(QUIT_EXIT);
  if (!_maySaveUnsavedEditors()) return;
  _closeUniverseToLeave();
  QCoreApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (mGate.isAsking()) {
    event->ignore();
    _stopToQuit(QUIT_CLOSE);
  } else if (_maySaveUnsavedEditors()) {
    _closeUniverseToLeave();
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::_closeUniverseToLeave() {
  mLeaving = true;
  unload();
  mLeaving = false;
}

bool MainWindow::_maySaveUnsavedEditors() {
  if (mUnsavedEditors.isEmpty()) return true;
  QMessageBox::StandardButton answer =
      QMessageBox::question(this, tr("Unsaved scripts"), tr("Some scripts have unsaved changes; save them now?"),
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
  if (answer == QMessageBox::Discard) return true;
  if (answer != QMessageBox::Save) return false;
  for (int i = 0; i < mEditors->count(); ++i) {
    QWidget* editor = mEditors->widget(i);
    if (mUnsavedEditors.contains(editor) && !_saveEditor(editor)) return false;
  }
  return mUnsavedEditors.isEmpty();
}

void MainWindow::toggleFullScreen(bool on) {
  if (on)
    showFullScreen();
  else
    showNormal();
}

void MainWindow::tabChanged(int) {}

void MainWindow::chooseDrawMode(QString name) {
  if (name == QLatin1String("points"))
    mView->setDrawPoints();
  else if (name == QLatin1String("wireframe"))
    mView->setDrawWire();
  else if (name == QLatin1String("flat shaded"))
    mView->setDrawFlat();
  else if (name == QLatin1String("phong shaded"))
    mView->setDrawPhong();
  else if (name == QLatin1String("textured"))
    mView->setDrawTextured();
}

void MainWindow::setBackgroundHorizonColour() {
  QColor colour = QColorDialog::getColor(mView->getBackgroundHorizonColour(), this);
  if (colour.isValid()) mView->setBackgroundHorizonColour(colour);
}

void MainWindow::setBackgroundSkyColour() {
  QColor colour = QColorDialog::getColor(mView->getBackgroundSkyColour(), this);
  if (colour.isValid()) mView->setBackgroundSkyColour(colour);
}

void MainWindow::resetToFactorySettings() {
  // It ends the program, and the universe with it.
  if (!mGate.opens(UniverseGate::USER)) return;
  QMessageBox::StandardButton answer = QMessageBox::question(
      this, QStringLiteral("Reset To Factory Settings"),
      QStringLiteral("Resetting to Factory Settings. This will close Jexa. (You will need to restart manually.) "
                     "Proceed?"),
      QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
  if (answer != QMessageBox::Ok) return;
  if (!_maySaveUnsavedEditors()) return;
  QSettings settings(kOrganisation, kApplication);
  settings.clear();
  // The view writes nothing back; this window writes its two keys again.
  mView->mSaveSettingsOnExit = false;
  mSettingsRead.forget();
  _closeUniverseToLeave();
  QCoreApplication::exit(0);
}

void MainWindow::openJexaWebsite() { _openInBrowser(QUrl(websiteAddress())); }

void MainWindow::_openInBrowser(const QUrl& url) {
  if (sOpenUrl(url)) return;
  // With no browser to hand it to, the user still learns where the page is.
  const QString where = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
  std::cout << "Could not open a browser; the page is at " << where.toUtf8().constData() << "\n" << std::flush;
}

// Loading and playback -------------------------------------------------------

void MainWindow::makeCurrentScriptActive() {
  if (!mGate.opens(UniverseGate::USER)) return;
  QWidget* current = mEditors->currentWidget();
  if (current == mActiveScriptEditor) return;
  if (mActiveScriptEditor) {
    int index = mEditors->indexOf(mActiveScriptEditor);
    if (index >= 0) mEditors->setTabIcon(index, QIcon());
  }
  mActiveScriptEditor = current;
  if (!current) return;
  mEditors->setTabIcon(mEditors->currentIndex(), QIcon(QStringLiteral(":/res/control_main_small.png")));
  resetSliders();
  reload();
}

void MainWindow::reload() { _load(true); }

QString MainWindow::_noActiveScriptText() {
  return tr("There must be an active script in order to run a simulation.");
}

void MainWindow::load() { _load(false); }

void MainWindow::_load(bool again) {
  if (!mGate.opens(UniverseGate::USER)) return;
  if (again) {
    mPreviousPlayState = mPlayState == STATE_ERROR ? STATE_PAUSED : mPlayState;
    mPlayState = STATE_LOADED;
  }
  if (!mActiveScriptEditor) {
    QMessageBox::warning(this, tr("No Active Script"), _noActiveScriptText(), QMessageBox::Ok);
    return;
  }
  const QString path = mEditorFilePaths.value(mActiveScriptEditor);
  // A tab never saved has no last saved version to offer in its place.
  if (mUnsavedEditors.contains(mActiveScriptEditor) && !path.isEmpty()) {
    QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Loading unsaved script"),
        tr("The active script is not saved, save it now? (If not then the last saved version will be reloaded "
           "instead.)"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
      mPlayState = mPreviousPlayState;
      return;
    }
    if (answer == QMessageBox::Yes) _saveEditor(mActiveScriptEditor);
    // Left unsaved (No, or a save declined or failed): the file runs.
    _sayRunsChangedFile(mActiveScriptEditor);
  } else {
    // What runs is what the tab shows.
    _takeChangedFile(mActiveScriptEditor);
  }
  _closeUniverse();
  if (path.isEmpty()) {
    // A tab never saved has no module to require; its first save loads it.
    // Nothing plays till then, and Play must not say otherwise.
    _stopPlaying();
    mPlayState = STATE_LOADED;
    _sayWaitingForFirstSave();
    return;
  }
  // require would look for another file, or in a folder, or take a library
  // for the script, and list its whole search path, or wait on a pipe for a
  // writer: one line says what to do instead.
  const ScriptModule module = scriptModule(path);
  const QString refusal = module.loads() ? scriptFileRefusal(path) : module.refusal;
  if (!refusal.isEmpty()) {
    std::cerr << refusal.toUtf8().constData() << "\n";
    _stopPlaying();
    mPlayState = STATE_ERROR;
    return;
  }
  mLoadedModule = module;
  bool loaded = shellGuard([&] {
    mUniverse = new jx::Universe(_universeFolder());
    if (mUniverseMade) mUniverseMade(*mUniverse);
    mUniverse->setLongCallHandler(
        [this](const std::string& function, double seconds) { return _askToStopLongCall(function, seconds); },
        sLongCallSeconds);
    mUniverse->addScriptDirectory(QFile::encodeName(module.pattern).toStdString());
    mUniverse->addScriptDirectory(QFile::encodeName(_scriptsFolder() + QStringLiteral("?.lua")).toStdString());
    setupAddSliderCallback(mUniverse->luaState());
    mUniverse->loadScript(QFile::encodeName(module.name).toStdString());
    mView->setUniverse(mUniverse);
  });
  if (!loaded) {
    // Nothing is left to play: a running timer stops and Play says so.
    _stopPlaying();
    mPlayState = STATE_ERROR;
    _closeUniverse();
  }
}

void MainWindow::unload() {
  if (!mUniverse || !mGate.opens(UniverseGate::WINDOW)) return;
  _stopPlaying();
  _closeUniverse();
}

void MainWindow::_closeUniverse() {
  // A tick, a paint or a slider reaching it while it closes would find it
  // half gone: no route finds it from here on.
  mView->unsetUniverse();
  jx::Universe* closing = mUniverse;
  mUniverse = nullptr;
  delete closing;
}

void MainWindow::_stopPlaying() {
  if (mPlayTimer) mPlayTimer->stop();
  findChild<QAction*>(QStringLiteral("actionPlay"))->setChecked(false);
}

void MainWindow::togglePlay(bool on) {
  if (on)
    play();
  else if (mPlayState != STATE_ERROR)
    pause();
  // The button shows what plays, also where Play or Pause was refused (in
  // the failed state, or at the gate); without a signal, or it comes back
  // here.
  QAction* action = findChild<QAction*>(QStringLiteral("actionPlay"));
  const QSignalBlocker quiet(action);
  action->setChecked(mPlayState == STATE_PLAYING);
}

void MainWindow::play() {
  if (mPlayState == STATE_PLAYING || mPlayState == STATE_ERROR || !mGate.opens(UniverseGate::USER)) return;
  // With no script to step, a running timer would only make Play look busy.
  if (!mActiveScriptEditor) {
    std::cout << _noActiveScriptText().toUtf8().constData() << "\n" << std::flush;
    return;
  }
  if (_waitsForFirstSave(mActiveScriptEditor)) {
    _sayWaitingForFirstSave();
    return;
  }
  if (!mPlayTimer) {
    mPlayTimer = new QTimer(this);
    connect(mPlayTimer, &QTimer::timeout, this, &MainWindow::simulateOneStep);
  }
  mPlayTimer->start(kTickMilliseconds);
  mPlayState = STATE_PLAYING;
}

void MainWindow::pause() {
  if (mPlayState == STATE_ERROR || !mGate.opens(UniverseGate::USER)) return;
  if (mPlayTimer) mPlayTimer->stop();
  mPlayState = STATE_PAUSED;
}

bool MainWindow::_updateUniverse() {
  if (shellGuard([this] { mUniverse->update(kTimeStep); })) return true;
  unload();
  mPlayState = STATE_ERROR;
  return false;
}

bool MainWindow::_tick() {
  if (!mUniverse || !mGate.opens(UniverseGate::WINDOW)) return false;
  _updateUniverse();
  return true;
}

void MainWindow::simulateOneStep() {
  if (_tick()) mView->update();
}

void MainWindow::simulateOneStepNoViewUpdate() { _tick(); }

void MainWindow::step() {
  if (mPlayState == STATE_ERROR || !mGate.opens(UniverseGate::USER)) return;
  if (mPlayTimer) mPlayTimer->stop();
  mPlayState = STATE_STEPPING;
  bool ok = true;
  if (mUniverse) {
    ok = _updateUniverse();
    mView->update();
  }
  if (ok) {
    mPlayState = STATE_PAUSED;
    findChild<QAction*>(QStringLiteral("actionPlay"))->setChecked(false);
  }
}

void MainWindow::runScript(QString code) { _runCommand(code); }

bool MainWindow::_runCommand(const QString& code) {
  if (!mGate.opens(UniverseGate::USER)) return false;
  // UTF-8, as scripts are saved and as the console reads what they print.
  const std::string text = code.toUtf8().toStdString();
  if (mUniverse && mPlayTimer && mPlayTimer->isActive()) {
    mPlayTimer->stop();
    shellGuard([&] { mUniverse->runScript(text); });
    mPlayTimer->start(mPlayTimer->interval());
  } else if (mPlayState == STATE_ERROR || !mUniverse) {
    std::cerr << "Script must be active and universe successfully loaded to run a command.\n";
  } else {
    shellGuard([&] { mUniverse->runScript(text); });
  }
  return true;
}

// Scripts that run long ---------------------------------------------------

bool MainWindow::_askToStopLongCall(const std::string& function, double seconds) {
  // The box runs an event loop of its own; the gate is shut meanwhile.
  const UniverseGate::Question asking(mGate);
  const int whole = qRound(seconds);
  const QString time = whole == 1 ? tr("1 second") : tr("%1 seconds").arg(whole);
  // The export's progress dialog, window-modal, would block a box beside
  // it once its timer shows it: the box goes above it.
  QProgressDialog* progress = findChild<QProgressDialog*>();
  if (progress) progress->show();
  QMessageBox box(QMessageBox::Question, tr("Script still running"),
                  tr("%1 has been running %2 for %3 without returning: stop it?")
                      .arg(mLoadedModule.file, QString::fromStdString(function), time),
                  QMessageBox::NoButton, progress ? static_cast<QWidget*>(progress) : this);
  QPushButton* stop = box.addButton(tr("Stop"), QMessageBox::AcceptRole);
  QPushButton* wait = box.addButton(tr("Wait"), QMessageBox::RejectRole);
  box.setDefaultButton(stop);
  box.setEscapeButton(wait);
  mStopButton = stop;
  box.exec();
  mStopButton = nullptr;
  if (mQuitAfterStop != NO_QUIT && mLeaving) {
    // The program ends once this close has.
    mQuitAfterStop = NO_QUIT;
    return true;
  }
  if (mQuitAfterStop != NO_QUIT) {
    // After the call has ended: the stop unwinds it before the event loop
    // runs again.
    QTimer::singleShot(0, this, [this] {
      const QuitAfterStop how = mQuitAfterStop;
      mQuitAfterStop = NO_QUIT;
      if (how == QUIT_EXIT)
        quit();
      else
        close();
    });
    return true;
  }
  // A box closed without an answer lets the script go on, and asks again.
  return box.clickedButton() == stop;
}

void MainWindow::_stopToQuit(QuitAfterStop how) {
  // The first way asked for wins; asked again, nothing more to do.
  if (mQuitAfterStop == NO_QUIT) mQuitAfterStop = how;
  if (mStopButton) mStopButton->click();
}
