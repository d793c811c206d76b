-- intro_ex: a first script.
--
-- A script is a module: a table with a setup function, run once when the
-- script is loaded, and an update function, called with the time step dt on
-- every tick while the simulation plays. The universe puts itself into the
-- module's field jxu before setup runs.

local intro_ex = {}

local shapes = {}

function intro_ex.setup()
  local meshes = { cube(), icosahedron(), sphere(), cylinder(24), cone(1, 0, 24) }
  for i, m in ipairs(meshes) do
    local node = jx.meshnode(m)
    intro_ex.jxu:add(node)
    -- A ring of five places around the origin.
    local a = 2 * math.pi * (i - 1) / #meshes
    shapes[i] = { node = node, place = vec3(4 * math.cos(a), 0, 4 * math.sin(a)), phase = a }
  end
end

function intro_ex.update(dt)
  local t = intro_ex.jxu:time() + dt
  for i, s in ipairs(shapes) do
    -- Each shape bobs up and down and spins about its own vertical axis.
    local lift = vec3(0, 0.5 * math.sin(2 * t + s.phase), 0)
    local move = mat4():set_translate(s.place + lift)
    local spin = mat4():set_rotate_rad(t * (0.5 + 0.25 * i), vec3(0, 1, 0))
    s.node:set_transform(move * spin)
  end
end

return intro_ex
