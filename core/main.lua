-- core.main: required by every universe when it is created.
--
-- It holds the list of the script commands that the editor colours and the
-- command reference documents: command_list_by_category() returns one table
-- per command, { category = ..., name = ..., docstring = ... }. A command
-- added to the script interface gets its row here, with a one-line docstring.
--
-- Names: global functions and classes as scripts write them ("noise",
-- "vec3", "jx.node"), methods and properties by their own name under the
-- category of their class ("set_translate" under "mat4"), functions kept in
-- a class by their full path ("jx.mesh.load").

local commands = {}

local function add(category, rows)
  for _, row in ipairs(rows) do
    commands[#commands + 1] = { category = category, name = row[1], docstring = row[2] }
  end
end

add("math", {
  { "noise", "noise(x), noise(x, y), noise(x, y, z): improved Perlin noise, 0 at every whole-numbered point" },
  { "frac_sum", "frac_sum(x, y, z, octaves, amp): fractal sum of noise, octaves - 1 terms, later ones weighted amp, amp/2, ..." },
  { "turbulence", "turbulence(x, y, z, octaves, amp): frac_sum over the absolute values of the noise" },
  { "random", "random() uniform on [0, 1]; random(a, b) uniform on [a, b]" },
  { "randomN", "randomN(mean, sd): a normally distributed random number" },
  { "gauss", "gauss(mean, sd): the same as randomN" },
  { "sign", "sign(x): 1 for positive x, -1 for negative x, else 0" },
  { "sqr", "sqr(x): x * x" },
  { "inv_sqrt", "inv_sqrt(x): 1 / sqrt(x)" },
  { "gamma", "gamma(g, x): x raised to 1/g" },
  { "gain", "gain(g, x): Perlin's gain curve of x in [0, 1]" },
  { "bias", "bias(b, x): x raised to log(b) / log(0.5)" },
  { "smoothstep", "smoothstep(a, b, x): 0 below a, 1 from b on, a smooth cubic between" },
  { "pulse", "pulse(a, b, x): 1 for x in [a, b), -1 for x in [b, a) when b < a, else 0" },
  { "step", "step(a, x): 1 when x >= a, else 0" },
  { "clamp", "clamp(x, lo, hi): x limited to [lo, hi]" },
  { "mix", "mix(a, b, t): (1 - t) * a + t * b" },
  { "get_ellipse_area", "get_ellipse_area(a, c, h): surface of the spheroid (radius a, half-height c) below height h" },
  { "find_ellipse_h", "find_ellipse_h(a, c, area): the height below which the spheroid's surface is area" },
  { "get_angle_from_h", "get_angle_from_h(a, c, h): angle of the spheroid's profile at height h" },
})

add("vector", {
  { "lerp", "lerp(a, b, t): a + (b - a) * t, for numbers and for vec3" },
  { "slerp", "slerp(a, b, t): the unit direction a fraction t of the way from direction a to b" },
  { "normalise", "normalise(v): v scaled to unit length" },
  { "cross", "cross(a, b): the cross product of two vec3" },
  { "dot", "dot(a, b): the dot product of two vec3" },
  { "distance", "distance(a, b): the distance between two points" },
  { "length", "length(v): the length of a vec3" },
})

add("vec3", {
  { "vec3", "vec3(x, y, z): a new vector; vec3() is the origin; supports + - * (by number or mat4) / == and unary -" },
  { "x", "v.x: the first component (read-write)" },
  { "y", "v.y: the second component (read-write)" },
  { "z", "v.z: the third component (read-write)" },
  { "r", "v.r: the first component under its colour name" },
  { "g", "v.g: the second component under its colour name" },
  { "b", "v.b: the third component under its colour name" },
  { "normalise", "v:normalise(): scales v to unit length in place" },
})

add("mat4", {
  { "mat4", "mat4(): a new 4x4 matrix, all zero until a setter runs; supports + - * (by number, mat4 or vec3) == and unary -" },
  { "get", "m:get(r, c): the element at row r, column c (0 to 3)" },
  { "set", "m:set(a, b, c): the matrix with columns a, b, c; returns nothing" },
  { "setBasis", "m:setBasis(a, b, c): the matrix with columns a, b, c; returns m" },
  { "set_basis", "m:set_basis(a, b, c): the matrix with columns a, b, c; returns m" },
  { "setTranslate", "m:setTranslate(x, y, z) or (v): a translation; returns m" },
  { "set_translate", "m:set_translate(x, y, z) or (v): a translation; returns m" },
  { "setRotateRad", "m:setRotateRad(angle, x, y, z) or (angle, axis): a rotation in radians about the axis; returns m" },
  { "set_rotate_rad", "m:set_rotate_rad(angle, x, y, z) or (angle, axis): a rotation in radians about the axis; returns m" },
  { "setRotate", "m:setRotate(from, to): the shortest rotation turning direction from onto to; returns m" },
  { "set_rotate", "m:set_rotate(from, to): the shortest rotation turning direction from onto to; returns m" },
  { "setScale", "m:setScale(x, y, z), (v) or (s): a scale; returns m" },
  { "set_scale", "m:set_scale(x, y, z), (v) or (s): a scale; returns m" },
})

add("quat", {
  { "quat", "quat(), quat(w, x, y, z), quat(axis, angle), quat(from, to), quat(a, b, c), quat(m): a rotation; q1 * q2 rotates by q1 first; q * v rotates v" },
})

add("universe", {
  { "jxu", "the universe the script runs in, also the field jxu of every loaded module" },
  { "jx.universe", "the class of jxu; scripts cannot make one" },
  { "add", "jxu:add(n): adds a node or meshnode to the scene" },
  { "addMesh", "jxu:addMesh(m): adds the mesh to the scene in a new meshnode" },
  { "add_mesh", "jxu:add_mesh(m): adds the mesh to the scene in a new meshnode" },
  { "makeChildOf", "jxu:makeChildOf(parent, child): places child in parent's frame; both must have been added" },
  { "make_child_of", "jxu:make_child_of(parent, child): places child in parent's frame; both must have been added" },
  { "time", "jxu:time(): the simulated time in seconds" },
  { "t", "jxu.t: the simulated time in seconds (read only)" },
})

add("node", {
  { "jx.node", "jx.node(): a new transform node" },
  { "getTransform", "n:getTransform(): a copy of the node's transform relative to its parent" },
  { "get_transform", "n:get_transform(): a copy of the node's transform relative to its parent" },
  { "setTransform", "n:setTransform(m): sets the node's transform relative to its parent" },
  { "set_transform", "n:set_transform(m): sets the node's transform relative to its parent" },
})

add("meshnode", {
  { "jx.meshnode", "jx.meshnode(m): a new node that draws mesh m; it has the node methods too" },
  { "setMesh", "mn:setMesh(m): replaces the node's mesh" },
  { "set_mesh", "mn:set_mesh(m): replaces the node's mesh" },
})

add("mesh", {
  { "jx.mesh", "the class of meshes, made by the primitives, jx.mesh.load and clone" },
  { "sync", "m:sync(): recomputes the normals" },
  { "subdivide", "m:subdivide(n): n passes of midpoint subdivision" },
  { "smoothSubdivide", "m:smoothSubdivide(n): n passes of butterfly subdivision" },
  { "smooth_subdivide", "m:smooth_subdivide(n): n passes of butterfly subdivision" },
  { "applyTransform", "m:applyTransform(t): transforms the vertices by the mat4 t" },
  { "apply_transform", "m:apply_transform(t): transforms the vertices by the mat4 t" },
  { "clone", "m:clone(): a new copy of the mesh" },
  { "jx.mesh.load", "jx.mesh.load(name): the mesh of a PLY, STL, OFF, OBJ or VMI file; empty when it cannot be read" },
  { "jx.mesh.primitives", "the primitive factories as functions of a class: jx.mesh.primitives.cube() and so on" },
  { "jx.mesh.primitives.cube", "jx.mesh.primitives.cube(): the same as cube()" },
  { "jx.mesh.primitives.tetrahedron", "jx.mesh.primitives.tetrahedron(): the same as tetrahedron()" },
  { "jx.mesh.primitives.octahedron", "jx.mesh.primitives.octahedron(): the same as octahedron()" },
  { "jx.mesh.primitives.dodecahedron", "jx.mesh.primitives.dodecahedron(): the same as dodecahedron()" },
  { "jx.mesh.primitives.icosahedron", "jx.mesh.primitives.icosahedron(): the same as icosahedron()" },
  { "jx.mesh.primitives.sphere", "jx.mesh.primitives.sphere(): the same as sphere()" },
  { "jx.mesh.primitives.cone", "jx.mesh.primitives.cone(r1, r2, n): the same as cone(r1, r2, n)" },
  { "jx.mesh.primitives.cylinder", "jx.mesh.primitives.cylinder(n): the same as cylinder(n)" },
})

add("primitives", {
  { "cube", "cube(): a new cube mesh" },
  { "tetrahedron", "tetrahedron(): a new tetrahedron mesh" },
  { "octahedron", "octahedron(): a new octahedron mesh" },
  { "dodecahedron", "dodecahedron(): a new dodecahedron mesh" },
  { "icosahedron", "icosahedron(): a new icosahedron mesh" },
  { "sphere", "sphere(): a new unit sphere mesh" },
  { "cone", "cone(r1, r2, n): a new cone mesh from radius r1 at the bottom to r2 at the top, n segments round" },
  { "cylinder", "cylinder(n): a new cylinder mesh, n segments round" },
  { "iso", "iso(n, f): the surface where f(x, y, z) is 0, sampled n times along each axis of [-1, 1]" },
})

add("geometry", {
  { "line_exp_point_dist", "line_exp_point_dist(p1, p2, p): the distance from point p to the infinite line through p1 and p2" },
  { "segment_point_dist", "segment_point_dist(p1, p2, p): the distance from point p to the segment from p1 to p2" },
})

-- A fresh copy on every call, so that no caller can change the list.
function command_list_by_category()
  local list = {}
  for i, c in ipairs(commands) do
    list[i] = { category = c.category, name = c.name, docstring = c.docstring }
  end
  return list
end
