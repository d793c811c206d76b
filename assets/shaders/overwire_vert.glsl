#version 120
// The wire cage over a shaded mesh. Its lines lie exactly on the faces
// they outline, so the depth is pulled a little toward the camera: the
// cage then wins the depth test against its own faces but stays hidden
// behind faces that are really in front of it.

void main()
{
    gl_FrontColor = gl_Color;
    gl_BackColor = gl_Color;
    vec4 p = ftransform();
    p.z -= 0.001 * p.w;
    gl_Position = p;
}
