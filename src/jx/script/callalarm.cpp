#include "jx/script/callalarm.h"

#include <cerrno>

#include <sys/syscall.h>
#include <unistd.h>

namespace jx {

namespace {

const std::chrono::milliseconds kTick(20);
const int kIdleTicks = 50;

timespec toTimespec(std::chrono::nanoseconds d) {
  timespec t;
  t.tv_sec = static_cast<time_t>(d.count() / 1000000000);
  t.tv_nsec = static_cast<long>(d.count() % 1000000000);
  return t;
}

long long nanoseconds(CallAlarm::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

/* The program's signal for every thread's alarm: a real-time signal
   nobody else in the program handles, with our handler installed once for
   the whole process (a signal's handler is the process's). 0: none. */
int alarmSignal(void (*handler)(int, siginfo_t*, void*)) {
  static const int sSignal = [handler] {
    for (int sig = SIGRTMIN + 2; sig <= SIGRTMAX; ++sig) {
      struct sigaction old;
      if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
      struct sigaction sa = {};
      sa.sa_sigaction = handler;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_SIGINFO | SA_RESTART;  // the native command it lands in goes on
      return sigaction(sig, &sa, nullptr) == 0 ? sig : 0;
    }
    return 0;
  }();
  return sSignal;
}

/* The alarm a thread owns, deleted as the thread ends (on that thread, so
   a signal still queued for it is taken before its memory goes). Plain
   fields: read once the owner is gone (by a universe deleted on the way
   out of the program), they say there is none and none is to be made. */
struct ThreadsAlarm {
  CallAlarm* alarm = nullptr;
  bool tried = false;
};
thread_local ThreadsAlarm tAlarm;

struct ThreadsAlarmOwner {
  ~ThreadsAlarmOwner() {
    delete tAlarm.alarm;
    tAlarm.alarm = nullptr;
    tAlarm.tried = true;
  }
};

}  // namespace

CallAlarm* CallAlarm::ofThisThread(lua_Hook hook) {
  if (tAlarm.alarm || tAlarm.tried) return tAlarm.alarm;
  tAlarm.tried = true;
  thread_local ThreadsAlarmOwner owner;
  (void)owner;
  const int sig = alarmSignal(_onSignal);
  if (sig == 0) return nullptr;
  CallAlarm* a = new CallAlarm();
  sigevent ev = {};
  ev.sigev_notify = SIGEV_THREAD_ID;  // glibc 2.36 names no field for the thread
  ev.sigev_signo = sig;
  ev._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
  ev.sigev_value.sival_ptr = &a->mSignal;
  if (timer_create(CLOCK_MONOTONIC, &ev, &a->mSignal.timer) != 0) {
    delete a;
    return nullptr;
  }
  // Before the first tick, which hookFrom starts.
  a->mSignal.hook = hook;
  tAlarm.alarm = a;
  return a;
}

CallAlarm* CallAlarm::madeForThisThread() { return tAlarm.alarm; }

CallAlarm::~CallAlarm() {
  if (!mSignal.hook) return;  // no timer was made
  _setTicking(mSignal, false);
  mSignal.running.store(nullptr);
  timer_delete(mSignal.timer);
}

void CallAlarm::hookFrom(Clock::time_point at) {
  mSignal.hookFrom.store(nanoseconds(at));
  if (!mSignal.ticking.load()) _setTicking(mSignal, true);
}

void CallAlarm::stopUnlessRunning() {
  if (!mSignal.running.load() && mSignal.ticking.load()) _setTicking(mSignal, false);
}

// Every kTick, or never. timer_settime may be called in a signal handler.
void CallAlarm::_setTicking(SignalShared& s, bool on) {
  s.ticking.store(on);
  itimerspec t;
  t.it_value = toTimespec(on ? kTick : std::chrono::nanoseconds(0));
  t.it_interval = t.it_value;
  timer_settime(s.timer, 0, &t, nullptr);
}

void CallAlarm::_onSignal(int, siginfo_t* info, void*) {
  // Only our timers' signals carry our pointer; anyone may send the number.
  if (info->si_code != SI_TIMER || !info->si_value.sival_ptr) return;
  const int saved = errno;
  _tick(*static_cast<SignalShared*>(info->si_value.sival_ptr));
  errno = saved;
}

void CallAlarm::_tick(SignalShared& s) {
  const unsigned calls = s.calls.load();
  lua_State* L = s.running.load();
  if (calls != s.seen || L) {
    s.seen = calls;
    s.idle = 0;
  } else if (++s.idle >= kIdleTicks) {
    _setTicking(s, false);
    return;
  }
  if (!L) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The running thread's own events (a script's hook) come on as before.
  if (now.tv_sec * 1000000000LL + now.tv_nsec >= s.hookFrom.load())
    lua_sethook(L, s.hook, lua_gethookmask(L) | LUA_MASKCOUNT, 1);
}

}  // namespace jx
