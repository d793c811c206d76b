#version 120
// Blinn-Phong shading under the view's directional light 0.

uniform float shininess;
uniform int useVertexColour;

varying vec3 normal;
varying vec3 eyePosition;

void main()
{
    vec3 n = normalize(normal);
    if (!gl_FrontFacing)
        n = -n;
    // Light 0 is directional: its position is a direction in eye space.
    vec3 l = normalize(gl_LightSource[0].position.xyz);
    vec3 v = normalize(-eyePosition);
    vec3 h = normalize(l + v);

    vec4 base = (useVertexColour == 1) ? gl_Color : vec4(1.0);
    float diffuse = max(dot(n, l), 0.0);
    float specular = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), shininess) : 0.0;

    vec3 colour = base.rgb * (0.1 + diffuse * gl_LightSource[0].diffuse.rgb) + vec3(0.6) * specular;
    gl_FragColor = vec4(colour, base.a);
}
