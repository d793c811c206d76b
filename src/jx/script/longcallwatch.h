#ifndef JX_SCRIPT_LONGCALLWATCH_H
#define JX_SCRIPT_LONGCALLWATCH_H

/* The watch on a universe's calls into the scripts (a module's main
   chunk, its setup or update, a command, the command list).

   - A call that has run for its patience is asked about, from inside the
     call, between two Lua instructions: the handler answers Stop or Wait.
     Stop ends the call with a Lua error raised again at every later
     instruction of every Lua thread that runs, until the call has
     returned, so no pcall, coroutine or hook of the script outruns it;
     Wait asks again a patience after the answer. A call made from inside
     a call belongs to the outer one.
   - The watch's hook is on a thread only while the watch needs it: the
     timer of the thread that runs the call (callalarm.h) puts it on once
     the call's time is up; a stop keeps it on; the collector's due steps
     put it on for one instruction. A script's own hook stays the script's
     (scripthooks.h) all along.
   - The one rule for when the collector may be stepped for the native
     memory account (nativememory.h) is kept here: see StepPoint.
   - The close of the state is a call too (close): Lua runs the scripts'
     finalisers then, each in a coroutine the hook reaches
     (scriptfinalisers.h). A stop there ends the finaliser it came in, and
     the close goes on to its end.
   - Lua calls a message handler (xpcall's) for an error raised in a hook
     with hooks off: a stop passes over every handler of the thread it is
     raised in, so a loop there cannot outrun it, while xpcall stays Lua's
     own, levels and all.

   The universe holds one watch, opens it on its state, makes a Call
   object for each call into the scripts and closes the state through
   it. */

#include <chrono>
#include <functional>
#include <string>

struct lua_Debug;
struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace jx {

namespace bindings {
struct NativeAccount;
}

class CallAlarm;

class LongCallWatch {
public:
  typedef std::chrono::steady_clock Clock;
  /* Asked with what the call runs ("update()", "a command", ...) and how
     long it has run; true stops it. */
  typedef std::function<bool(const std::string& function, double seconds)> Handler;

  LongCallWatch();
  ~LongCallWatch();
  LongCallWatch(const LongCallWatch&) = delete;
  LongCallWatch& operator=(const LongCallWatch&) = delete;

  /* Once L has Lua's libraries, the functions that keep a call inside the
     watch (replacedfunctions.h) and the script interface: the watch becomes
     L's (ofState), takes the steps L's native account falls due for, and
     the finalisers of luabind's objects run as the scripts' own do
     (objectfinalisers.h). */
  void open(lua_State* L);

  /* Nobody is asked without a handler. The patience is in seconds. */
  void setHandler(Handler handler, double patience);

  /* The watch of L's state, or null. */
  static LongCallWatch* ofState(lua_State* L);

  /* Closes the state (closing::close) as one call, named function: its
     finalisers are asked about as any call is. A stop ends the finaliser
     it came in, as its error would (lua_close drops those and runs the
     rest), and the close is timed anew from the answer. The state is gone
     afterwards: the watch makes no call again. */
  void close(const char* function);

  /* One call into the scripts, from its start to its end. */
  class Call {
  public:
    Call(LongCallWatch& watch, const char* function);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    /* The call goes on into another function, timed from here. */
    void restart(const char* function);
    /* The end of a call that returned without an error: the collector is
       stepped for what is due while the call is still watched, so a
       finaliser the step runs is asked about like any. Returns the stop's
       message when the call was stopped without its error reaching the
       caller (its finalisers' errors are dropped), else null. */
    const char* finish();

  private:
    LongCallWatch& mWatch;
    const bool mOuter;
    // What the thread's alarm was watching when the call began: another
    // universe's call, inside which this one runs, or nothing.
    lua_State* mRunningBefore = nullptr;
    long long mHookFromBefore = 0;
  };

  // For the functions of watchedlibrary.cpp and scriptfinalisers.cpp.

  bool inCall() const { return mDepth > 0; }
  bool stopping() const { return mStopping; }
  /* The call goes on in coroutine co: returns what the alarm watched
     before, for resumed. */
  lua_State* resuming(lua_State* co);
  /* co gave control back to from. */
  void resumed(lua_State* from, lua_State* before);
  /* A script's finaliser runs in a coroutine of its own (between these
     two): the collector is not stepped in it. L is the thread that runs
     the finaliser; finaliserEnds returns whether the finaliser was
     stopped, and while the state closes, ends the stop there (close). */
  void finaliserBegins();
  bool finaliserEnds(lua_State* L);
  /* T's own hook changed (debug.sethook): its hook slot as it now must be. */
  void settle(lua_State* T);

private:
  /* Where the collector would be stepped for the native account's due
     steps. The one rule: only inside a call that goes on (so a finaliser
     the step runs is watched, and none is cut short by a stop), never in
     a script's finaliser, never while the state closes; and never at a
     charge, which a binding makes and a binding
     may run inside any finaliser, where a step can end a cycle under the
     finaliser's feet (Lua 5.1). A charge puts the watch's hook on for the
     next instruction instead: Lua never calls a hook inside a finaliser
     of its own. */
  enum class StepPoint { kCharge, kInstruction, kCallEnd };
  void _stepCollector(lua_State* T, StepPoint at);
  /* That rule but for the charge: whether the collector may run on T now
     (a step, or the collection a call begins with after a refusal). */
  bool _mayCollect(lua_State* T) const;
  static void _stepsDue(lua_State* T);

  /* The hook in the slot of every thread the watch needs. Forwards the
     script's own events, then, at a count event: pays, asks, or raises. */
  static void _hook(lua_State* T, lua_Debug* ar);
  /* What the watch does at a count event of T: pays the collector's due
     steps, asks the handler once the call's time is up, takes its hook
     off when nothing more is due. True when the call is to end here. */
  bool _betweenInstructions(lua_State* T);
  /* The stop's text with where it was first raised (where T is, the first
     time), on T's stack; kept for finish. */
  void _pushStop(lua_State* T);
  /* The message handler of every xpcall on T's stack passes the stop's
     message on: Lua would run it with hooks off. */
  void _passOverHandlers(lua_State* T);

  /* T's hook slot: the script's own hook, and the watch's at every count
     instructions if count > 0. */
  void _setSlot(lua_State* T, int count);
  /* The count at which the watch's hook is on every thread that runs:
     every instruction once stopping, kFallbackInstructions where no timer
     tells the time; 0: not on every thread. */
  int _everyThreadCount() const;
  /* The timer puts the hook on from at on (or, timerless, it is on). */
  void _askFrom(Clock::time_point at);
  /* The call's time counts from now: asked a patience later. */
  void _timeFromNow();

  lua_State* mL;
  lua_CFunction mXpcall;  // Lua's own, whose frames hold a message handler
  Handler mHandler;
  Clock::duration mPatience;
  bindings::NativeAccount* mAccount;
  // The call that runs now, if any.
  int mDepth;
  const char* mFunction;
  Clock::time_point mStart;
  Clock::time_point mAskAt;
  CallAlarm* mAlarm;  // of the thread that runs it; null: none, or timerless
  bool mStopping;
  std::string mStopMessage;  // "update() was stopped after running for 3 seconds"
  std::string mStopRaised;   // the same where it was first raised
  int mFinalising;           // scripts' finalisers running now
  bool mClosing;             // the call is the state's close
};

}  // namespace jx

#endif
