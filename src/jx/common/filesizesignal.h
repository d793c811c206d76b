#ifndef JX_COMMON_FILESIZESIGNAL_H
#define JX_COMMON_FILESIZESIGNAL_H

#include <signal.h>

namespace jx {

/* While it lives, SIGXFSZ is ignored. A write past the process's file-size
   limit raises it, and its default ends the process on the spot: with the
   file cut short, every unsaved tab gone and nothing said. Ignored, the
   write fails with EFBIG instead, and the writer reports it as any other
   failure. The old disposition comes back afterwards. */
class FileSizeSignalIgnored {
public:
  FileSizeSignalIgnored() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    mSaved = ::sigaction(SIGXFSZ, &ignore, &mOld) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (mSaved) ::sigaction(SIGXFSZ, &mOld, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
  struct sigaction mOld;
  bool mSaved;
};

}  // namespace jx

#endif
