// The main window's Console dock and the capture of the standard streams
// into it.

#include <QDockWidget>
#include <QMenu>

#include "jexa/consolewidget.h"
#include "jexa/mainwindow.h"
#include "jexa/qredirector.h"

void MainWindow::_buildConsoleDock() {
  mConsoleDock = new QDockWidget(tr("Console"), this);
  mConsole = new ConsoleWidget(mConsoleDock);
  mConsoleDock->setAllowedAreas(Qt::BottomDockWidgetArea);
  mConsoleDock->setWidget(mConsole);
  addDockWidget(Qt::BottomDockWidgetArea, mConsoleDock);
  mConsoleDock->resize(mConsoleDock->minimumSize());
  mConsole->resize(mConsole->minimumSize());
  connect(mConsole, &ConsoleWidget::emitCommand, this, &MainWindow::runScript);
  findChild<QMenu*>(QStringLiteral("menuView"))->addAction(mConsoleDock->toggleViewAction());
}

void MainWindow::redirectStreams() {
  // Two captures at once would chain their buffers and share stdout: the old
  // one goes first, handing back the streams it took.
  if (mRedirector) {
    mRedirector->stop();
    delete mRedirector;
    mRedirector = nullptr;
  }
  mRedirector = new QRedirector(this);
  connect(mRedirector, &QRedirector::out, mConsole, &ConsoleWidget::print);
  connect(mRedirector, &QRedirector::err, mConsole, &ConsoleWidget::error);
  mRedirector->start(QThread::InheritPriority);
}
