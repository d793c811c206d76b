-- distances_ex: how far points lie from a segment and from its line.
--
-- segment_point_dist(p1, p2, p) is the distance from p to the segment from
-- p1 to p2; line_exp_point_dist(p1, p2, p) the distance to the whole line
-- through them, which runs on past both ends. Every small sphere of the
-- field grows with its distance to the bar, whose free end swings to and
-- fro; the front row measures to the bar's line instead, so where that line
-- runs on past the bar the front row shrinks and the rows behind do not.

local distances_ex = {}

local size = 9
local spacing = 0.32
local fixed = vec3(-0.8, 0, -0.6)

local spheres = {}
local bar

-- The free end of the bar at time t.
local function swing(t)
  local a = 0.9 + 0.5 * math.sin(0.8 * t)
  return fixed + vec3(math.cos(a), 0, math.sin(a))
end

local function radius(d)
  return 0.02 + 0.12 * smoothstep(0, 1.2, d)
end

function distances_ex.setup()
  -- One plain node holds the field, tipped towards the viewer.
  local field = jx.node()
  distances_ex.jxu:add(field)
  field:set_transform(mat4():set_translate(0, -0.3, 0) * mat4():set_rotate_rad(0.6, vec3(1, 0, 0)))
  for i = 1, size do
    for j = 1, size do
      local node = jx.meshnode(sphere())
      distances_ex.jxu:add(node)
      distances_ex.jxu:make_child_of(field, node)
      local p = vec3(spacing * (i - (size + 1) / 2), 0, spacing * (j - (size + 1) / 2))
      spheres[#spheres + 1] = { node = node, p = p, line = (j == size) }
    end
  end
  bar = jx.meshnode(cylinder(12))
  distances_ex.jxu:add(bar)
  distances_ex.jxu:make_child_of(field, bar)
  distances_ex.update(0)
end

function distances_ex.update(dt)
  local t = distances_ex.jxu:time() + dt
  local free = swing(t)
  for _, s in ipairs(spheres) do
    local d
    if s.line then
      d = line_exp_point_dist(fixed, free, s.p)
    else
      d = segment_point_dist(fixed, free, s.p)
    end
    s.node:set_transform(mat4():set_translate(s.p) * mat4():set_scale(radius(d)))
  end
  -- The cylinder spans -1 to 1 along y: stand it between the two ends.
  local along = free - fixed
  local middle = fixed + along * 0.5
  bar:set_transform(mat4():set_translate(middle) * mat4():set_rotate(vec3(0, 1, 0), normalise(along))
                    * mat4():set_scale(0.025, length(along) / 2, 0.025))
end

return distances_ex
