-- noise_ex: a field of columns moved by noise.
--
-- noise(x, y, z) is smooth and 0 at every whole-numbered point; frac_sum
-- adds finer octaves of it. Sliding the sample point with the time makes the
-- field roll like a sea; smoothstep eases the noise into heights between
-- 0.1 and 2.1. The speed slider in the Control dock sets how fast it rolls.

local noise_ex = {}

noise_ex.speed = 0.5

local columns = {}
local size = 12

function noise_ex.setup()
  add_slider{var = "speed", value = noise_ex.speed, low = 0, high = 2}
  for i = 1, size do
    for j = 1, size do
      local node = jx.meshnode(cube())
      noise_ex.jxu:add(node)
      columns[#columns + 1] = { node = node, x = i - (size + 1) / 2, z = j - (size + 1) / 2 }
    end
  end
  noise_ex.update(0)
end

function noise_ex.update(dt)
  local t = (noise_ex.jxu:time() + dt) * noise_ex.speed
  for _, c in ipairs(columns) do
    local n = frac_sum(0.15 * c.x + t, 0.15 * c.z, 0.3 * t, 3, 0.5)
    local h = 0.1 + 2 * smoothstep(-0.5, 0.5, n)
    -- A unit cube spans -1 to 1: lift it so every column stands on y = 0.
    local place = mat4():set_translate(0.5 * c.x, h / 2, 0.5 * c.z)
    c.node:set_transform(place * mat4():set_scale(0.2, h / 2, 0.2))
  end
end

return noise_ex
