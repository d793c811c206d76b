#include "jexa/qredirector.h"

#include <QTimer>

#include <iostream>

QRedirector::QRedirector(QObject* parent)
    : QThread(parent), mPipe(nullptr), mOutRedirector(nullptr), mErrRedirector(nullptr) {}

QRedirector::~QRedirector() {
  if (isRunning()) stop();
  delete mPipe;  // restores stdout if stop() has not
  delete mOutRedirector;
  delete mErrRedirector;
}

void QRedirector::outcallback(const char* text, int length, void* userData) {
  emit static_cast<QRedirector*>(userData)->out(QString::fromLatin1(text, length));
}

void QRedirector::errcallback(const char* text, int length, void* userData) {
  emit static_cast<QRedirector*>(userData)->err(QString::fromLatin1(text, length));
}

void QRedirector::start(Priority priority) {
  QThread::start(priority);
  // A thread that failed to start never signals readiness.
  while (!mReady.tryAcquire(1, 20))
    if (!isRunning()) break;
}

void QRedirector::run() {
  mOutRedirector = new StdRedirector<char>(std::cout, outcallback, this);
  mErrRedirector = new StdRedirector<char>(std::cerr, errcallback, this);
  Pipe* pipe = new Pipe;
  if (!pipe->capture.open())
    std::cerr << "Error creating std out redirection pipe.\n";
  mPipe = pipe;
  mReady.release();
  _run();
}

void QRedirector::_run() {
  QTimer* timer = new QTimer;
  timer->setSingleShot(false);
  // Direct: the slot runs here although this object lives on the GUI thread.
  connect(timer, &QTimer::timeout, this, &QRedirector::_update, Qt::DirectConnection);
  timer->start(100);
  exec();
  delete timer;
}

void QRedirector::_update() {
  if (!mPipe) return;
  int n = mPipe->capture.read(mPipe->buffer, 99);
  if (n > 0) emit out(QString::fromLatin1(mPipe->buffer, n));
}

void QRedirector::stop() {
  quit();
  wait();
  // The original stdout comes back before the pipe closes, so a later
  // printf neither waits on a full pipe nor dies of a closed one.
  if (mPipe) mPipe->capture.restore();
}
