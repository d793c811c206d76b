// The main window's Console dock and the capture of the standard streams
// into it.

#include <QDockWidget>
#include <QMenu>

#include "jexa/mainwindow.h"
#include "jexa/qredirector.h"

#if __has_include("jexa/consolewidget.h")
#include "jexa/consolewidget.h"
#define JEXA_HAVE_CONSOLE 1
#else
#define JEXA_HAVE_CONSOLE 0
#endif

void MainWindow::_buildConsoleDock() {
  mConsoleDock = new QDockWidget(tr("Console"), this);
#if JEXA_HAVE_CONSOLE
  mConsole = new ConsoleWidget(mConsoleDock);
  mConsoleDock->setAllowedAreas(Qt::BottomDockWidgetArea);
  mConsoleDock->setWidget(mConsole);
  addDockWidget(Qt::BottomDockWidgetArea, mConsoleDock);
  mConsoleDock->resize(mConsoleDock->minimumSize());
  mConsole->resize(mConsole->minimumSize());
  connect(mConsole, &ConsoleWidget::emitCommand, this, &MainWindow::runScript);
#else
  mConsoleDock->setAllowedAreas(Qt::BottomDockWidgetArea);
  addDockWidget(Qt::BottomDockWidgetArea, mConsoleDock);
#endif
  findChild<QMenu*>(QStringLiteral("menuView"))->addAction(mConsoleDock->toggleViewAction());
}

void MainWindow::redirectStreams() {
  mRedirector = new QRedirector(this);
#if JEXA_HAVE_CONSOLE
  connect(mRedirector, &QRedirector::out, mConsole, &ConsoleWidget::print);
  connect(mRedirector, &QRedirector::err, mConsole, &ConsoleWidget::error);
#endif
  mRedirector->start(QThread::InheritPriority);
}
