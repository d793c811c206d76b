-- orbits_ex: a sun, a planet and its moon, built as a tree of nodes.
--
-- jxu:make_child_of(parent, child) puts the child in the parent's frame:
-- its transform is applied after the parent's. Plain nodes (jx.node) draw
-- nothing; here they are the pivots that carry the orbits.

local orbits_ex = {}

local sun, planetOrbit, planet, moonOrbit, moon

-- A mesh node of the given mesh, scaled once into its mesh.
local function body(mesh, radius)
  mesh:apply_transform(mat4():set_scale(radius))
  mesh:sync()
  local node = jx.meshnode(mesh)
  orbits_ex.jxu:add(node)
  return node
end

local function pivot()
  local node = jx.node()
  orbits_ex.jxu:add(node)
  return node
end

function orbits_ex.setup()
  local round = sphere()
  round:smooth_subdivide(1)
  sun = body(round, 0.6)
  planetOrbit = pivot()
  planet = body(icosahedron(), 0.25)
  moonOrbit = pivot()
  moon = body(cube(), 0.07)

  -- sun -> orbit -> planet -> orbit -> moon
  orbits_ex.jxu:make_child_of(sun, planetOrbit)
  orbits_ex.jxu:make_child_of(planetOrbit, planet)
  orbits_ex.jxu:make_child_of(planet, moonOrbit)
  orbits_ex.jxu:make_child_of(moonOrbit, moon)
  orbits_ex.update(0)
end

function orbits_ex.update(dt)
  local t = orbits_ex.jxu:time() + dt
  local up = vec3(0, 1, 0)
  -- The whole system leans towards the viewer, so the orbits show round.
  local lean = mat4():set_rotate_rad(0.35, vec3(1, 0, 0))
  sun:set_transform(lean * mat4():set_rotate_rad(0.2 * t, up))
  planetOrbit:set_transform(mat4():set_rotate_rad(0.8 * t, up))
  -- The planet sits out on its orbit and spins; its moon's orbit is tilted.
  planet:set_transform(mat4():set_translate(2, 0, 0) * mat4():set_rotate_rad(2 * t, up))
  local tilt = mat4():set_rotate_rad(0.4, vec3(1, 0, 0))
  moonOrbit:set_transform(tilt * mat4():set_rotate_rad(-3 * t, up))
  moon:set_transform(mat4():set_translate(0.5, 0, 0))
end

return orbits_ex
