-- plant_ex: a branching plant swept by a turtle.
--
-- A turtle is a moving frame: move goes along its heading, roll, pitch and
-- yaw turn it in its own frame. Between begin_cylinder and end_cylinder it
-- records points (add_point), each with the scale set_scale gave it, and
-- end_cylinder sweeps a tube through them. push saves where the turtle is
-- and what it has recorded, pop goes back there: one push and pop per fork.

local plant_ex = {}

local node

local GOLDEN = math.pi * (3 - math.sqrt(5))  -- the golden angle, about 137.5 degrees

-- One branch as a tube that thins towards its tip, then its two children.
local function grow(t, length, radius, depth)
  local steps = 3
  t:set_scale(radius)
  t:begin_cylinder()
  for i = 1, steps do
    -- Each piece bends a little, so branches curve upward and outward.
    t:move(length / steps):pitch(-0.08)
    if i < steps then
      t:set_scale(radius * (1 - 0.1 * i)):add_point(3)
    end
  end
  t:set_scale(radius * 0.65)
  t:end_cylinder(3)
  if depth == 0 then return end
  for k = 1, 2 do
    t:push()
    -- Every fork turns a golden angle further round, so the branches
    -- spread evenly without lining up.
    t:roll(GOLDEN * (2 * depth + k)):pitch(0.55)
    grow(t, length * 0.72, radius * 0.68, depth - 1)
    t:pop()
  end
end

function plant_ex.setup()
  local t = jx.turtle()
  -- Stand at the bottom of the picture, heading up, the up direction
  -- towards the viewer.
  t:set_frame(vec3(0, -1.7, 0), vec3(0, 1, 0), vec3(0, 0, 1))
  grow(t, 1.15, 0.15, 5)
  node = jx.meshnode(t:mesh())
  plant_ex.jxu:add(node)
  plant_ex.update(0)
end

function plant_ex.update(dt)
  local t = plant_ex.jxu:time() + dt
  -- A slow turn about the stem and a little sway in the wind.
  local turn = mat4():set_rotate_rad(0.3 * t, vec3(0, 1, 0))
  local sway = mat4():set_rotate_rad(0.04 * math.sin(2 * t), vec3(0, 0, 1))
  -- Scaled about its foot's height so the whole crown stays in the picture.
  local size = mat4():set_scale(0.7)
  node:set_transform(sway * turn * size)
end

return plant_ex
