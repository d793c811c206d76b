-- intro_ex: a first script.
--
-- A script is a module: a table with a setup function, run once when the
-- script is loaded, and an update function, called with the time step dt on
-- every tick while the simulation plays. The universe puts itself into the
-- module's field jxu before setup runs.

local intro_ex = {}

local shapes = {}

-- The view looks at the origin from 4 units away, 60 degrees from top to
-- bottom: the ring and its shapes are sized to stay inside that picture.
local radius = 1.8
local size = 0.28
local centre = vec3(0, 0.3, 0)
-- The ring is tipped towards the viewer, so the shapes behind it show
-- above the ones in front.
local tip = mat4():set_rotate_rad(0.75, vec3(1, 0, 0))

function intro_ex.setup()
  local meshes = { cube(), icosahedron(), sphere(), cylinder(24), cone(1, 0, 24) }
  for i, m in ipairs(meshes) do
    local node = jx.meshnode(m)
    intro_ex.jxu:add(node)
    -- A ring of five places, turned so that no shape stands straight
    -- behind another.
    local a = 2 * math.pi * (i - 1) / #meshes + 0.3 * math.pi
    local place = centre + tip * vec3(radius * math.cos(a), 0, radius * math.sin(a))
    shapes[i] = { node = node, place = place, phase = a }
  end
  -- Every shape at its place now, so the picture before Play shows them.
  intro_ex.update(0)
end

function intro_ex.update(dt)
  local t = intro_ex.jxu:time() + dt
  local scale = mat4():set_scale(size)
  for i, s in ipairs(shapes) do
    -- Each shape bobs up and down and spins about its own vertical axis.
    local lift = vec3(0, 0.2 * math.sin(2 * t + s.phase), 0)
    local move = mat4():set_translate(s.place + lift)
    local spin = mat4():set_rotate_rad(t * (0.5 + 0.25 * i), vec3(0, 1, 0))
    s.node:set_transform(move * spin * scale)
  end
end

return intro_ex
