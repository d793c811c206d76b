// The hostile-script sweep: every command of the command list and every entry
// of every registered class (functions, methods, constructors, operators,
// properties) is called under pcall with hostile arguments, then the
// collector runs. It passes when the process survives (and the sanitizer
// build sees nothing) and every failure was a script error with a text.
//
// Each callable gets, for arities 0 to 4, every hostile value in every
// position with the other positions filled from the same table; and, for
// each overload that its "No matching overload" message lists, every hostile
// value in every position of an otherwise well-typed call, so that the value
// reaches the native code behind the type checks.
//
// JX_SWEEP_TRACE=1 names each callable on stderr as it starts and counts the
// script errors by kind at the end; JX_SWEEP_TRACE=2 shows every call.

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "jx/script/interface_walk.h"
#include "jx/script/universe.h"

namespace {

// Called with the tables targets, properties and classes; returns the number of calls, the number
// that returned, and the failure texts, empty when there are none. objects() is run anew for each
// callable, property and object, so one sweep does not start from values another has changed.
// Command rows not yet among the targets are appended before the sweep begins. nConstants is
// written out because constants starts with nil, which makes the length operator unreliable:
// change both together. In this raw string 'a\0b' stays an escape for Lua to read, so no zero byte
// cuts the text short when it is loaded as a C string.
const char* const kSweep = R"lua(
local targets, properties, classes = ...
local calls, returned, failures, kinds = 0, 0, {}, {}

local show
local function fail(text)
  if #failures < 40 then failures[#failures + 1] = text end
end

function show(v)
  if type(v) == 'string' then return string.format('%q', v:sub(1, 24)) end
  local ok, s = pcall(tostring, v)
  return ok and tostring(s):sub(1, 40) or type(v)
end

-- JX_SWEEP_TRACE=1 names each callable on stderr before its calls, 2 each call.
local trace = os.getenv('JX_SWEEP_TRACE')

-- The name of a command as its snake_case spelling writes it: setScale and
-- set_scale are one command.
local function snake(name)
  return (name:gsub('%u', function(c) return '_' .. c:lower() end))
end

-- One protected call; the arguments are args[1..n], nils included.
local function try(name, f, args, n)
  calls = calls + 1
  if trace == '2' then
    local shown = {}
    for i = 1, n do shown[i] = show(args[i]) end
    io.stderr:write(name, '(', table.concat(shown, ', '), ')\n')
  end
  local ok, e = pcall(f, unpack(args, 1, n))
  if ok then
    returned = returned + 1
    return true
  end
  if type(e) ~= 'string' then
    local shown = {}
    for i = 1, n do shown[i] = show(args[i]) end
    fail(name .. '(' .. table.concat(shown, ', ') .. '): error value is a ' .. type(e))
  else
    local kind = e:match('^No matching overload') or e:match("^([%w_:%-]+): '") or e:sub(1, 40)
    kinds[kind] = (kinds[kind] or 0) + 1
    -- A refusal that names the command names it as the script called it,
    -- not by its other spelling (setScale, not set_scale). A capitalised
    -- lead names the kind of thing refused (Cone, Turtle), not a command.
    local named, called = e:match("^[%w_:%-]+: '(%l[%w_]*): "), name:match('([%w_]+)$')
    if named and called and named ~= called and snake(named) == snake(called) then
      fail(name .. ': the refusal names ' .. named .. ': ' .. e:sub(1, 120))
    end
  end
  return false
end

local function first(set)
  for x in set.all do return x end
end

-- A fresh object of every class, made so that operators get elements of
-- the mesh they are given; and stale ones: handles of a mesh that is gone,
-- a cursor of a mesh whose topology changed.
local function objects()
  local o = {}
  o.mesh = cube()
  o.face = first(o.mesh:select_all_faces())
  o.vertex = o.face:v(0)
  o.pos = jx.pos(o.face, 0, o.vertex)
  o.vertexset = o.mesh:select_all_vertices()
  o.faceset = o.mesh:select_all_faces()
  o.node = jx.node()
  o.meshnode = jx.meshnode(o.mesh)
  jxu:add(o.node)
  jxu:add(o.meshnode)
  jxu:make_child_of(o.meshnode, o.node)
  o.turtle = jx.turtle()
  o.turtle:begin_cylinder()
  o.turtle:move(1):yaw(0.5):add_point(2):move(1)
  o.turtle:end_cylinder(2)
  o.vec3 = vec3(1, 2, 3)
  o.mat4 = mat4():set_scale(1)
  o.nanMat4 = mat4():set_translate(0/0, 0, 0)
  o.quat = quat()
  o.universe = jxu
  o.primitives = jx.mesh.primitives
  do
    local gone = cube()
    local f = first(gone:select_all_faces())
    o.staleFace, o.staleVertex, o.stalePos = f, f:v(0), jx.pos(f, 0, f:v(0))
    o.staleSet = gone:select_all_vertices()
  end
  collectgarbage()
  local changed = cube()
  local f = first(changed:select_all_faces())
  o.changedPos = jx.pos(f, 0, f:v(0))
  jx.split_edge(changed, jx.pos(o.changedPos))
  o.splitFace = f
  return o
end

local objectNames = {}
for name in pairs(objects()) do objectNames[#objectNames + 1] = name end
table.sort(objectNames)
local classNames = {}
for name in pairs(classes) do classNames[#classNames + 1] = name end
table.sort(classNames)

local proxy = newproxy(true)
local constants = {
  nil, false, true, 0, -1, 1, 0.5, 2^31, -2^31, 2^31 - 1, 2^53, 1e308, -1e308, 0/0, math.huge, -math.huge, 5e-324,
  '', '1', '%s%s%s%n', 'a\0b', string.rep('x', 4096),
  {}, {1, 2, 3}, setmetatable({}, {__index = function() error('index trap') end}),
  function() end, function() error('boom') end, function() return 0/0 end, function() return 1e308 end,
  coroutine.create(function() end), proxy, io.stdout,
}
local nConstants = 32

local function hostile(o)
  local h = {}
  for i = 1, nConstants do h[i] = constants[i] end
  local n = nConstants
  for _, name in ipairs(objectNames) do n = n + 1; h[n] = o[name] end
  for _, name in ipairs(classNames) do n = n + 1; h[n] = classes[name] end
  return h, n
end

-- Parameter types as luabind writes them -> a well-typed value.
local holders = { Mesh = 'mesh', VertexProxy = 'vertex', FaceProxy = 'face', Node = 'node', MeshNode = 'meshnode' }
local SKIP = {}
local function typed(t, o, owner)
  t = t:gsub('^%s+', ''):gsub('%s+$', '')
  if t == 'lua_State*' or t == 'Grows' then return SKIP end
  t = t:match('^custom %[(.*)%]') or t
  t = t:gsub('%s*const&$', ''):gsub('%s*&$', ''):gsub('%s*const$', '')
  local held = t:match('^boost::shared_ptr<jx::(%w+)>$')
  if held then return o[holders[held] or ''] end
  if t == 'double' or t == 'float' then return 0.5 end
  if t == 'int' or t == 'unsigned int' or t == 'long' then return 1 end
  if t == 'bool' then return true end
  if t == 'std::string' or t == 'char const*' then return 'x' end
  if t == 'luabind::object' or t == 'luabind::adl::object' then return function() return 0.5 end end
  if t == 'vcg::Point3<double>' then return o.vec3 end
  if t == 'luabind::argument' then return o[owner or ''] end
  return o[t]
end

local probe = {}
for i = 1, 8 do probe[i] = proxy end

-- The overloads of f from its "No matching overload" message, each a list of
-- parameter type texts.
local function signatures(f)
  local ok, e = pcall(f, unpack(probe))
  local list = not ok and type(e) == 'string' and e:match('^No matching overload found, candidates:\n(.*)$')
  local sigs = {}
  if not list then return sigs end
  for line in list:gmatch('[^\n]+') do
    local params, types, depth, cur = line:match('%((.*)%)%s*$') or '', {}, 0, ''
    for c in params:gmatch('.') do
      if c == '<' or c == '[' then depth = depth + 1 elseif c == '>' or c == ']' then depth = depth - 1 end
      if c == ',' and depth == 0 then types[#types + 1] = cur; cur = '' else cur = cur .. c end
    end
    if cur ~= '' then types[#types + 1] = cur end
    sigs[#sigs + 1] = types
  end
  return sigs
end

local unknownTypes = {}

local function sweepCallable(t)
  if trace then io.stderr:write(t.name, '\n') end
  local o = objects()
  local h, nh = hostile(o)
  local args = {}
  -- Untyped: arities 0 to 4, each value in each position.
  try(t.name, t.f, args, 0)
  for arity = 1, 4 do
    for p = 1, arity do
      for i = 1, nh do
        for q = 1, arity do args[q] = h[(p * 31 + q * 17 + i * 7) % nh + 1] end
        args[p] = h[i]
        try(t.name, t.f, args, arity)
      end
    end
  end
  -- Typed: each overload once well typed, then each value in each position.
  for _, sig in ipairs(signatures(t.f)) do
    local valid, n = {}, 0
    -- A class is called without its new object: the constructor gets that.
    local from = t.class and 2 or 1
    for k = from, #sig do
      local v = typed(sig[k], o, t.owner)
      if v ~= SKIP then
        if v == nil then unknownTypes[sig[k]] = t.name end
        n = n + 1
        valid[n] = v
      end
    end
    for q = 1, n do args[q] = valid[q] end
    local ok = try(t.name, t.f, args, n)
    if trace then io.stderr:write('  typed ', table.concat(sig, ';'), ' -> ', tostring(ok), '\n') end
    for p = 1, n do
      for i = 1, nh do
        for q = 1, n do args[q] = valid[q] end
        args[p] = h[i]
        try(t.name, t.f, args, n)
      end
    end
  end
  collectgarbage()
end

local function sweepProperty(p)
  local o = objects()
  local h, nh = hostile(o)
  local x = o[p.class]
  local read = function() return x[p.key] end
  local write = function(v) x[p.key] = v end
  try(p.class .. '.' .. p.key, read, {}, 0)
  for i = 1, nh do try(p.class .. '.' .. p.key .. '=', write, {h[i]}, 1) end
  collectgarbage()
end

-- Operators, calls and indexing of every object, from both sides.
local binary = {
  function(a, b) return a + b end, function(a, b) return a - b end, function(a, b) return a * b end,
  function(a, b) return a / b end, function(a, b) return a % b end, function(a, b) return a ^ b end,
  function(a, b) return a == b end, function(a, b) return a < b end, function(a, b) return a <= b end,
  function(a, b) return a .. b end, function(a, b) return a[b] end, function(a, b) a[b] = b end,
  function(a, b) return a(b) end,
}
local unary = { function(a) return -a end, function(a) return #a end, function(a) return tostring(a) end }

local function sweepObject(name)
  local o = objects()
  local h, nh = hostile(o)
  local x = o[name]
  for _, op in ipairs(unary) do try(name .. ' unary', op, {x}, 1) end
  for _, op in ipairs(binary) do
    for i = 1, nh do
      try(name .. ' op', op, {x, h[i]}, 2)
      try(name .. ' op', op, {h[i], x}, 2)
    end
  end
  collectgarbage()
end

-- Every row of the command list must name something: a global or a path,
-- or a member of the class its category names.
local fresh = objects()
local seen = {}
for _, t in ipairs(targets) do seen[t.f] = true end
local propertySeen = {}
for _, p in ipairs(properties) do propertySeen[p.class .. '.' .. p.key] = true end
local function resolve(path)
  local v = _G
  for part in path:gmatch('[^.]+') do
    local ok, r = pcall(function() return v[part] end)
    if not ok then return nil end
    v = r
    if v == nil then return nil end
  end
  return v
end
for _, row in ipairs(command_list_by_category()) do
  local value
  local instance = fresh[row.category]
  if instance ~= nil and row.name ~= row.category and not row.name:find('.', 1, true) then
    local ok, r = pcall(function() return instance[row.name] end)
    value = ok and r or nil
    if value ~= nil and type(value) ~= 'function' and not propertySeen[row.category .. '.' .. row.name] then
      properties[#properties + 1] = { class = row.category, key = row.name }
      propertySeen[row.category .. '.' .. row.name] = true
    end
  end
  if value == nil then value = resolve(row.name) end
  if value == nil then
    fail('command list row names nothing: ' .. row.category .. ' ' .. row.name)
  elseif (type(value) == 'function' or classes[row.name] == value) and not seen[value] then
    targets[#targets + 1] = { name = row.name, f = value }
    seen[value] = true
  end
end
for _, name in ipairs(classNames) do
  if fresh[name] == nil then fail('the sweep makes no object of class ' .. name) end
end

local done = {}
for _, t in ipairs(targets) do
  if not done[t.f] then
    done[t.f] = true
    sweepCallable(t)
  end
end
for _, p in ipairs(properties) do sweepProperty(p) end
for _, name in ipairs(objectNames) do sweepObject(name) end
for ty, where in pairs(unknownTypes) do fail('no well-typed value for parameter type ' .. ty .. ' of ' .. where) end

if trace then
  local kindList = {}
  for k, n in pairs(kinds) do kindList[#kindList + 1] = string.format('%8d %s', n, k) end
  table.sort(kindList)
  io.stderr:write('script errors by kind:\n', table.concat(kindList, '\n'), '\n')
end
return calls, returned, table.concat(failures, '\n')
)lua";

// Resolves the link to the running test binary and returns its folder without a trailing slash;
// the caller adds the slash the universe expects. The core module is thus found from whatever
// directory the test is started in.
std::string exeFolder() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

// Stores a string field in the table on top of the stack. Pushing the value moves that table to
// index -2, and lua_setfield pops the value again, so the table is back on top for the next field.
// The length is passed along, so zero bytes in the value would survive.
void setString(lua_State* L, const char* key, const std::string& value) {
  lua_pushlstring(L, value.data(), value.size());
  lua_setfield(L, -2, key);
}

// Mutes a stream for the lifetime of the object (refusals print warnings).
class Mute {
public:
  // A stream without a buffer is in a bad state and drops what is written to it. This reaches C++
  // streams alone: the trace lines of the sweep go through Lua's io.stderr and still appear.
  explicit Mute(std::ostream& os) : mStream(os), mOld(os.rdbuf(nullptr)) {}
  ~Mute() {
    // The buffer must be back before clear() is called, since clear() on a stream without a buffer
    // sets the bad state again and later output would be lost.
    mStream.rdbuf(mOld);
    mStream.clear();
  }

private:
  // A reference, so the stream has to outlive this object; that holds for std::cout and std::cerr.
  std::ostream& mStream;
  // Borrowed from the stream in order to be put back, not owned.
  std::streambuf* mOld;
};

// Gathers what scripts can reach into three Lua tables, hands them to the chunk above, and then
// checks that the universe still works. The C++ side judges the sweep by its status and the
// returned failure text; a crash ends the process before either is looked at.
TEST(HostileSweep, EveryCommandAndMemberSurvivesHostileArguments) {
  std::unique_ptr<jx::Universe> u(new jx::Universe(exeFolder() + "/"));
  // Has to come before the sweep: objects() adds its nodes to jxu and would fail on a nil global.
  u->runScript("");  // sets the global jxu
  // Belongs to the universe, so it must not be used once u is reset at the end.
  lua_State* L = u->luaState();

  // targets: {name, f, owner, class}; properties: {class, key}; classes: name -> class.
  lua_newtable(L);
  // Absolute indexes, because the walk callbacks push further values and relative ones would
  // shift. The three tables are made in the order in which the chunk takes its arguments.
  const int targets = lua_gettop(L);
  lua_newtable(L);
  const int properties = lua_gettop(L);
  lua_newtable(L);
  const int classes = lua_gettop(L);
  // Last used array positions. The callbacks raise them before storing, so the arrays run from 1
  // without gaps, as ipairs() needs.
  int nTargets = 0, nProperties = 0;
  // Filled while the walk goes on: a function gets an owner only if the class at the path before
  // its last dot was visited earlier.
  std::map<std::string, std::string> classAt;  // class path -> class name
  jxtest::InterfaceWalk walk;
  // The index must be absolute, or a pseudo-index: the record table is pushed before the value is
  // copied, so -1 would by then mean the record itself.
  walk.value = [&](const std::string& path, int index) {
    const bool isClass = luabind::detail::is_class_rep(L, index);
    if (isClass) {
      // The cast relies on the is_class_rep test above, as luabind keeps its classes as userdata
      // of this type.
      const std::string name = static_cast<luabind::detail::class_rep*>(lua_touserdata(L, index))->name();
      classAt[path] = name;
      lua_pushvalue(L, index);
      // Keyed by the class's own name, not its path, because the sweep looks up its sample objects
      // under that name. A class reached by two paths is stored twice under one key.
      lua_setfield(L, classes, name.c_str());
    }
    // Classes count as callables, since calling one constructs an object. Plain tables, numbers
    // and other values have nothing to call and get no record.
    if (!isClass && lua_type(L, index) != LUA_TFUNCTION) return;
    lua_newtable(L);
    setString(L, "name", path);
    lua_pushvalue(L, index);
    lua_setfield(L, -2, "f");
    const std::string::size_type dot = path.rfind('.');
    // For a path a.b.c the owner is looked up under a.b. The sweep uses it to pick an object when
    // an overload lists a parameter as luabind::argument.
    if (dot != std::string::npos && classAt.count(path.substr(0, dot))) setString(L, "owner", classAt[path.substr(0, dot)]);
    lua_pushboolean(L, isClass);
    // Tells the sweep to skip the first listed parameter of an overload, which is the new object
    // that a constructor receives and a script does not pass.
    lua_setfield(L, -2, "class");
    // Pops the record, so the callback leaves the stack as it found it.
    lua_rawseti(L, targets, ++nTargets);
  };
  // Handles one entry of a class, with the same demand on the index as above. The last argument is
  // not used.
  walk.member = [&](luabind::detail::class_rep* crep, const std::string& key, int index, bool) {
    // Made before the entry's kind is known, since both branches fill one record and store it.
    lua_newtable(L);
    // Properties are closures of luabind's tag function, which only says
    // that it cannot be called; scripts reach them by reading and writing.
    if (lua_tocfunction(L, index) != &luabind::detail::property_tag) {
      // The part after the colon serves a check as well: the sweep takes the last word of this
      // name and compares it with the command name in a refusal, to catch a message that uses the
      // other spelling.
      setString(L, "name", std::string(crep->name()) + ":" + key);
      lua_pushvalue(L, index);
      lua_setfield(L, -2, "f");
      // The class name doubles as the key of a sample object in the sweep, so such an object can
      // be passed as self.
      setString(L, "owner", crep->name());
      lua_rawseti(L, targets, ++nTargets);
    } else {
      // A property has no function to pass on. With the class and the key the sweep reads and
      // assigns the field on its sample object of that class.
      setString(L, "class", crep->name());
      setString(L, "key", key);
      lua_rawseti(L, properties, ++nProperties);
    }
  };
  jxtest::walkInterface(L, walk);
  // A lower bound, not the expected count: if the walk found next to nothing, the sweep would pass
  // without having tested much.
  ASSERT_GT(nTargets, 100);
  ASSERT_GT(nProperties, 10);

  // Leaves the compiled chunk on top of the stack or, if it does not compile, the message printed
  // here.
  ASSERT_EQ(luaL_loadstring(L, kSweep), 0) << lua_tostring(L, -1);
  // Moves the chunk below its three arguments, as lua_pcall wants them. That needs the walk to
  // have left the classes table on top. From here on the tables sit one place higher than targets,
  // properties and classes say, so those indexes are no longer used.
  lua_insert(L, targets);
  // Declared outside the block so that it can be checked after the streams have their buffers
  // back; a message printed while they are muted would be lost.
  int status;
  {
    Mute out(std::cout), err(std::cerr);
    // Three arguments and three results. On failure a single message takes the place of the
    // results.
    status = lua_pcall(L, 3, 3, 0);
  }
  // The hostile calls have their own pcall inside the chunk, so an error arriving here comes from
  // the sweep's own code, for instance from making its sample objects.
  ASSERT_EQ(status, 0) << lua_tostring(L, -1);
  // Results are addressed from the top: calls at -3, returned at -2, the failure text at -1.
  const long long calls = static_cast<long long>(lua_tonumber(L, -3));
  const long long returned = static_cast<long long>(lua_tonumber(L, -2));
  // Copied into a std::string because the next line clears the stack, after which Lua may free its
  // own text.
  const std::string failures = lua_tostring(L, -1);
  lua_settop(L, 0);
  // Shows the collected failures together, at most the 40 that the chunk keeps. It does not end
  // the test, so the totals are printed and the checks below still run.
  EXPECT_EQ(failures, "");
  // A call that did not return raised an error, so the difference is the number of script errors:
  // 1000 calls with 300 returned would print 700.
  std::cout << "hostile sweep: " << calls << " calls, " << returned << " returned, " << calls - returned
            << " script errors\n";

  // The scene the sweep left behind steps, and the state still works.
  for (int i = 0; i < 3; ++i) ASSERT_NO_THROW(u->update(0.01));
  // Asks the core module for its list again, to see that the sweep did not damage what the host
  // depends on.
  EXPECT_FALSE(u->commandListByCategory().empty());
  // Makes and copies a mesh in the used state, then reads the clock. The expected 0.03 is the
  // three steps of 0.01 taken above, so it also requires that nothing in the sweep moved the time
  // forward.
  luaL_loadstring(L, "return tostring(cube():clone() ~= nil) .. ' ' .. jxu:time()");
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
  EXPECT_STREQ(lua_tostring(L, -1), "true 0.03");
  lua_settop(L, 0);
  // Taking the universe down after all these calls belongs to the test: a crash here fails the run
  // too.
  u.reset();
}

}  // namespace
