#ifndef JEXA_PIPECAPTURE_H
#define JEXA_PIPECAPTURE_H

/* Points the process's standard output (descriptor 1 and the C runtime's
   stdout) at a pipe, so that what the interpreter prints can be read back.
   The read end does not block: a poll of an empty pipe returns at once.
   The pipe is made large (up to 1 MB), so writers seldom wait for a poll. */
class PipeCapture {
public:
  PipeCapture();
  ~PipeCapture();  // restores stdout if still open

  /* Makes the pipe and redirects stdout into it, unbuffered. False (and
     nothing redirected) when the pipe cannot be made. */
  bool open();

  /* One read of at most max bytes into buf: the count, 0 when the pipe is
     empty, -1 on an error or when not open. Never waits. */
  int read(char* buf, int max);

  /* Gives descriptor 1 its former file back, then closes both ends of the
     pipe; in this order, so no writer ever meets a closed pipe. */
  void restore();

  bool isOpen() const { return mReadFd >= 0; }

private:
  PipeCapture(const PipeCapture&) = delete;
  PipeCapture& operator=(const PipeCapture&) = delete;

  int mReadFd;
  int mWriteFd;
  int mSavedStdout;  // dup of descriptor 1 from before open()
};

#endif
