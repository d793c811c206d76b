#version 120
// The window-covering quad of the ambient-occlusion composite.

void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
