#include "jexa/qredirector.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>

#include <iostream>

QRedirector::QRedirector(QObject* parent)
    : QThread(parent),
      mPipe(nullptr),
      mOutRedirector(nullptr),
      mErrRedirector(nullptr),
      mDeliveryPosted(false),
      mDelivering(false) {}

QRedirector::~QRedirector() {
  if (isRunning()) stop();
  delete mPipe;  // restores stdout if stop() has not
  delete mOutRedirector;
  delete mErrRedirector;
}

void QRedirector::outcallback(const char* text, int length, void* userData) {
  static_cast<QRedirector*>(userData)->_forward(false, text, length);
}

void QRedirector::errcallback(const char* text, int length, void* userData) {
  static_cast<QRedirector*>(userData)->_forward(true, text, length);
}

void QRedirector::_forward(bool err, const char* text, int length) {
  {
    QMutexLocker lock(&mLock);
    _drainPipe();  // what was printed before comes first
    _queue(err, err ? mErrDecoder : mOutDecoder, text, length);
  }
  _deliverOrPost();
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
  {
    QMutexLocker lock(&mLock);
    mPipe = pipe;
  }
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
  {
    QMutexLocker lock(&mLock);
    _drainPipe();
  }
  _deliverOrPost();
}

void QRedirector::_drainPipe() {
  if (!mPipe) return;
  const int size = static_cast<int>(sizeof mPipe->buffer);
  for (;;) {
    int n = mPipe->capture.read(mPipe->buffer, size);
    if (n <= 0) break;
    _queue(false, mPipeDecoder, mPipe->buffer, n);
    if (n < size) break;  // the pipe is empty, or nearly: the next poll sees the rest
  }
}

void QRedirector::_queue(bool err, Utf8Decoder& decoder, const char* text, int length) {
  // Pieces of one kind in a row become one: one append to the console.
  if (mQueue.isEmpty() || mQueue.last().err != err) mQueue.push_back(Piece{err, QString()});
  decoder.decode(text, length, mQueue.last().text);
  if (mQueue.last().text.isEmpty()) mQueue.pop_back();  // only part of a character so far
}

void QRedirector::_deliverOrPost() {
  if (QThread::currentThread() == thread()) {
    _deliver();
    return;
  }
  {
    QMutexLocker lock(&mLock);
    if (mQueue.isEmpty() || mDeliveryPosted) return;
    mDeliveryPosted = true;
  }
  QMetaObject::invokeMethod(this, [this] { _deliver(); }, Qt::QueuedConnection);
}

void QRedirector::_deliver() {
  // A receiver that writes to a stream only queues more: this loop shows it
  // after what came before.
  if (mDelivering) return;
  mDelivering = true;
  for (;;) {
    QVector<Piece> pieces;
    {
      QMutexLocker lock(&mLock);
      pieces.swap(mQueue);
      mDeliveryPosted = false;
    }
    if (pieces.isEmpty()) break;
    for (const Piece& p : pieces) {
      if (p.err)
        emit err(p.text);
      else
        emit out(p.text);
    }
  }
  mDelivering = false;
}

void QRedirector::stop() {
  quit();
  wait();
  // The original stdout comes back before the pipe closes, so a later
  // printf neither waits on a full pipe nor dies of a closed one; what the
  // pipe held is read first.
  {
    QMutexLocker lock(&mLock);
    _drainPipe();
    if (mPipe) mPipe->capture.restore();
  }
  if (QThread::currentThread() == thread()) _deliver();
}
