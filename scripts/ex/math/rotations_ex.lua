-- rotations_ex: turning with quaternions.
--
-- quat(axis, angle) is a rotation about an axis, quat(from, to) the shortest
-- one taking one direction to another, q1 * q2 rotates by q1 first and then
-- by q2, and q * v rotates the vector v. A mat4 for a node is made from the
-- rotated axes: m:set_basis(q * x, q * y, q * z).

local rotations_ex = {}

local arrows = {}

-- An arrow along +y: a cylinder shaft under a cone tip.
local function arrow()
  local shaft = cylinder(16)
  shaft:apply_transform(mat4():set_translate(0, 0.6, 0) * mat4():set_scale(0.05, 0.6, 0.05))
  local tip = cone(0.15, 0, 16)
  tip:apply_transform(mat4():set_translate(0, 1.35, 0) * mat4():set_scale(1, 0.15, 1))
  return shaft, tip
end

local function basis(q)
  return mat4():set_basis(q * vec3(1, 0, 0), q * vec3(0, 1, 0), q * vec3(0, 0, 1))
end

function rotations_ex.setup()
  local targets = { vec3(1, 0, 0), vec3(0, 0, 1), vec3(-1, 1, 0), vec3(0, -1, 0.2) }
  for i, target in ipairs(targets) do
    local parts = {}
    for _, mesh in ipairs({ arrow() }) do
      local node = jx.meshnode(mesh)
      rotations_ex.jxu:add(node)
      parts[#parts + 1] = node
    end
    -- Each arrow turns from straight up towards its target and back.
    arrows[i] = { parts = parts, turn = quat(vec3(0, 1, 0), normalise(target)), place = vec3(1.5 * i - 3.75, -0.7, 0) }
  end
  rotations_ex.update(0)
end

function rotations_ex.update(dt)
  local t = rotations_ex.jxu:time() + dt
  local spin = quat(vec3(0, 1, 0), t)
  for _, a in ipairs(arrows) do
    -- Part of the way there: slerp the directions, turn up onto the blend,
    -- after spinning the arrow about its own shaft.
    local s = 0.5 - 0.5 * math.cos(t)
    local dir = slerp(vec3(0, 1, 0), a.turn * vec3(0, 1, 0), s)
    local q = spin * quat(vec3(0, 1, 0), dir)
    local m = mat4():set_translate(a.place) * basis(q)
    for _, node in ipairs(a.parts) do node:set_transform(m) end
  end
end

return rotations_ex
