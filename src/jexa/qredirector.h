#ifndef JEXA_QREDIRECTOR_H
#define JEXA_QREDIRECTOR_H

#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QVector>

#include <climits>
#include <ostream>
#include <streambuf>

#include "jexa/pipecapture.h"
#include "jexa/utf8decoder.h"

/* A stream buffer without put or get area that hands every piece written to
   its stream to a callback, on the writing thread. It takes the place of the
   stream's buffer for its lifetime. A flush forwards nothing. */
template <class Elem = char, class Tr = std::char_traits<Elem> >
class StdRedirector : public std::basic_streambuf<Elem, Tr> {
public:
  typedef void (*Callback)(const Elem* text, int length, void* userData);
  typedef typename Tr::int_type int_type;

  StdRedirector(std::basic_ostream<Elem, Tr>& stream, Callback callback, void* userData)
      : mStream(&stream), mOldBuffer(stream.rdbuf()), mCallback(callback), mUserData(userData) {
    stream.rdbuf(this);
  }
  ~StdRedirector() override { mStream->rdbuf(mOldBuffer); }

protected:
  std::streamsize xsputn(const Elem* s, std::streamsize n) override {
    for (std::streamsize left = n; left > 0;) {
      int piece = left > INT_MAX ? INT_MAX : static_cast<int>(left);
      mCallback(s, piece, mUserData);
      s += piece;
      left -= piece;
    }
    return n;
  }
  int_type overflow(int_type c) override {
    if (Tr::eq_int_type(c, Tr::eof())) return Tr::not_eof(c);
    Elem ch = Tr::to_char_type(c);
    mCallback(&ch, 1, mUserData);
    return c;
  }

private:
  StdRedirector(const StdRedirector&) = delete;
  StdRedirector& operator=(const StdRedirector&) = delete;

  std::basic_ostream<Elem, Tr>* mStream;
  std::basic_streambuf<Elem, Tr>* mOldBuffer;
  Callback mCallback;
  void* mUserData;
};

/* The stream-capture thread. Once started, the C runtime's stdout goes into
   a pipe that a 100 ms timer on this thread empties at every tick, and
   std::cout and std::cerr are forwarded from the writing thread. C stderr is
   left alone. All three are read as UTF-8, each with its own decoder.

   out() and err() are emitted only on the thread this object lives on (the
   GUI thread), in the order the text was written: stream text first takes
   what is already in the pipe, and pieces wait in one queue. Text written on
   this object's thread is shown before the write returns; pipe text and text
   of other threads follow through the event loop. */
class QRedirector : public QThread {
  Q_OBJECT
public:
  struct Pipe {
    PipeCapture capture;       // its read and write ends
    char buffer[64 * 1024];  // one read; a poll reads until the pipe is empty
  };

  explicit QRedirector(QObject* parent = nullptr);
  ~QRedirector() override;

  /* Starts the thread and returns once the streams are redirected, so that
     no write of another thread races the replacement. */
  void start(Priority priority = InheritPriority);

  /* Ends the thread and gives stdout its former file back; what the pipe
     still held is emitted first when called on this object's thread. The
     forwarding buffers stay until the destructor. Returns promptly. */
  void stop();

  void _sendOut(QString text) { emit out(text); }
  void _sendErr(QString text) { emit err(text); }

signals:
  void out(QString str);
  void err(QString str);

public slots:
  void _update();

protected:
  void run() override;
  void _run();

private:
  struct Piece {
    bool err;
    QString text;
  };

  static void outcallback(const char* text, int length, void* userData);
  static void errcallback(const char* text, int length, void* userData);

  // Stream text from the writing thread, after what the pipe holds.
  void _forward(bool err, const char* text, int length);
  // Under mLock: queue what the pipe holds, or a piece of stream text.
  void _drainPipe();
  void _queue(bool err, Utf8Decoder& decoder, const char* text, int length);
  // Emits the queued pieces here, or has this object's thread do it.
  void _deliverOrPost();
  void _deliver();

  Pipe* mPipe;
  StdRedirector<char>* mOutRedirector;
  StdRedirector<char>* mErrRedirector;
  QSemaphore mReady;

  QMutex mLock;  // the pipe's reads, the decoders and the queue
  Utf8Decoder mPipeDecoder;
  Utf8Decoder mOutDecoder;
  Utf8Decoder mErrDecoder;
  QVector<Piece> mQueue;
  bool mDeliveryPosted;  // a queued _deliver is on its way
  bool mDelivering;      // only ever touched on this object's thread
};

#endif
