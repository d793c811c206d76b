#ifndef JX_SCRIPT_CALLALARM_H
#define JX_SCRIPT_CALLALARM_H

/* The timer of the long-call watch (longcallwatch.h), one for each thread
   that makes calls into the scripts.

   A count hook costs the VM a decrement at every instruction, however
   seldom it runs (a quarter of a tight loop's time), so no thread carries
   the watch's hook while a call is within its patience. Instead the
   thread's timer signals that thread alone every kTick while calls are
   made; once the running call's time is up, the handler puts the watch's
   hook on the Lua thread that runs it (lua_sethook is the one Lua function
   safe in a signal handler), and again at every tick after, should the
   script have taken it off. Setting a timer is a system call, dearer than
   a whole call of a script that does little: calls only mark their time,
   and the timer stops itself after kIdleTicks without a call.

   A timer aimed at one thread is never heard on another, so each thread
   has its own, made at its first call and deleted when it ends: the
   question comes whichever thread runs the call. */

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <ctime>

#include <lua.hpp>

namespace jx {

class CallAlarm {
public:
  typedef std::chrono::steady_clock Clock;

  /* The calling thread's alarm, made at its first call; null where the
     system gives no timer (the watch then counts instructions). Its signal
     puts hook on the running Lua thread: the same hook for every caller. */
  static CallAlarm* ofThisThread(lua_Hook hook);
  /* The calling thread's alarm if it has one already. */
  static CallAlarm* madeForThisThread();

  ~CallAlarm();
  CallAlarm(const CallAlarm&) = delete;
  CallAlarm& operator=(const CallAlarm&) = delete;

  /* The Lua thread the hook goes on: the running call's state, or the
     coroutine it resumed. Null between calls. */
  lua_State* running() const { return mSignal.running.load(); }
  /* Sets it, returning the one before. */
  lua_State* exchangeRunning(lua_State* T) { return mSignal.running.exchange(T); }
  /* A call begins: the timer sees that calls are still made. */
  void callBegins() { mSignal.calls.fetch_add(1); }

  /* From `at` on the hook goes on the running thread at every tick; the
     timer starts if it stood still. */
  void hookFrom(Clock::time_point at);
  /* Nothing to put on until hookFrom is called again. */
  void hookNever() { mSignal.hookFrom.store(kNever); }
  /* What hookFrom was set to, as nanoseconds of the clock, to be given
     back by restoreHookFrom (a call made inside another's). */
  long long hookFromNanoseconds() const { return mSignal.hookFrom.load(); }
  void restoreHookFrom(long long at) { mSignal.hookFrom.store(at); }

  /* The timer stops unless a call runs: no signal lands in what the
     thread does next (the last universe it used is gone). */
  void stopUnlessRunning();

private:
  static constexpr long long kNever = LLONG_MAX;

  /* What the signal handler reads and writes, and nothing more. It runs
     on this thread between any two of its instructions; lock-free atomics
     keep each field whole, and the handler writes none but its own
     counters, the ticking flag and the running thread's hook. */
  struct SignalShared {
    std::atomic<lua_State*> running{nullptr};
    std::atomic<long long> hookFrom{kNever};  // nanoseconds of CLOCK_MONOTONIC
    std::atomic<unsigned> calls{0};           // calls begun, ever
    std::atomic<bool> ticking{false};
    lua_Hook hook = nullptr;  // set before the timer exists
    timer_t timer{};
    // The handler's own: the calls it saw at its last tick, and the ticks
    // since they changed with nothing running.
    unsigned seen = 0;
    int idle = 0;
  };
  static_assert(std::atomic<lua_State*>::is_always_lock_free, "read in a signal handler");
  static_assert(std::atomic<long long>::is_always_lock_free, "read in a signal handler");
  static_assert(std::atomic<unsigned>::is_always_lock_free, "read in a signal handler");
  static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

  CallAlarm() = default;
  static void _onSignal(int, siginfo_t* info, void*);
  static void _tick(SignalShared& s);
  static void _setTicking(SignalShared& s, bool on);

  SignalShared mSignal;
};

}  // namespace jx

#endif
