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
--
-- The figures the rows give (limits, sizes, counts) and what they promise a
-- first model are held to the code by tests/jx/script/reference_rows_test.cpp:
-- a row that names a figure anew gets its check there.

local commands = {}

local function add(category, rows)
  for _, row in ipairs(rows) do
    commands[#commands + 1] = { category = category, name = row[1], docstring = row[2] }
  end
end

add("math", {
  { "noise", "noise(x), noise(x, y), noise(x, y, z): improved Perlin noise, 0 at every whole-numbered point" },
  { "frac_sum", "frac_sum(x, y, z, octaves, amp): fractal sum of noise, noise(p) + amp * noise(2p) + amp/2 * noise(4p) + ..., octaves - 1 terms from 2 octaves on; octaves 0, 1 and 2 each give the one term noise(x, y, z); at most 1024 octaves" },
  { "turbulence", "turbulence(x, y, z, octaves, amp): frac_sum over the absolute values of the noise; octaves 0, 1 and 2 each give the one term |noise(x, y, z)|; at most 1024 octaves" },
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
  { "normalise", "normalise(v): v scaled to unit length; the zero vector has no direction: normalise(vec3(0, 0, 0)) has components that are not a number (nan), and so has what is computed from them; v:set_pos and v.p, t:set_frame and t:set_frame_rel, n:set_transform, m:apply_transform, jx._extrude, the turtle's move and turns and cone's radii refuse such a value with an error, v:set_colour takes it as 0, and the mat4 setters and quat keep it" },
  { "cross", "cross(a, b): the cross product of two vec3" },
  { "dot", "dot(a, b): the dot product of two vec3" },
  { "distance", "distance(a, b): the distance between two points" },
  { "length", "length(v): the length of a vec3" },
})

add("vec3", {
  { "vec3", "vec3(x, y, z): a new vector; vec3() is the origin; supports + - * (v * number, v * mat4 or mat4 * v) / (v / number) == and unary -; the number comes second: 2 * v is refused, v * 2 is not" },
  { "x", "v.x: the first component (read-write)" },
  { "y", "v.y: the second component (read-write)" },
  { "z", "v.z: the third component (read-write)" },
  { "r", "v.r: the first component under its colour name" },
  { "g", "v.g: the second component under its colour name" },
  { "b", "v.b: the third component under its colour name" },
  { "normalise", "v:normalise(): scales v to unit length in place; the zero vector gets components that are not a number, as with normalise(v)" },
})

add("mat4", {
  { "mat4", "mat4(): a new 4x4 matrix, all zero until a setter runs; supports + - * (m * number, m * mat4 or m * vec3) == and unary -; the number comes second: 2 * m is refused; m * p moves the point p, and (a * b) * p applies b first, then a: the reverse of quat, where q1 * q2 rotates by q1 first" },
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
  { "quat", "quat(), quat(w, x, y, z), quat(axis, angle), quat(from, to), quat(a, b, c), quat(m): a rotation; q1 * q2 rotates by q1 first, then by q2: the reverse of mat4, where (a * b) * p applies b first; q * v rotates v" },
})

add("universe", {
  { "jxu", "the universe the script runs in, also the field jxu of every loaded module" },
  { "jx.universe", "the class of jxu; scripts cannot make one. A universe has a memory budget, the smaller of three quarters of the machine's memory and what its address-space limit leaves: a command that makes or grows a mesh, tube or set (a primitive, a load, clone, a subdivision, _extrude, split_edge, push, end_cylinder, mesh) and would take more than the budget leaves beside what the scripts hold is refused with an error that says what it would take and what is left; what is let go of (and collected) counts no more" },
  { "add", "jxu:add(n): adds a node or meshnode to the scene; returns nothing" },
  { "addMesh", "jxu:addMesh(m): adds the mesh to the scene in a new meshnode; returns nothing, so to move the mesh or give it a parent, make the node yourself: local n = jx.meshnode(m) jxu:add(n)" },
  { "add_mesh", "jxu:add_mesh(m): adds the mesh to the scene in a new meshnode; returns nothing, so to move the mesh or give it a parent, make the node yourself: local n = jx.meshnode(m) jxu:add(n)" },
  { "makeChildOf", "jxu:makeChildOf(parent, child): places child in parent's frame; both must have been added. Of several parents, the one added last counts; a node cannot be its own ancestor" },
  { "make_child_of", "jxu:make_child_of(parent, child): places child in parent's frame; both must have been added. Of several parents, the one added last counts; a node cannot be its own ancestor" },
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
  { "subdivide", "m:subdivide(n): n passes of midpoint subdivision, each making four faces of one and a vertex of every edge; refused past 12 million faces or 6 million vertices (the result of a closed mesh has half a vertex a face, that of separate triangles up to one and a half)" },
  { "smoothSubdivide", "m:smoothSubdivide(n): n passes of butterfly subdivision, each making four faces of one and a vertex of every edge; refused past 12 million faces or 6 million vertices (the result of a closed mesh has half a vertex a face, that of separate triangles up to one and a half)" },
  { "smooth_subdivide", "m:smooth_subdivide(n): n passes of butterfly subdivision, each making four faces of one and a vertex of every edge; refused past 12 million faces or 6 million vertices (the result of a closed mesh has half a vertex a face, that of separate triangles up to one and a half)" },
  { "applyTransform", "m:applyTransform(t): transforms the vertices by the mat4 t" },
  { "apply_transform", "m:apply_transform(t): transforms the vertices by the mat4 t" },
  { "clone", "m:clone(): a new copy of the mesh" },
  { "selectAllVertices", "m:selectAllVertices(): a vertexset of new handles of every vertex, in storage order" },
  { "select_all_vertices", "m:select_all_vertices(): a vertexset of new handles of every vertex, in storage order" },
  { "selectAllFaces", "m:selectAllFaces(): a faceset of new handles of every face, in storage order" },
  { "select_all_faces", "m:select_all_faces(): a faceset of new handles of every face, in storage order" },
  { "selectRandomVertex", "m:selectRandomVertex(): a handle of a vertex drawn at random" },
  { "select_random_vertex", "m:select_random_vertex(): a handle of a vertex drawn at random" },
  { "selectRandomFace", "m:selectRandomFace(): a handle of a face drawn at random" },
  { "select_random_face", "m:select_random_face(): a handle of a face drawn at random" },
  { "jx.mesh.load", "jx.mesh.load(name): the mesh of a PLY, STL, OFF, OBJ or VMI file; empty, with a warning, when it cannot be read or would take more than 3 GiB to load: 280 bytes a vertex and 240 a face (an STL facet has three vertices of its own), up to 400 a face while an OBJ file with texture coordinates or normals is read; a binary PLY of 8 million faces loads; refused with an error when the universe's memory budget has less left than the load would take" },
  { "jx.mesh.primitives", "the primitive factories as functions of a class: jx.mesh.primitives.cube() and so on" },
  { "jx.mesh.primitives.cube", "jx.mesh.primitives.cube(): the same as cube()" },
  { "jx.mesh.primitives.tetrahedron", "jx.mesh.primitives.tetrahedron(): the same as tetrahedron()" },
  { "jx.mesh.primitives.octahedron", "jx.mesh.primitives.octahedron(): the same as octahedron()" },
  { "jx.mesh.primitives.dodecahedron", "jx.mesh.primitives.dodecahedron(): the same as dodecahedron()" },
  { "jx.mesh.primitives.icosahedron", "jx.mesh.primitives.icosahedron(): the same as icosahedron()" },
  { "jx.mesh.primitives.sphere", "jx.mesh.primitives.sphere(): the same as sphere()" },
  { "jx.mesh.primitives.cone", "jx.mesh.primitives.cone(r1, r2, n): the same as cone(r1, r2, n), n at most 2400000" },
  { "jx.mesh.primitives.cylinder", "jx.mesh.primitives.cylinder(n): the same as cylinder(n), n at most 2400000" },
})

add("primitives", {
  { "cube", "cube(): a new cube centred on the origin, from -1 to 1 on each axis (side 2); 8 vertices, 12 faces" },
  { "tetrahedron", "tetrahedron(): a new regular tetrahedron on four corners of cube(): from -1 to 1 on each axis, circumradius 1.732; 4 vertices, 4 faces" },
  { "octahedron", "octahedron(): a new regular octahedron, a corner 1 out along each axis either way: from -1 to 1 on each axis, circumradius 1; 6 vertices, 8 faces" },
  { "dodecahedron", "dodecahedron(): a new regular dodecahedron centred on the origin, from -1.009 to 1.009 on each axis, circumradius 1.08; each pentagon is five triangles round a vertex at its centre: 32 vertices, 60 faces" },
  { "icosahedron", "icosahedron(): a new regular icosahedron centred on the origin, from -0.952 to 0.952 on each axis, circumradius 1.119; 12 vertices, 20 faces" },
  { "sphere", "sphere(): a new sphere of radius 1 centred on the origin; 642 vertices, 1280 faces" },
  { "cone", "cone(r1, r2, n): a new cone standing along y from -1 to 1 (height 2), radius r1 at the bottom (y = -1) and r2 at the top (y = 1), closed by flat caps; a radius of 0 makes a point there (not both); the caps share the rim's vertices with the side, so m:sync() gives a rim vertex a normal between the cap's and the side's: 2n + 2 vertices and 4n faces, n + 2 and 2n with a point; n segments round, a whole number from 3 to 2400000 (9.6 million faces)" },
  { "cylinder", "cylinder(n): a new cylinder of radius 1 standing along y from -1 to 1 (height 2), closed by flat caps: cone(1, 1, n); the caps share the rim's vertices with the side, so m:sync() gives a rim vertex a normal between the cap's and the side's: 2n + 2 vertices and 4n faces; n segments round, a whole number from 3 to 2400000 (9.6 million faces)" },
  { "iso", "iso(n, f): the surface where f(x, y, z) is 0, f called at n points along each axis from -1 to 1 (n^3 calls); its faces look toward positive f, so write f negative inside: x*x + y*y + z*z - 0.25 is a ball of radius 0.5, and the usual metaball form, positive inside, comes out inside out (return its negation); the last sample on each axis takes no part, so the surface stops one step, 2 / (n - 1), short of 1; n a whole number from 2 to 200 (below 3 the mesh is empty), the surface at most 4 million faces" },
})

add("turtle", {
  { "jx.turtle", "jx.turtle(): a new turtle at the origin, heading +z with up +y; it records points and sweeps them into tubes, whose profile is the unit circle (radius 1) times the scale unless set_cross_section picks another" },
  { "move", "t:move(d): moves d along the heading; an error for a d not finite or a move that takes the position past the largest number; returns t" },
  { "roll", "t:roll(a): turns a radians about the heading; a positive a turns the up to the turtle's right, clockwise as seen from behind: from a new turtle, roll(0.5) turns the up to (-0.479, 0.878, 0); an error for an angle not finite; returns t" },
  { "pitch", "t:pitch(a): turns a radians about the turtle's x axis (its left); a positive a points the heading down, away from the up: from a new turtle, pitch(0.5) then move(1) goes to (0, -0.479, 0.878); an error for an angle not finite; returns t" },
  { "yaw", "t:yaw(a): turns a radians about the up direction; a positive a turns the heading to the turtle's right: from a new turtle, yaw(0.5) then move(1) goes to (-0.479, 0, 0.878); an error for an angle not finite; returns t" },
  { "setFrame", "t:setFrame(position, heading, up): places the turtle (vec3 each); only directions count: the heading is made unit, the up perpendicular to it and unit; an error for a heading or up of no length, an up parallel to the heading or a value not finite; returns t" },
  { "set_frame", "t:set_frame(position, heading, up): places the turtle (vec3 each); only directions count: the heading is made unit, the up perpendicular to it and unit; an error for a heading or up of no length, an up parallel to the heading or a value not finite; returns t" },
  { "setFrameRel", "t:setFrameRel(position, heading, up): places the turtle relative to its current frame, the vectors taken and refused as by set_frame; an error too where the position would pass the largest number; a tube bends through it as through a turn by the rotation from the one frame to the other, a half turn as that rotation a hair short of it; returns t" },
  { "set_frame_rel", "t:set_frame_rel(position, heading, up): places the turtle relative to its current frame, the vectors taken and refused as by set_frame; an error too where the position would pass the largest number; a tube bends through it as through a turn by the rotation from the one frame to the other, a half turn as that rotation a hair short of it; returns t" },
  { "setStiffness", "t:setStiffness(incoming, outgoing): tangent handles of the next points, in chords (default 0.6, 0.6), of tubes and of profiles alike: 0, 0 at a profile's points makes its edges straight; 1/3, 1/3 bends a tube's path evenly through the points, where the default's longer handles keep it straight near each point and bend it tighter between them: a zigzag of points 1 apart, turning yaw(0.7) and yaw(-0.7) in turn, bends to a radius of 0.23 at the default and 0.37 at 1/3, and a tube thicker than its path's bend creases there (its rings cross), so a tube of scale 0.3 on it creases at the default and not at 1/3; an error for a value not finite; returns t" },
  { "set_stiffness", "t:set_stiffness(incoming, outgoing): tangent handles of the next points, in chords (default 0.6, 0.6), of tubes and of profiles alike: 0, 0 at a profile's points makes its edges straight; 1/3, 1/3 bends a tube's path evenly through the points, where the default's longer handles keep it straight near each point and bend it tighter between them: a zigzag of points 1 apart, turning yaw(0.7) and yaw(-0.7) in turn, bends to a radius of 0.23 at the default and 0.37 at 1/3, and a tube thicker than its path's bend creases there (its rings cross), so a tube of scale 0.3 on it creases at the default and not at 1/3; an error for a value not finite; returns t" },
  { "setScale", "t:setScale(s): the profile's scale at the next point; only a positive s is recorded: set_scale(0) puts no scale at the next point, where the scale goes on as if none were given, and a tube begun after it with no positive scale given since starts at 1; a tube begun with no scale given at all since the last tube starts at the scale that tube ended at (at 1 for the first tube); between the points where scales were set it changes smoothly, after the last it holds; a tube is open at its start: to close it, begin at a small scale (set_scale(0.001) before begin_cylinder) and give its size at the next point; rings are sampled to a fixed fineness, so their point count follows the size: the unit circle has 8 points at scale 0.1 or less, 20 at 1, 68 at 10; an error for an s not finite; returns t" },
  { "set_scale", "t:set_scale(s): the profile's scale at the next point; only a positive s is recorded: set_scale(0) puts no scale at the next point, where the scale goes on as if none were given, and a tube begun after it with no positive scale given since starts at 1; a tube begun with no scale given at all since the last tube starts at the scale that tube ended at (at 1 for the first tube); between the points where scales were set it changes smoothly, after the last it holds; a tube is open at its start: to close it, begin at a small scale (set_scale(0.001) before begin_cylinder) and give its size at the next point; rings are sampled to a fixed fineness, so their point count follows the size: the unit circle has 8 points at scale 0.1 or less, 20 at 1, 68 at 10; an error for an s not finite; returns t" },
  { "setCrossSection", "t:setCrossSection(i): the profile at the next point, 0 the unit circle, else as end_cross_section gave it; the tube blends from each point where a profile was set to the next (the points between take no part) and holds the last, so to keep a profile along a stretch, set it again at the stretch's end; an error for a number that is not a profile's; returns t" },
  { "set_cross_section", "t:set_cross_section(i): the profile at the next point, 0 the unit circle, else as end_cross_section gave it; the tube blends from each point where a profile was set to the next (the points between take no part) and holds the last, so to keep a profile along a stretch, set it again at the stretch's end; an error for a number that is not a profile's; returns t" },
  { "setCarrierMode", "t:setCarrierMode(m): m a whole number; 1 (default) sweeps along smooth curves, any other along straight lines" },
  { "set_carrier_mode", "t:set_carrier_mode(m): m a whole number; 1 (default) sweeps along smooth curves, any other along straight lines" },
  { "pushState", "t:pushState(): saves frame, settings and recording, for branches; returns t" },
  { "push", "t:push(): saves frame, settings and recording, for branches; returns t" },
  { "popState", "t:popState(): goes back to the last saved state; an error without one; returns t" },
  { "pop", "t:pop(): goes back to the last saved state; an error without one; returns t" },
  { "beginCrossSection", "t:beginCrossSection(): starts a profile and records the turtle's frame as its first point, so place the turtle there first; each t:add_point() until end_cross_section records one more (its position, and its heading as the curve's direction there; the ring count plays no part); go counter-clockwise around the origin in the xy plane (clockwise turns normals in); profiles share the recording with tubes, so record them before begin_cylinder; returns nothing" },
  { "begin_cross_section", "t:begin_cross_section(): starts a profile and records the turtle's frame as its first point, so place the turtle there first; each t:add_point() until end_cross_section records one more (its position, and its heading as the curve's direction there; the ring count plays no part); go counter-clockwise around the origin in the xy plane (clockwise turns normals in); profiles share the recording with tubes, so record them before begin_cylinder; returns nothing" },
  { "endCrossSection", "t:endCrossSection(): records the turtle's frame as the last point, closes the curve back to the first and returns the profile's number for set_cross_section (1, 2, ... in order; 0 is the unit circle); a point at the place of the one before it, or a last point back at the first, is left out (the curve closes itself); refused for a profile without length, or that encloses no area (there and back along one line with sharp corners; stiffness above 0 with headings across the line bulges it into a lens). Eight points round a circle: set_frame to the first, begin_cross_section, set_frame and add_point for the six between, set_frame to the last, end_cross_section" },
  { "end_cross_section", "t:end_cross_section(): records the turtle's frame as the last point, closes the curve back to the first and returns the profile's number for set_cross_section (1, 2, ... in order; 0 is the unit circle); a point at the place of the one before it, or a last point back at the first, is left out (the curve closes itself); refused for a profile without length, or that encloses no area (there and back along one line with sharp corners; stiffness above 0 with headings across the line bulges it into a lens). Eight points round a circle: set_frame to the first, begin_cross_section, set_frame and add_point for the six between, set_frame to the last, end_cross_section" },
  { "beginCylinder", "t:beginCylinder(): starts a tube at the turtle's frame, its first point and ring; the tube is open at this end, end_cylinder caps the other (a small scale here, set_scale(0.001), shrinks the open end to a point)" },
  { "begin_cylinder", "t:begin_cylinder(): starts a tube at the turtle's frame, its first point and ring; the tube is open at this end, end_cylinder caps the other (a small scale here, set_scale(0.001), shrinks the open end to a point)" },
  { "addPoint", "t:addPoint() or (n): records a point, n rings (a whole number from 1 to 100000, default 5) before it; returns t" },
  { "add_point", "t:add_point() or (n): records a point, n rings (a whole number from 1 to 100000, default 5) before it; returns t" },
  { "endCylinder", "t:endCylinder() or (n): records the last point, n rings (a whole number from 1 to 100000, default 5) before it, and builds the tube, open at its start and capped at its end by a flat fan round a centre vertex; a point at the place of the one before it adds no segment and stands for both (its frame and stiffness, the scale and profile set there or else at the one before, the ring count of the one before), so end_cylinder right after add_point ends the tube at that point; refused with fewer than two points at different places; refused past 4 million vertices: every ring, the first included, times its points, and the cap's centre" },
  { "end_cylinder", "t:end_cylinder() or (n): records the last point, n rings (a whole number from 1 to 100000, default 5) before it, and builds the tube, open at its start and capped at its end by a flat fan round a centre vertex; a point at the place of the one before it adds no segment and stands for both (its frame and stiffness, the scale and profile set there or else at the one before, the ring count of the one before), so end_cylinder right after add_point ends the tube at that point; refused with fewer than two points at different places; refused past 4 million vertices: every ring, the first included, times its points, and the cap's centre" },
  { "getPosition", "t:getPosition(): the turtle's position" },
  { "get_position", "t:get_position(): the turtle's position" },
  { "getHeading", "t:getHeading(): the direction the turtle moves in" },
  { "get_heading", "t:get_heading(): the direction the turtle moves in" },
  { "getUp", "t:getUp(): the turtle's up direction" },
  { "get_up", "t:get_up(): the turtle's up direction" },
  { "getFrame", "t:getFrame(): a copy of the turtle's frame (columns x axis, up, heading, position)" },
  { "get_frame", "t:get_frame(): a copy of the turtle's frame (columns x axis, up, heading, position)" },
  { "getMesh", "t:getMesh(): all tubes in one new mesh; t:getMesh(i): tube i alone, counting from 0 (empty when there is none); refused past 4 million vertices in all" },
  { "mesh", "t:mesh(): all tubes in one new mesh; refused past 4 million vertices in all" },
  { "getNumGC", "t:getNumGC(): the number of tubes built; this name only" },
  { "getNumEndCaps", "t:getNumEndCaps(): the number of tubes built, as getNumGC, each with its end cap; this name only" },
  { "getEndCap", "t:getEndCap(i): the index of tube i's end-cap vertex in the mesh of the last getMesh that held the tube, tubes counting from 0: getMesh() sets every tube's, getMesh(i) tube i's alone (its index in that mesh of one tube); 0 for a tube no getMesh has held yet, -1 for an i that is no tube's; this name only" },
})

add("vertex", {
  { "getPos", "v:getPos(): a copy of the vertex's position" },
  { "get_pos", "v:get_pos(): a copy of the vertex's position" },
  { "setPos", "v:setPos(p) or (x, y, z): moves the vertex; normals stay until m:sync()" },
  { "set_pos", "v:set_pos(p) or (x, y, z): moves the vertex; normals stay until m:sync()" },
  { "p", "v.p: the position; reading gives a copy, so v.p.x = 1 moves nothing: assign v.p = q" },
  { "getN", "v:getN(): a copy of the stored normal" },
  { "get_n", "v:get_n(): a copy of the stored normal" },
  { "n", "v.n: a copy of the stored normal (read only)" },
  { "calculateNormal", "v:calculateNormal(): stores as the vertex's normal the unit sum of the stored normals of the faces around it, (0, 0, 0) without faces; returns nothing: read it afterwards with v:getN() or v.n" },
  { "calculate_normal", "v:calculate_normal(): stores as the vertex's normal the unit sum of the stored normals of the faces around it, (0, 0, 0) without faces; returns nothing: read it afterwards with v:get_n() or v.n" },
  { "getColour", "v:getColour(): the colour as a vec3 of red, green, blue in 0..1" },
  { "get_colour", "v:get_colour(): the colour as a vec3 of red, green, blue in 0..1" },
  { "setColour", "v:setColour(c) or (r, g, b): channels clamped to 0..1; the vec3 form also makes it opaque" },
  { "set_colour", "v:set_colour(c) or (r, g, b): channels clamped to 0..1; the vec3 form also makes it opaque" },
  { "c", "v.c: the colour; reading gives a copy, so v.c.r = 1 changes nothing: assign v.c = vec3(...)" },
  { "setUV", "v:setUV(u, v): sets the texture coordinate; an error for a value not finite" },
  { "set_uv", "v:set_uv(u, v): sets the texture coordinate; an error for a value not finite" },
  { "getAdjacentFace", "v:getAdjacentFace(): a handle of one face that uses the vertex (not valid when none does)" },
  { "get_adjacent_face", "v:get_adjacent_face(): a handle of one face that uses the vertex (not valid when none does)" },
  { "valid", "v.valid: false once the handle has no vertex (its mesh is gone)" },
})

add("face", {
  { "getN", "f:getN(): a copy of the stored face normal" },
  { "get_n", "f:get_n(): a copy of the stored face normal" },
  { "n", "f.n: a copy of the stored face normal (read only)" },
  { "calculateNormal", "f:calculateNormal(): stores as the face's normal the unit normal of its corners' positions, as m:sync() makes it (corners 0, 1, 2 counter-clockwise seen from its side; (0, 0, 0) for a face without area); returns nothing: read it afterwards with f:getN() or f.n" },
  { "calculate_normal", "f:calculate_normal(): stores as the face's normal the unit normal of its corners' positions, as m:sync() makes it (corners 0, 1, 2 counter-clockwise seen from its side; (0, 0, 0) for a face without area); returns nothing: read it afterwards with f:get_n() or f.n" },
  { "v", "f:v(i): a handle of corner i (0, 1 or 2)" },
  { "getV", "f:getV(i): a handle of corner i (0, 1 or 2)" },
  { "valid", "f.valid: false once the handle has no face (mesh gone, or the face split away)" },
})

add("pos", {
  { "flipV", "p:flipV(): moves to the other end of the edge" },
  { "flip_v", "p:flip_v(): moves to the other end of the edge" },
  { "flipE", "p:flipE(): moves to the other edge of the face at the vertex" },
  { "flip_e", "p:flip_e(): moves to the other edge of the face at the vertex" },
  { "flipF", "p:flipF(): moves across the edge to the face on the other side; stays at a border" },
  { "flip_f", "p:flip_f(): moves across the edge to the face on the other side; stays at a border" },
  { "v", "p.v: a handle of the cursor's vertex" },
  { "e", "p.e: the cursor's edge, 0 to 2" },
  { "f", "p.f: a handle of the cursor's face" },
})

add("vertexset", {
  { "all", "for v in s.all do ... end: each vertex handle of the set in turn" },
  { "verts", "for v in s.verts do ... end: each vertex handle of the set in turn" },
})

add("faceset", {
  { "all", "for f in s.all do ... end: each face handle of the set in turn" },
  { "faces", "for f in s.faces do ... end: each face handle of the set in turn" },
})

add("mesh operators", {
  { "jx.vertex", "the class of vertex handles, made by meshes, faces, cursors and the ring queries" },
  { "jx.face", "the class of face handles, made by meshes, vertices and cursors" },
  { "jx.pos", "jx.pos(f, e, v), jx.pos(f, v) or jx.pos(p): a face-edge-vertex cursor; make it again after _extrude, split_edge or subdivision" },
  { "jx.vertexset", "the class of lists of vertex handles: m:select_all_vertices() and the ring queries" },
  { "jx.faceset", "the class of lists of face handles: m:select_all_faces()" },
  { "jx._extrude", "jx._extrude(m, v, width, dir, d): cuts loose the faces within width edges of vertex v (a whole number, at least 1), closes the cut with a wall of new faces and moves the patch, v included, by d * dir (the length of dir counts); (m, v, width, dir, d, scale): puts v at v.p + d * dir and flattens the rest of the patch onto the plane there perpendicular to dir, each vertex's offset from v multiplied by 1 + scale (0 keeps the size, 0.5 makes it half as large again, -0.5 halves it, -1 shrinks it to v); (m, v, d): width 1 along v's stored normal (m:sync() first after moving vertices); returns nothing: v moves with the patch, the handles of the old border stay at the foot of the wall (the patch's new border has no handles), and cursors must be made again" },
  { "jx.splitEdge", "jx.splitEdge(m, p): a new vertex at the midpoint of the cursor's edge (for jx.pos(f, v), the edge of f that ends at v), the two faces on the edge replaced by four around it; returns nothing: the new vertex is the mesh's last, the last handle of m:select_all_vertices(); the two faces' handles become invalid and every cursor, p included, must be made again; an edge on a border is refused" },
  { "jx.split_edge", "jx.split_edge(m, p): a new vertex at the midpoint of the cursor's edge (for jx.pos(f, v), the edge of f that ends at v), the two faces on the edge replaced by four around it; returns nothing: the new vertex is the mesh's last, the last handle of m:select_all_vertices(); the two faces' handles become invalid and every cursor, p included, must be made again; an edge on a border is refused" },
  { "jx.nloop", "jx.nloop(m, v, n): the vertices n edges from v, in order around v" },
  { "jx.getVerticesWithinDistance", "jx.getVerticesWithinDistance(m, v, n): v and every vertex at most n edges from it" },
  { "jx.getVerticesAtDistance", "jx.getVerticesAtDistance(m, v, n): the vertices exactly n edges from v" },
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
