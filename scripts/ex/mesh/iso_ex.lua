-- iso_ex: surfaces given by a function.
--
-- iso(n, f) samples f(x, y, z) n times along each axis of the cube from -1
-- to 1 and builds the surface where f is 0; f is negative inside. Here: a
-- torus roughened by fractal noise, and two blobs melted together.

local iso_ex = {}

iso_ex.bumps = 0.08

local torus, blobs

local function roughTorus(x, y, z)
  local ring = math.sqrt(x * x + z * z) - 0.6
  local r = math.sqrt(ring * ring + y * y)
  return r - 0.25 + iso_ex.bumps * frac_sum(4 * x, 4 * y, 4 * z, 4, 0.5)
end

-- Two spheres of influence; the surface is where their sum reaches 1.
local function twoBlobs(x, y, z)
  local a = 0.16 / (sqr(x - 0.35) + sqr(y) + sqr(z) + 1e-6)
  local b = 0.16 / (sqr(x + 0.35) + sqr(y) + sqr(z) + 1e-6)
  return 1 - (a + b)
end

function iso_ex.setup()
  torus = jx.meshnode(iso(32, roughTorus))
  blobs = jx.meshnode(iso(24, twoBlobs))
  iso_ex.jxu:add(torus)
  iso_ex.jxu:add(blobs)
  iso_ex.update(0)
end

function iso_ex.update(dt)
  local t = iso_ex.jxu:time() + dt
  local scale = mat4():set_scale(1.2)
  torus:set_transform(mat4():set_translate(-1.4, 0, 0) * mat4():set_rotate_rad(0.6 * t, vec3(1, 0, 0)) * scale)
  blobs:set_transform(mat4():set_translate(1.4, 0, 0) * mat4():set_rotate_rad(0.6 * t, vec3(0, 1, 0)) * scale)
end

return iso_ex
