#version 120
// The interpolated colour, unlit.

void main()
{
    gl_FragColor = gl_Color;
}
