-- extrude_ex: reaching inside a mesh through vertex handles.
--
-- m:select_all_vertices() hands out a handle for every vertex; v.p reads
-- and writes its position (reading gives a copy: assign v.p = q to move it).
-- jx.nloop(m, v, n) gives the vertices n edges away from v in order around
-- it, here coloured as bands. jx._extrude(m, v, width, dir, d) pulls the
-- faces within width rings of v out along dir; with a sixth argument it
-- flattens them onto a plane and scales them. jx.split_edge(m, p) puts a
-- new vertex halfway along the edge of the cursor p. Handles follow every
-- such change; cursors (jx.pos) are made again afterwards.

local extrude_ex = {}

local mesh, node
local tips = {}
extrude_ex.tips = tips

-- The vertex handle whose position goes furthest along dir.
local function furthest(dir)
  local best, score
  for v in mesh:select_all_vertices().all do
    local s = dot(normalise(v.p), dir)
    if not score or s > score then best, score = v, s end
  end
  return best
end

function extrude_ex.setup()
  mesh = sphere()
  mesh:apply_transform(mat4():set_scale(1.0))
  local top, bottom = furthest(vec3(0, 1, 0)), furthest(vec3(0, -1, 0))

  -- A few split edges near the top, each from a cursor made just before.
  local k = 0
  for v in jx.nloop(mesh, top, 3).all do
    if k % 6 == 0 then jx.split_edge(mesh, jx.pos(v:get_adjacent_face(), v)) end
    k = k + 1
  end

  -- Bands: every other ring around the top in another colour.
  for n = 0, 9 do
    local colour = n % 2 == 0 and vec3(0.95, 0.6, 0.2) or vec3(0.25, 0.45, 0.85)
    for v in jx.nloop(mesh, top, n).all do v.c = colour end
  end

  -- Six spikes round the equator: each pulls the faces around one vertex
  -- out, then the rim of the spike is drawn in towards its tip.
  for i = 1, 6 do
    local a = 2 * math.pi * i / 6
    local v = furthest(vec3(math.cos(a), 0, math.sin(a)))
    local dir = normalise(v.p)
    jx._extrude(mesh, v, 1, dir, 0.35)
    for u in jx.getVerticesAtDistance(mesh, v, 1).all do u.p = lerp(u.p, v.p, 0.6) end
    v.c = vec3(0.9, 0.15, 0.1)
    tips[i] = { v = v, base = v.p, dir = dir, phase = a }
  end

  -- A flat boss underneath: two rings round the bottom vertex pressed onto
  -- a plane 0.15 below it and shrunk to 70 %.
  jx._extrude(mesh, bottom, 2, vec3(0, -1, 0), 0.15, -0.3)

  mesh:sync()
  node = jx.meshnode(mesh)
  extrude_ex.jxu:add(node)
  extrude_ex.update(0)
end

function extrude_ex.update(dt)
  local t = extrude_ex.jxu:time() + dt
  -- The handles taken in setup still point at the tips.
  for _, tip in ipairs(tips) do
    tip.v.p = tip.base + tip.dir * (0.1 * math.sin(3 * t + tip.phase))
  end
  mesh:sync()
  -- The top tipped towards the viewer, turning slowly.
  node:set_transform(mat4():set_rotate_rad(0.3, vec3(1, 0, 0)) * mat4():set_rotate_rad(0.3 * t, vec3(0, 1, 0)))
end

return extrude_ex
