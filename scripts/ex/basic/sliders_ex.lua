-- sliders_ex: parameters a user can tune while the script runs.
--
-- add_slider{var=..., value=..., low=..., high=...} puts a slider into the
-- Control dock. Each move of the slider assigns its value to the field of
-- that name in this module, so setup and update read the fields of the
-- module table, never a copy of them.

local sliders_ex = {}

sliders_ex.size = 1
sliders_ex.speed = 1
sliders_ex.lift = 0

local node

function sliders_ex.setup()
  add_slider{var = "size", value = 1, low = 0.2, high = 3}
  add_slider{var = "speed", value = 1, low = 0, high = 5}
  add_slider{var = "lift", value = 0, low = -2, high = 2}
  node = jx.meshnode(icosahedron())
  sliders_ex.jxu:add(node)
  sliders_ex.update(0)
  print("sliders_ex: drag size, speed and lift in the Control dock")
end

function sliders_ex.update(dt)
  local t = sliders_ex.jxu:time() + dt
  local s = sliders_ex.size
  local move = mat4():set_translate(vec3(0, sliders_ex.lift, 0))
  local spin = mat4():set_rotate_rad(t * sliders_ex.speed, vec3(0, 1, 0))
  local scale = mat4():set_scale(vec3(s, s, s))
  node:set_transform(move * spin * scale)
end

return sliders_ex
