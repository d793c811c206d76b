#include "jx/script/universe.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <stdexcept>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <luabind/object.hpp>

#include "jx/common/error.h"
#include "jx/script/bindings.h"
#include "jx/script/closing.h"
#include "jx/script/modulefiles.h"
#include "jx/script/nativememory.h"

namespace jx {

namespace {

// An error value that is neither a string nor a number still gets a text.
const char* const kNonTextError = "(error object is a %s value)";

/* A count hook costs the VM a decrement at every instruction, however
   seldom it runs (a quarter of a tight loop's time): no thread has the
   watch's hook while a call is within its patience. A timer's signal,
   every kTick while calls are made, sets it on the thread that runs the
   call's Lua code once the call's time is up, and at every tick after,
   should the script have taken it off. Setting a timer is a system call,
   dearer than a whole call of a script that does little: calls only mark
   their time, and the timer stops itself after kIdleTicks without a call.
   Scripts run on one thread of the program at a time. */
const std::chrono::milliseconds kTick(20);
const int kIdleTicks = 50;
// The thread the signal sets the hook on: the call's state, or the
// coroutine it has resumed. Null between calls.
std::atomic<lua_State*> gRunning{nullptr};
static_assert(std::atomic<lua_State*>::is_always_lock_free, "read in a signal handler");
// When the running call's time is up, in nanoseconds of the monotonic
// clock (steady_clock's); kNever while nobody is to be asked.
const long long kNever = LLONG_MAX;
std::atomic<long long> gDueAt{kNever};
static_assert(std::atomic<long long>::is_always_lock_free, "read in a signal handler");
// Calls begun, for the timer to see that calls are still made; whether it
// runs.
std::atomic<unsigned> gCalls{0};
std::atomic<bool> gTicking{false};
// Universes that exist; the timer stops with the last.
int gUniverses = 0;

// The registry key of the universe that owns a state, for the hook.
const char kUniverseKey = 0;

// Restores the stack height on every way out, throws included.
class StackGuard {
public:
  explicit StackGuard(lua_State* L) : mL(L), mTop(lua_gettop(L)) {}
  ~StackGuard() { lua_settop(mL, mTop); }

private:
  lua_State* mL;
  int mTop;
};

int absIndex(lua_State* L, int i) { return (i > 0 || i <= LUA_REGISTRYINDEX) ? i : lua_gettop(L) + i + 1; }

std::string errorText(lua_State* L, int i) {
  size_t len = 0;
  if (const char* s = lua_tolstring(L, i, &len)) return std::string(s, len);
  char buf[64];
  std::snprintf(buf, sizeof buf, kNonTextError, luaL_typename(L, i));
  return buf;
}

// Throws the error value on top of the stack through the one-"%s" format.
[[noreturn]] void throwTop(lua_State* L, const char* format) {
  std::string msg = errorText(L, -1);
  lua_pop(L, 1);
  jx::error(format, msg.c_str());
}

/* Field access honours metamethods, and a script's metamethod may raise an
   error; outside a protected call that would reach Lua's panic handler and
   end the program, so every access to a script's tables goes through these. */
int getTableFn(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

int setTableFn(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

// Pushes t[key].
void getField(lua_State* L, int t, const char* key) {
  t = absIndex(L, t);
  lua_pushcfunction(L, getTableFn);
  lua_pushvalue(L, t);
  lua_pushstring(L, key);
  if (lua_pcall(L, 2, 1, 0) != 0) throwTop(L, "%s");
}

// t[key] = the value on top, which is popped.
void setField(lua_State* L, int t, const char* key) {
  t = absIndex(L, t);
  lua_pushcfunction(L, setTableFn);
  lua_pushvalue(L, t);
  lua_pushstring(L, key);
  lua_pushvalue(L, -4);
  if (lua_pcall(L, 3, 0, 0) != 0) throwTop(L, "%s");
  lua_pop(L, 1);
}

// Pushes require(name); no message handler, so Lua's message stays as it is.
void require(lua_State* L, const std::string& name) {
  getField(L, LUA_GLOBALSINDEX, "require");
  lua_pushlstring(L, name.data(), name.size());
  if (lua_pcall(L, 1, 1, 0) != 0) throwTop(L, "%s");
}

/* (list) -> a flat array of strings, category, name and docstring of each
   entry that is a table. Runs in protected mode: reading the fields may run
   metamethods. A field that is not a string reads as "". */
int collectCommandsFn(lua_State* L) {
  static const char* const fields[] = {"category", "name", "docstring"};
  lua_newtable(L);
  int n = 0;
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    if (lua_istable(L, -1)) {
      for (const char* f : fields) {
        lua_getfield(L, -1, f);
        if (lua_type(L, -1) != LUA_TSTRING) {
          lua_pop(L, 1);
          lua_pushliteral(L, "");
        }
        lua_rawseti(L, 2, ++n);
      }
    }
    lua_pop(L, 1);
  }
  return 1;
}

std::string rawString(lua_State* L, int t, int i) {
  lua_rawgeti(L, t, i);
  size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  std::string text(s ? s : "", s ? len : 0);
  lua_pop(L, 1);
  return text;
}

// The program's one timer for the watch, made at the first watched call;
// its signal goes to the thread that made it. Where the system gives none,
// the hook stays on at a count and reads the clock (the cost it saves).
timer_t gTimer;
enum { ALARM_UNTRIED, ALARM_MADE, ALARM_NONE } gAlarm = ALARM_UNTRIED;
const int kFallbackInstructions = 1000;

timespec toTimespec(std::chrono::nanoseconds d) {
  timespec t;
  t.tv_sec = static_cast<time_t>(d.count() / 1000000000);
  t.tv_nsec = static_cast<long>(d.count() % 1000000000);
  return t;
}

// Every kTick, or (off) never. timer_settime may be called in a signal
// handler.
void setAlarm(bool on) {
  if (gAlarm != ALARM_MADE) return;
  itimerspec t;
  t.it_value = toTimespec(on ? kTick : std::chrono::nanoseconds(0));
  t.it_interval = t.it_value;
  timer_settime(gTimer, 0, &t, nullptr);
}

long long sinceEpoch(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The running call is to be looked at from at on; the timer runs.
void dueAt(std::chrono::steady_clock::time_point at) {
  gDueAt.store(sinceEpoch(at));
  if (!gTicking.load()) {
    gTicking.store(true);
    setAlarm(true);
  }
}

// Coroutine states as coroutine.status names them.
const char* const kCoroutineStates[] = {"running", "suspended", "normal", "dead"};
enum { CO_RUNNING, CO_SUSPENDED, CO_NORMAL, CO_DEAD };

int coroutineState(lua_State* L, lua_State* co) {
  if (L == co) return CO_RUNNING;
  switch (lua_status(co)) {
    case LUA_YIELD:
      return CO_SUSPENDED;
    case 0: {
      lua_Debug ar;
      if (lua_getstack(co, 0, &ar) > 0) return CO_NORMAL;  // it resumed another
      return lua_gettop(co) == 0 ? CO_DEAD : CO_SUSPENDED;  // or not begun
    }
    default:
      return CO_DEAD;
  }
}

}  // namespace

/* One call into the scripts, from the shell's side: while the outermost
   one runs, the timer measures it. Also the routes by which a script runs
   Lua code on another thread or takes hooks off, made to keep the watch. */
class Universe::CallWatch {
public:
  CallWatch(Universe& u, const char* function) : mU(u), mOuter(mU.mCallDepth++ == 0) {
    if (!mOuter) return;
    mU.mStopping = false;
    // Running before its time is set: a timer that sees it stops not.
    mPrevious = gRunning.exchange(mU.mLuaState);
    mPreviousDue = gDueAt.load();
    gCalls.fetch_add(1);
    restart(function);
  }
  ~CallWatch() {
    --mU.mCallDepth;
    if (!mOuter) return;
    mU.mStopping = false;
    // Out of every script frame: a safe point to pay the collector.
    if (mU.mNative && mU.mNative->due()) bindings::payNative(mU.mLuaState);
    gDueAt.store(mPreviousDue);
    gRunning.store(mPrevious);
    // The stop's hook, or one the last signal set: not into the next call.
    unhook(mU.mLuaState);
  }
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

  // The call goes on into another script function, timed from here.
  void restart(const char* function) {
    if (!mOuter) return;
    mU.mCallFunction = function;
    mU.mCallStart = std::chrono::steady_clock::now();
    mU.mAskAt = mU.mCallStart + mU.mPatience;
    mU._armWatch(mU.mAskAt);
  }

  static Universe* of(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kUniverseKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    Universe* u = static_cast<Universe*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return u;
  }

  static void unhook(lua_State* L) {
    if (lua_gethook(L) == _watchHook) lua_sethook(L, nullptr, 0, 0);
  }

  // Nothing is due on L: the hook comes off it (or counts on, timerless).
  static void rest(lua_State* L) {
    if (gAlarm == ALARM_MADE)
      unhook(L);
    else
      lua_sethook(L, _watchHook, LUA_MASKCOUNT, kFallbackInstructions);
  }

  static void onAlarm(int) {
    static unsigned seen = 0;
    static int idle = 0;
    const unsigned calls = gCalls.load();
    lua_State* L = gRunning.load();
    if (calls != seen || L) {
      seen = calls;
      idle = 0;
    } else if (++idle >= kIdleTicks) {
      gTicking.store(false);
      setAlarm(false);
      return;
    }
    if (!L) return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // lua_sethook is the one Lua call safe here.
    if (now.tv_sec * 1000000000LL + now.tv_nsec >= gDueAt.load()) lua_sethook(L, _watchHook, LUA_MASKCOUNT, 1);
  }

  static bool makeAlarm() {
    if (gAlarm != ALARM_UNTRIED) return gAlarm == ALARM_MADE;
    gAlarm = ALARM_NONE;
    // A real-time signal nobody else in the program handles.
    for (int sig = SIGRTMIN + 2; sig <= SIGRTMAX; ++sig) {
      struct sigaction old;
      if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
      struct sigaction sa = {};
      sa.sa_handler = onAlarm;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESTART;  // the native command it lands in goes on
      if (sigaction(sig, &sa, nullptr) != 0) return false;
      sigevent ev = {};
      ev.sigev_notify = SIGEV_THREAD_ID;  // glibc 2.36 names no field for the thread
      ev.sigev_signo = sig;
      ev._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
      if (timer_create(CLOCK_MONOTONIC, &ev, &gTimer) != 0) {
        sigaction(sig, &old, nullptr);
        return false;
      }
      gAlarm = ALARM_MADE;
      return true;
    }
    return false;
  }

  /* coroutine.resume and the functions of coroutine.wrap as Lua's own, but
     the signal meanwhile sets the hook on the coroutine, which a stopping
     call's hook is on from the start. */
  static int resumeFrom(lua_State* L, lua_State* co, int narg) {
    const int state = coroutineState(L, co);
    if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
    if (state != CO_SUSPENDED) {
      lua_pushfstring(L, "cannot resume %s coroutine", kCoroutineStates[state]);
      return -1;
    }
    lua_xmove(L, co, narg);
    lua_setlevel(L, co);
    // A stopping call's hook is on every thread that runs: on the resumer
    // too when the stop came in the coroutine.
    Universe* u = of(L);
    if (u && u->mStopping) lua_sethook(co, _watchHook, LUA_MASKCOUNT, 1);
    lua_State* resumer = gRunning.load();
    if (resumer) gRunning.store(co);
    const int status = lua_resume(co, narg);
    if (resumer) gRunning.store(resumer);
    if (u && u->mStopping) lua_sethook(L, _watchHook, LUA_MASKCOUNT, 1);
    if (status != 0 && status != LUA_YIELD) {
      lua_xmove(co, L, 1);
      return -1;
    }
    const int nres = lua_gettop(co);
    if (!lua_checkstack(L, nres + 1)) luaL_error(L, "too many results to resume");
    lua_xmove(co, L, nres);
    return nres;
  }

  static int resume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int r = resumeFrom(L, co, lua_gettop(L) - 1);
    if (r < 0) {
      lua_pushboolean(L, 0);
      lua_insert(L, -2);
      return 2;
    }
    lua_pushboolean(L, 1);
    lua_insert(L, -(r + 1));
    return r + 1;
  }

  static int wrapped(lua_State* L) {
    const int r = resumeFrom(L, lua_tothread(L, lua_upvalueindex(1)), lua_gettop(L));
    if (r >= 0) return r;
    if (lua_isstring(L, -1)) {  // where the wrapped function was called
      luaL_where(L, 1);
      lua_insert(L, -2);
      lua_concat(L, 2);
    }
    return lua_error(L);
  }

  static int wrap(lua_State* L) {
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, wrapped, 1);
    return 1;
  }

  /* debug.sethook, but a stopping call's hook stays: a pcall or a message
     handler that takes it off would let the call go on. */
  static int setHook(lua_State* L) {
    lua_State* target = lua_isthread(L, 1) ? lua_tothread(L, 1) : L;
    Universe* u = of(L);
    if (u && u->mStopping && lua_gethook(target) == _watchHook) return 0;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
  }

  /* xpcall, but a stopping call's message handler is passed over: Lua runs
     the handler of an error raised in a hook with hooks off, so its loop
     would never end. */
  static int handler(lua_State* L) {
    Universe* u = of(L);
    if (u && u->mStopping) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
  }

  static int xpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    // A native handler runs no Lua loop of its own, and sees the frames as
    // Lua's xpcall leaves them; Lua's own answer to a handler that is no
    // function stays.
    if (lua_isfunction(L, 2) && !lua_iscfunction(L, 2)) lua_pushcclosure(L, handler, 1);
    lua_insert(L, 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
  }

  /* A script's finaliser, as the __gc of a proxy: Lua calls it with hooks
     off, so a loop in it could never be asked about; it runs in a
     coroutine of its own, which the hook reaches. Its error is raised
     again, as Lua's own call would have let it go, but a stop's: the
     call it stops ends at its next instruction. */
  static int finalise(lua_State* L) {
    // Outside a watched call no hook would come: called as Lua would, with
    // nothing more to allocate (a closing state bounds what finalisers may).
    if (!gRunning.load() || closing::isClosing(L)) {
      lua_pushvalue(L, lua_upvalueindex(1));
      lua_insert(L, 1);
      lua_call(L, lua_gettop(L) - 1, 0);
      return 0;
    }
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_xmove(L, co, 1);
    lua_pushvalue(L, 1);
    Universe* u = of(L);
    if (u) ++u->mFinalising;
    const int r = resumeFrom(L, co, 1);
    if (u) --u->mFinalising;
    if (r < 0 && !(u && u->mStopping)) return lua_error(L);
    return 0;
  }

  // t[k] = v for a proxy's metatable: a script's __gc comes in wrapped.
  static int gcField(lua_State* L) {
    lua_settop(L, 3);
    if (lua_type(L, 2) == LUA_TSTRING && std::string(lua_tostring(L, 2)) == "__gc" && lua_isfunction(L, 3) &&
        !lua_iscfunction(L, 3)) {
      lua_pushcclosure(L, finalise, 1);
    }
    lua_rawset(L, 1);
    return 0;
  }

  // newproxy, whose fresh metatable takes a __gc through gcField.
  static int newProxy(lua_State* L) {
    const bool fresh = lua_toboolean(L, 1) && lua_isboolean(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    if (fresh && lua_getmetatable(L, -1)) {
      lua_newtable(L);
      lua_pushcfunction(L, gcField);
      lua_setfield(L, -2, "__newindex");
      lua_setmetatable(L, -2);
      lua_pop(L, 1);
    }
    return 1;
  }

  // In the state's libraries, in place of Lua's own.
  static void install(lua_State* L) {
    StackGuard guard(L);
    lua_getglobal(L, "newproxy");
    lua_pushcclosure(L, newProxy, 1);
    lua_setglobal(L, "newproxy");
    lua_pushcfunction(L, xpcall);
    lua_setglobal(L, "xpcall");
    lua_getglobal(L, "coroutine");
    lua_pushcfunction(L, resume);
    lua_setfield(L, -2, "resume");
    lua_pushcfunction(L, wrap);
    lua_setfield(L, -2, "wrap");
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "sethook");
    lua_pushcclosure(L, setHook, 1);
    lua_setfield(L, -2, "sethook");
  }

private:
  Universe& mU;
  const bool mOuter;
  lua_State* mPrevious = nullptr;
  long long mPreviousDue = kNever;
};

void Universe::_armWatch(std::chrono::steady_clock::time_point at) {
  if (!mLongCallHandler) {
    gDueAt.store(kNever);
    return;
  }
  if (CallWatch::makeAlarm())
    dueAt(at);
  else
    lua_sethook(mLuaState, _watchHook, LUA_MASKCOUNT, kFallbackInstructions);
}

Universe::Universe(std::string folder)
    : mLuaState(nullptr),
      mClosing(false),
      mTime(0),
      mDirty(false),
      mFolder(folder),
      mPatience(std::chrono::seconds(5)),  // no handler: nobody is asked
      mCallDepth(0),
      mCallFunction(""),
      mStopping(false),
      mNative(nullptr),
      mFinalising(0) {
  // One generator for the native random functions and Lua's math.random.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  mLuaState = luaL_newstate();
  if (!mLuaState) jx::error("Cannot create the Lua state");
  try {
    // Before any other userdata: its finalizer runs last at closing.
    closing::open(mLuaState);
    lua_pushlightuserdata(mLuaState, const_cast<char*>(&kUniverseKey));
    lua_pushlightuserdata(mLuaState, this);
    lua_rawset(mLuaState, LUA_REGISTRYINDEX);
    luaL_openlibs(mLuaState);
    installModuleSearcher(mLuaState);
    CallWatch::install(mLuaState);
    loadLuaBindings(mLuaState);
    mNative = bindings::nativeAccount(mLuaState);
    if (mNative) mNative->wake = _nativeDue;
    closing::guard(mLuaState);
    lua_register(mLuaState, "jxerrorfunc", debugFileAndLine);
    setLuaPath(mFolder + "?.lua");
    StackGuard guard(mLuaState);
    require(mLuaState, "core.main");
  } catch (...) {
    // No universe results, so nothing else would close the state.
    closing::close(mLuaState);
    mLuaState = nullptr;
    throw;
  }
  ++gUniverses;
}

Universe::~Universe() {
  // Finalizers run inside lua_close and may call anything a script can: what
  // they send back to a universe on its way out is refused, and the shell's
  // globals ask isClosing.
  mClosing = true;
  // First, so that collected script objects release their nodes and meshes
  // while the lists below still exist.
  closing::close(mLuaState);
  // With no state left to look at, no signal either: none lands in what
  // the program does on its way out.
  if (--gUniverses == 0) {
    gTicking.store(false);
    setAlarm(false);
  }
}

bool Universe::isClosing(lua_State* L) { return closing::isClosing(L); }

void Universe::setLuaPath(std::string pattern) {
  lua_State* L = mLuaState;
  StackGuard guard(L);
  getField(L, LUA_GLOBALSINDEX, "package");
  int package = lua_gettop(L);
  getField(L, package, "path");
  size_t len = 0;
  const char* old = lua_tolstring(L, -1, &len);
  std::string path = pattern + ";" + std::string(old ? old : "", old ? len : 0);
  lua_pushlstring(L, path.data(), path.size());
  setField(L, package, "path");
}

void Universe::_pushSelf() {
  // Without a registered universe class luabind would read an absent class
  // table; refuse with a message instead.
  lua_State* L = mLuaState;
  lua_rawgetp(L, LUA_REGISTRYINDEX, &luabind::detail::class_map_tag);
  const luabind::detail::class_map* classes =
      static_cast<const luabind::detail::class_map*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (!classes || !classes->get(luabind::detail::registered_class<Universe>::id))
    jx::error("The script interface has no universe class");
  // A raw pointer: the script object refers to the universe without owning it.
  luabind::object(L, this).push(L);
}

void Universe::_setGlobalUniverse() {
  _pushSelf();
  setField(mLuaState, LUA_GLOBALSINDEX, "jxu");
}

bool Universe::isLibraryName(const std::string& moduleName) {
  // What luaL_openlibs puts in package.loaded; "_G" is the base library.
  static const char* const kLuaLibraries[] = {"_G", "coroutine", "debug", "io", "math",
                                              "os", "package", "string", "table"};
  for (const char* library : kLuaLibraries)
    if (moduleName == library) return true;
  return false;
}

void Universe::loadScript(std::string moduleName) {
  lua_State* L = mLuaState;
  StackGuard guard(L);
  const char* name = moduleName.c_str();

  if (isLibraryName(moduleName))
    jx::error("The name \"%s\" is taken by Lua's own library of that name: save the script under another name.",
              name);

  // The module table's own metamethods are script code too.
  CallWatch watch(*this, "its main chunk");
  require(L, moduleName);
  int module = lua_gettop(L);
  if (!lua_istable(L, module)) jx::error("Script %s is not a module", name);

  getField(L, module, "jxu");
  if (!lua_isnil(L, -1)) jx::error("Script \"%s\" overrides the \"jxu\" universe!", name);
  lua_pop(L, 1);
  _pushSelf();
  setField(L, module, "jxu");

  watch.restart("setup()");
  getField(L, module, "setup");
  if (lua_isfunction(L, -1)) {
    lua_pushcfunction(L, debugFileAndLine);
    lua_insert(L, -2);
    if (lua_pcall(L, 0, 0, lua_gettop(L) - 1) != 0) {
      std::string msg = errorText(L, -1);
      jx::error("Lua error in %s.setup()\n! %s", name, msg.c_str());
    }
  } else {
    std::cout << "Warning: " << moduleName << " doesn't have a setup function!" << std::endl;
  }
  lua_settop(L, module);

  getField(L, module, "update");
  if (lua_isfunction(L, -1)) {
    setField(L, LUA_GLOBALSINDEX, (moduleName + "_update").c_str());
    mModuleNames.push_back(moduleName);
  } else {
    std::cout << "Warning: " << moduleName << " doesn't have an update function!" << std::endl;
  }
  // What setup built and placed is drawn where it stands before the first
  // step, not at the origin.
  _propagate();
}

void Universe::_propagate() {
  if (mDirty) {
    mNodeGraph.mIsSorted = false;
    mDirty = false;
  }
  mNodeGraph.update();
}

void Universe::update(double dt) {
  lua_State* L = mLuaState;
  StackGuard guard(L);
  CallWatch watch(*this, "update()");
  for (const std::string& name : mModuleNames) {
    getField(L, LUA_GLOBALSINDEX, (name + "_update").c_str());
    if (!lua_isfunction(L, -1)) jx::error("Script \"%s\" doesn't have a update function", name.c_str());
    lua_pushnumber(L, dt);
    if (lua_pcall(L, 1, 0, 0) != 0) throwTop(L, "Lua error: %s");
  }
  _propagate();
  mTime += dt;
}

void Universe::runScript(std::string code) {
  if (mClosing) {
    std::cerr << "The script's universe is closing: the command was not run.\n";
    return;
  }
  lua_State* L = mLuaState;
  StackGuard guard(L);
  CallWatch watch(*this, "a command");
  try {
    _setGlobalUniverse();
    if (luaL_loadbuffer(L, code.data(), code.size(), "line") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
      throwTop(L, "%s");
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
  }
}

Universe::CommandList Universe::commandListByCategory() const {
  CommandList list;
  lua_State* L = mLuaState;
  StackGuard guard(L);
  // The list runs script code like any call (a script may replace it); no
  // universe is made const.
  CallWatch watch(const_cast<Universe&>(*this), "command_list_by_category()");
  try {
    int base = lua_gettop(L);
    if (luaL_loadstring(L, "return command_list_by_category()") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
      throwTop(L, "%s");
    if (lua_gettop(L) == base || !lua_istable(L, -1)) {
      std::cerr << "Can't execute command_list_by_category() for some reason...";
      return list;
    }
    lua_pushcfunction(L, collectCommandsFn);
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0) != 0) throwTop(L, "%s");
    int flat = lua_gettop(L);
    int n = static_cast<int>(lua_objlen(L, flat));
    for (int i = 1; i + 2 <= n; i += 3)
      list.push_back(Command(rawString(L, flat, i), rawString(L, flat, i + 1), rawString(L, flat, i + 2)));
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    list.clear();
  }
  return list;
}

void Universe::add(boost::shared_ptr<Node> node) {
  if (!node) jx::error("Universe::add: no node given");
  mNodeGraph.addNode(node);
  mNodes.push_back(node);
  mDirty = true;
}

void Universe::add(boost::shared_ptr<MeshNode> node) {
  if (!node) jx::error("Universe::add: no mesh node given");
  mNodeGraph.addNode(node);
  mNodes.push_back(node);
  mMeshNodes.push_back(node);
  mDirty = true;
}

void Universe::addMesh(boost::shared_ptr<Mesh> mesh) {
  if (!mesh) jx::error("Universe::addMesh: no mesh given");
  add(boost::shared_ptr<MeshNode>(new MeshNode(mesh)));
}

void Universe::makeChildOf(boost::shared_ptr<Node> parent, boost::shared_ptr<Node> child) {
  if (!mNodeGraph.contains(parent))
    jx::error("makeChildOf: the parent node has not been added to this universe");
  if (!mNodeGraph.contains(child))
    jx::error("makeChildOf: the child node has not been added to this universe");
  // A node that is its own parent, or its own ancestor further up, would
  // multiply the transforms around the loop into itself at every step.
  if (parent == child) jx::error("makeChildOf: a node cannot be its own parent");
  if (mNodeGraph.wouldMakeLoop(parent, child)) jx::error("makeChildOf: a node cannot be its own ancestor");
  mNodeGraph.addEdge(parent, child);
  mDirty = true;
}

std::list<boost::shared_ptr<Mesh> >& Universe::meshes() {
  throw "Universe::meshes() is deprecated!";
}

void Universe::setLongCallHandler(LongCallHandler handler, double patience) {
  mLongCallHandler = handler;
  // Within what the clock's type holds when added to now.
  const double kYear = 365.0 * 24 * 3600;
  const double bounded = patience > 0 ? (patience < kYear ? patience : kYear) : 0;
  mPatience = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(bounded));
}

bool Universe::_stopsHere(lua_State* L) {
  if (mCallDepth == 0) {
    // Between calls (a coroutine left hooked, resumed later, say).
    CallWatch::unhook(L);
    return false;
  }
  if (mStopping) return true;
  const auto now = std::chrono::steady_clock::now();
  if (!mLongCallHandler || now < mAskAt) {
    // A thread still hooked from before a Wait, or the timerless count.
    CallWatch::rest(L);
    return false;
  }
  // No hook while the question is open: the box runs the event loop.
  gDueAt.store(kNever);
  const double seconds = std::chrono::duration<double>(now - mCallStart).count();
  bool stop = false;
  try {
    stop = mLongCallHandler(mCallFunction, seconds);
  } catch (...) {
    // A handler that cannot answer lets the call go on.
  }
  const auto answered = std::chrono::steady_clock::now();
  if (!stop) {
    mAskAt = answered + mPatience;
    _armWatch(mAskAt);
    CallWatch::rest(L);
    return false;
  }
  // The time the call has run when it ends, the answer's wait included.
  char text[160];
  std::snprintf(text, sizeof text, "%s was stopped after running for %.0f seconds", mCallFunction,
                std::chrono::duration<double>(answered - mCallStart).count());
  mStopMessage = text;
  mStopping = true;
  // Set again at every tick on whatever thread runs, should a script take
  // it off.
  _armWatch(answered);
  return true;
}

void Universe::_watchHook(lua_State* L, lua_Debug*) {
  Universe* u = CallWatch::of(L);
  if (!u) return;
  // Between two instructions, outside every finaliser (Lua calls no hook
  // in one, and a script's runs in a coroutine that finalise counts): where
  // the collector may be stepped. Due steps set the hook; with nothing else
  // due it comes off again below.
  if (u->mNative && u->mNative->due() && u->mFinalising == 0) bindings::payNative(L);
  if (!u->_stopsHere(L)) return;
  // Until the call has returned, every instruction raises it again, so a
  // pcall in the script catches it only for as long as one instruction.
  lua_sethook(L, _watchHook, LUA_MASKCOUNT, 1);
  // Where the script is: a hook has no frame of its own, so level 0 is the
  // running function. No C++ object lives in this frame: the error leaves
  // it by longjmp.
  luaL_where(L, 0);
  lua_pushstring(L, u->mStopMessage.c_str());
  lua_concat(L, 2);
  lua_error(L);
}

void Universe::_nativeDue(lua_State* L) {
  // The thread that charged pays at its next instruction.
  lua_sethook(L, _watchHook, LUA_MASKCOUNT, 1);
}

int Universe::debugFileAndLine(lua_State* L) {
  lua_Debug ar;
  bool named = lua_getstack(L, 1, &ar) && lua_getinfo(L, "n", &ar) && ar.name;
  const char* msg = lua_tostring(L, 1);
  if (!msg) msg = lua_pushfstring(L, kNonTextError, luaL_typename(L, 1));
  if (named)
    lua_pushfstring(L, "(%s %s) %s", ar.namewhat, ar.name, msg);
  else
    lua_pushfstring(L, " %s", msg);
  return 1;
}

std::ostream& operator<<(std::ostream& os, const Universe& u) {
  return os << "universe " << static_cast<const void*>(&u);
}

}  // namespace jx
