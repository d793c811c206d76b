-- subdivision_ex: a cube refined zero to three times, two ways.
--
-- The top row splits every edge at its midpoint (m:subdivide(n)): the
-- shape stays a cube, only its triangles get smaller. The bottom row uses
-- the butterfly scheme (m:smooth_subdivide(n)), which moves the new
-- vertices and rounds the cube off a little more with every pass.

local subdivision_ex = {}

local rows = {}

function subdivision_ex.setup()
  for level = 0, 3 do
    local flat = cube()
    flat:subdivide(level)
    local smooth = cube()
    smooth:smooth_subdivide(level)
    for row, mesh in ipairs({ flat, smooth }) do
      -- The unit cube spans -1 to 1: make it smaller.
      mesh:apply_transform(mat4():set_scale(0.4))
      mesh:sync()
      local node = jx.meshnode(mesh)
      subdivision_ex.jxu:add(node)
      rows[#rows + 1] = { node = node, place = vec3(1.3 * level - 1.95, 1.4 * (1.5 - row), 0) }
    end
  end
  subdivision_ex.update(0)
end

function subdivision_ex.update(dt)
  local t = subdivision_ex.jxu:time() + dt
  local axis = normalise(vec3(1, 2, 0.5))
  for _, r in ipairs(rows) do
    r.node:set_transform(mat4():set_translate(r.place) * mat4():set_rotate_rad(0.5 * t, axis))
  end
end

return subdivision_ex
