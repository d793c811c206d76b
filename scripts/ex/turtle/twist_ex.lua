-- twist_ex: a tube that twists and changes its profile along the way.
--
-- A profile is recorded like a tube, between begin_cross_section and
-- end_cross_section, going counter-clockwise around the origin in the xy
-- plane (clockwise would turn the tube's normals inward). end_cross_section
-- returns the profile's number; set_cross_section picks the profile for the
-- next point, and the tube morphs from one recorded profile to the next.
-- Profile 0 is the unit circle.

local twist_ex = {}

local node

-- A five-pointed star, recorded point by point with sharp corners
-- (stiffness 0) and each heading along the edge it starts.
local function star(t)
  local points = {}
  for k = 0, 9 do
    local a = k * math.pi / 5  -- from +x, where the circle starts too
    local r = (k % 2 == 0) and 1 or 0.4
    points[k + 1] = vec3(r * math.cos(a), r * math.sin(a), 0)
  end
  local function place(k)
    local here, after = points[k], points[k % #points + 1]
    t:set_frame(here, normalise(after - here), vec3(0, 0, 1))
  end
  t:set_stiffness(0, 0)
  place(1)
  t:begin_cross_section()
  for k = 2, #points - 1 do
    place(k)
    t:add_point()
  end
  place(#points)
  local id = t:end_cross_section()
  t:set_stiffness(0.6, 0.6)
  return id
end

function twist_ex.setup()
  local t = jx.turtle()
  local starId = star(t)
  -- Sweep from the left of the picture to the right, curving up and down
  -- and rolling at every point. The tube opens from a thin tip into the
  -- circle, turns into the star from the third point to the sixth and ends
  -- in the circle again.
  t:set_frame(vec3(-1.5, -0.2, 0), vec3(1, 0, 0), vec3(0, 1, 0))
  t:set_scale(0.05)
  t:begin_cylinder()
  local points = 9
  for i = 1, points do
    t:move(0.34):yaw(0.3 * math.sin(i)):pitch(0.25 * math.cos(1.3 * i)):roll(0.3)
    if i == 1 then t:set_scale(0.3) end
    if i == 3 or i == 6 then t:set_cross_section(starId):set_scale(0.6) end
    if i == points then t:set_cross_section(0):set_scale(0.3) end
    if i < points then t:add_point(6) end
  end
  t:end_cylinder(6)
  node = jx.meshnode(t:mesh())
  twist_ex.jxu:add(node)
  twist_ex.update(0)
end

function twist_ex.update(dt)
  local t = twist_ex.jxu:time() + dt
  -- Tilted towards the viewer and turning slowly about the vertical, so
  -- that the tube is seen from the side of its thin tip.
  local tilt = mat4():set_rotate_rad(0.3, vec3(1, 0, 0))
  node:set_transform(tilt * mat4():set_rotate_rad(0.6 + 0.4 * t, vec3(0, 1, 0)))
end

return twist_ex
