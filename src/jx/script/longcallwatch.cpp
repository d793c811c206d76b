#include "jx/script/longcallwatch.h"

#include <cstdio>

#include <lua.hpp>

#include "jx/script/callalarm.h"
#include "jx/script/closing.h"
#include "jx/script/nativememory.h"
#include "jx/script/objectfinalisers.h"
#include "jx/script/registry.h"
#include "jx/script/scripthooks.h"

namespace jx {

namespace {

// The registry keys of a state's watch, and of passOn.
char watchKey;
char passOnKey;

// In the place of a message handler a stop passes over: the message as it
// came.
int passOn(lua_State* L) {
  lua_settop(L, 1);
  return 1;
}

// Where no timer can be made, the hook stays on during calls at this
// count and reads the clock (the cost the timer saves).
const int kFallbackInstructions = 1000;

}  // namespace

LongCallWatch::LongCallWatch()
    : mL(nullptr),
      mXpcall(nullptr),
      mPatience(std::chrono::seconds(5)),
      mAccount(nullptr),
      mDepth(0),
      mFunction(""),
      mAlarm(nullptr),
      mStopping(false),
      mFinalising(0),
      mClosing(false) {}

LongCallWatch::~LongCallWatch() {
  // Its last signal lands nowhere: the universe that used the timer goes.
  if (CallAlarm* a = CallAlarm::madeForThisThread()) a->stopUnlessRunning();
}

void LongCallWatch::open(lua_State* L) {
  mL = L;
  lua_pushlightuserdata(L, this);
  setRegistryValue(L, &watchKey);
  scripthooks::open(L);
  lua_getglobal(L, "xpcall");
  mXpcall = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  lua_pushcfunction(L, passOn);
  setRegistryValue(L, &passOnKey);
  mAccount = bindings::nativeAccount(L);
  if (mAccount) mAccount->wake = _stepsDue;
  objectfinalisers::open(L);
}

LongCallWatch* LongCallWatch::ofState(lua_State* L) { return static_cast<LongCallWatch*>(registryPointer(L, &watchKey)); }

void LongCallWatch::close(const char* function) {
  if (!mL) return;
  lua_State* L = mL;
  // Before the call: the close frees everything, with no collection first.
  mClosing = true;
  Call call(*this, function);
  // Script code runs only in the finalisers' coroutines now, and the alarm
  // follows each (resuming): not the state's own thread, which lua_close
  // frees at its end, where a late tick must not reach it.
  if (mAlarm) mAlarm->exchangeRunning(nullptr);
  closing::close(L);
  mL = nullptr;
  mClosing = false;
}

void LongCallWatch::setHandler(Handler handler, double patience) {
  mHandler = handler;
  // Within what the clock's type holds when added to now.
  const double kYear = 365.0 * 24 * 3600;
  const double bounded = patience > 0 ? (patience < kYear ? patience : kYear) : 0;
  mPatience = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounded));
}

LongCallWatch::Call::Call(LongCallWatch& watch, const char* function)
    : mWatch(watch), mOuter(watch.mDepth++ == 0) {
  if (!mOuter) return;
  mWatch.mStopping = false;
  mWatch.mStopRaised.clear();
  mWatch.mAlarm = CallAlarm::ofThisThread(_hook);
  if (CallAlarm* a = mWatch.mAlarm) {
    // Running before its time is set: a timer that sees it stops not.
    mRunningBefore = a->exchangeRunning(mWatch.mL);
    mHookFromBefore = a->hookFromNanoseconds();
    a->callBegins();
  }
  restart(function);
  if (mWatch.mL && mWatch._mayCollect(mWatch.mL)) bindings::collectAfterRefusal(mWatch.mL);
}

LongCallWatch::Call::~Call() {
  --mWatch.mDepth;
  if (!mOuter) return;
  mWatch.mStopping = false;
  if (CallAlarm* a = mWatch.mAlarm) {
    a->restoreHookFrom(mHookFromBefore);
    a->exchangeRunning(mRunningBefore);
  }
  mWatch.mAlarm = nullptr;
  // The stop's hook, or one the last signal put on: not into the next call.
  // A slot without the watch's hook holds none of the script's either (they
  // go in through _setSlot): nothing to take off then. A closed state has
  // no slot left.
  if (mWatch.mL && lua_gethook(mWatch.mL) == _hook) mWatch._setSlot(mWatch.mL, 0);
}

void LongCallWatch::Call::restart(const char* function) {
  if (!mOuter) return;
  mWatch.mFunction = function;
  mWatch._timeFromNow();
}

const char* LongCallWatch::Call::finish() {
  if (!mOuter) return nullptr;
  if (!mWatch.mStopping) mWatch._stepCollector(mWatch.mL, StepPoint::kCallEnd);
  if (!mWatch.mStopping) return nullptr;
  return (mWatch.mStopRaised.empty() ? mWatch.mStopMessage : mWatch.mStopRaised).c_str();
}

lua_State* LongCallWatch::resuming(lua_State* co) {
  if (const int count = _everyThreadCount()) _setSlot(co, count);
  return mAlarm && mDepth > 0 ? mAlarm->exchangeRunning(co) : nullptr;
}

void LongCallWatch::resumed(lua_State* from, lua_State* before) {
  if (mAlarm && mDepth > 0) mAlarm->exchangeRunning(before);
  // A stop that came in the coroutine goes on in the thread that resumed it.
  if (const int count = _everyThreadCount()) _setSlot(from, count);
}

void LongCallWatch::settle(lua_State* T) { _setSlot(T, _everyThreadCount()); }

void LongCallWatch::finaliserBegins() {
  ++mFinalising;
  // Between the close's finalisers nothing runs for the alarm to hook, and
  // its timer may have stopped for want of one: it ticks again for this.
  if (mClosing) _askFrom(mAskAt);
}

bool LongCallWatch::finaliserEnds(lua_State* L) {
  --mFinalising;
  if (!mStopping) return false;
  if (mClosing) {
    // The stop ends this finaliser alone: the close goes on with the
    // others, and asks again a patience from here.
    mStopping = false;
    mStopRaised.clear();
    _timeFromNow();
    _setSlot(L, _everyThreadCount());
  }
  return true;
}

int LongCallWatch::_everyThreadCount() const {
  if (mStopping) return 1;
  if (mDepth > 0 && mHandler && !mAlarm) return kFallbackInstructions;
  return 0;
}

void LongCallWatch::_setSlot(lua_State* T, int count) {
  const scripthooks::Setting own = scripthooks::setting(T);
  int mask = own.mask;
  int every = own.count;
  if (count > 0) {
    mask |= LUA_MASKCOUNT;
    // The script's own count events are counted down from the watch's.
    if (!(own.mask & LUA_MASKCOUNT) || count < every) every = count;
  }
  // Setting the slot starts its count anew: not when it stays as it is, so
  // that the script's count events come where Lua's own would.
  const lua_Hook hook = mask ? _hook : nullptr;
  if (!mask) every = 0;
  if (lua_gethook(T) == hook && lua_gethookmask(T) == mask && lua_gethookcount(T) == every) return;
  lua_sethook(T, hook, mask, every);
}

void LongCallWatch::_askFrom(Clock::time_point at) {
  if (!mHandler) {
    if (mAlarm) mAlarm->hookNever();
    return;
  }
  if (mAlarm)
    mAlarm->hookFrom(at);
  else if (!mStopping)
    _setSlot(mL, kFallbackInstructions);
}

void LongCallWatch::_timeFromNow() {
  mStart = Clock::now();
  mAskAt = mStart + mPatience;
  _askFrom(mAskAt);
}

bool LongCallWatch::_mayCollect(lua_State* T) const {
  return mDepth > 0 && !mStopping && mFinalising == 0 && !mClosing && !closing::isClosing(T);
}

void LongCallWatch::_stepCollector(lua_State* T, StepPoint at) {
  if (!mAccount || !mAccount->due()) return;
  if (!_mayCollect(T)) return;
  if (at == StepPoint::kCharge) {
    // Paid at T's next instruction, from the hook.
    _setSlot(T, 1);
    return;
  }
  bindings::payNative(T);
}

void LongCallWatch::_stepsDue(lua_State* T) {
  if (LongCallWatch* w = ofState(T)) w->_stepCollector(T, StepPoint::kCharge);
}

bool LongCallWatch::_betweenInstructions(lua_State* T) {
  // Between two instructions, outside every finaliser of Lua's own.
  _stepCollector(T, StepPoint::kInstruction);
  if (mDepth == 0) {
    // Between calls (a coroutine left hooked, resumed later, say).
    _setSlot(T, 0);
    return false;
  }
  if (mStopping) return true;
  const Clock::time_point now = Clock::now();
  if (!mHandler || now < mAskAt) {
    // Put on for a step, or still on from before a Wait, or timerless.
    _setSlot(T, _everyThreadCount());
    return false;
  }
  // No hook while the question is open: the box runs the event loop.
  if (mAlarm) mAlarm->hookNever();
  const double seconds = std::chrono::duration<double>(now - mStart).count();
  bool stop = false;
  try {
    stop = mHandler(mFunction, seconds);
  } catch (...) {
    // A handler that cannot answer lets the call go on.
  }
  const Clock::time_point answered = Clock::now();
  if (!stop) {
    mAskAt = answered + mPatience;
    _askFrom(mAskAt);
    _setSlot(T, _everyThreadCount());
    return false;
  }
  // The time the call has run when it ends, the answer's wait included.
  char text[160];
  std::snprintf(text, sizeof text, "%s was stopped after running for %.0f seconds", mFunction,
                std::chrono::duration<double>(answered - mStart).count());
  mStopMessage = text;
  mStopping = true;
  // Put on again at every tick on whatever thread runs, should a script
  // take it off.
  if (mAlarm) mAlarm->hookFrom(answered);
  return true;
}

void LongCallWatch::_pushStop(lua_State* T) {
  // Raised again, it still says where the call was stopped: a finaliser
  // the stop ended keeps its error from the caller.
  if (!mStopRaised.empty()) {
    lua_pushlstring(T, mStopRaised.data(), mStopRaised.size());
    return;
  }
  // A hook has no frame of its own: level 0 is the running function.
  luaL_where(T, 0);
  lua_pushstring(T, mStopMessage.c_str());
  lua_concat(T, 2);
  mStopRaised = lua_tostring(T, -1);
}

void LongCallWatch::_passOverHandlers(lua_State* T) {
  if (!mXpcall) return;
  lua_Debug ar;
  for (int level = 0; lua_getstack(T, level, &ar); ++level) {
    if (!lua_getinfo(T, "f", &ar)) continue;
    const bool handled = lua_tocfunction(T, -1) == mXpcall;
    lua_pop(T, 1);
    if (!handled) continue;
    // xpcall's frame holds its handler first, where Lua looks for it.
    lua_pushlightuserdata(T, &passOnKey);
    lua_rawget(T, LUA_REGISTRYINDEX);
    lua_setlocal(T, &ar, 1);
  }
}

void LongCallWatch::_hook(lua_State* T, lua_Debug* ar) {
  // The script's own events first, as they would have come. No C++
  // object lives in this frame: errors leave it by longjmp.
  scripthooks::forward(T, ar);
  if (ar->event != LUA_HOOKCOUNT) return;
  LongCallWatch* w = ofState(T);
  if (!w || !w->_betweenInstructions(T)) return;
  // Until the call has returned, every instruction raises it again, so a
  // pcall in the script catches it only for as long as one instruction.
  w->_setSlot(T, 1);
  w->_passOverHandlers(T);
  w->_pushStop(T);
  lua_error(T);
}

}  // namespace jx
