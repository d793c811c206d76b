// The program itself, started as a user starts it: it opens its window on
// the intro example and, when the window is closed as a desktop closes it,
// leaves with status 0. Under the sanitizer that status also says the leak
// checker found nothing at exit, the GL driver's statics included
// (jexa/gldriverhold.h).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

// After every other header: Xlib defines None, Bool, Status and the like.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Patience for a start and an exit under the sanitizer on a busy machine.
const int kPatienceMs = 240000;

// The process id a top-level window says it belongs to (_NET_WM_PID).
long windowPid(Display* d, Window w, Atom pidAtom) {
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
          Success &&
      data && items == 1 && format == 32)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

// A mapped top-level window of the process pid that takes the desktop's
// close request; 0 when there is none yet.
Window closableWindowOf(Display* d, long pid) {
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  const Atom deleteAtom = XInternAtom(d, "WM_DELETE_WINDOW", False);
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    if (windowPid(d, children[i], pidAtom) != pid) continue;
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(d, children[i], &protocols, &count)) {
      for (int k = 0; k < count; ++k)
        if (protocols[k] == deleteAtom) found = children[i];
      XFree(protocols);
    }
  }
  if (children) XFree(children);
  return found;
}

// What a desktop sends when the user clicks a window's close button.
void askToClose(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

TEST(ProgramTest, ClosingItsWindowEndsTheProgramCleanly) {
  QProcess program;
  program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/jexa"));
  program.start();
  ASSERT_TRUE(program.waitForStarted(kPatienceMs));

  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window w = 0;
  QElapsedTimer waited;
  waited.start();
  while (!(w = closableWindowOf(d, static_cast<long>(program.processId()))) && waited.elapsed() < kPatienceMs &&
         program.state() == QProcess::Running)
    QThread::msleep(100);
  ASSERT_NE(w, 0u) << program.readAllStandardError().constData();
  // Its start-up (the intro loaded, the view drawn) has settled by now.
  QThread::msleep(500);
  askToClose(d, w);
  const bool finished = program.waitForFinished(kPatienceMs);
  XCloseDisplay(d);
  if (!finished) program.kill();
  ASSERT_TRUE(finished);
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
}

}  // namespace
