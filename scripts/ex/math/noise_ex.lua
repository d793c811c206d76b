-- noise_ex: a field of columns moved by noise.
--
-- noise(x, y, z) is smooth and 0 at every whole-numbered point; frac_sum
-- adds finer octaves of it. Sliding the sample point with the time makes the
-- field roll like a sea; smoothstep eases the noise into heights between
-- 0.05 and 1.05. The speed slider in the Control dock sets how fast it rolls.

local noise_ex = {}

noise_ex.speed = 0.5

local columns = {}
local size = 12
local spacing = 0.24

function noise_ex.setup()
  add_slider{var = "speed", value = noise_ex.speed, low = 0, high = 2}
  -- One plain node holds the field, tipped towards the viewer; the columns
  -- are its children, placed in its frame.
  local field = jx.node()
  noise_ex.jxu:add(field)
  field:set_transform(mat4():set_translate(0, -0.5, 0) * mat4():set_rotate_rad(0.6, vec3(1, 0, 0)))
  for i = 1, size do
    for j = 1, size do
      local node = jx.meshnode(cube())
      noise_ex.jxu:add(node)
      noise_ex.jxu:make_child_of(field, node)
      columns[#columns + 1] = { node = node, x = i - (size + 1) / 2, z = j - (size + 1) / 2 }
    end
  end
  noise_ex.update(0)
end

function noise_ex.update(dt)
  local t = (noise_ex.jxu:time() + dt) * noise_ex.speed
  for _, c in ipairs(columns) do
    local n = frac_sum(0.25 * c.x + t, 0.25 * c.z, 0.3 * t, 3, 0.5)
    local h = 0.05 + smoothstep(-0.4, 0.4, n)
    -- The unit cube spans -1 to 1: lift it so every column stands on y = 0.
    local place = mat4():set_translate(spacing * c.x, h / 2, spacing * c.z)
    c.node:set_transform(place * mat4():set_scale(0.4 * spacing, h / 2, 0.4 * spacing))
  end
end

return noise_ex
