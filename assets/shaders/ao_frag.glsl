#version 120
// Screen-space ambient occlusion over the off-screen frame.
//
// For pairs of samples on opposite sides of a pixel, the pair's mean window
// depth is compared with the pixel's own. Window depth is affine across a
// plane, so a flat surface, however tilted, occludes nothing; a pixel in a
// crease, or just behind a nearer object, sees the mean come closer and is
// darkened. Steps too small to be occluders (the wire cage, pulled a little
// toward the camera, is one) and occluders further away than a few units
// are ignored.

uniform sampler2D texture0;   // depth of the frame
uniform sampler2D texture1;   // colour of the frame
uniform vec2 camerarange;     // near and far plane
uniform vec2 screensize;      // in pixels

const int DIRECTIONS = 8;
const float STRENGTH = 0.7;
const float MIN_STEP = 0.0006;  // in window depth
const float RANGE = 0.03;      // in units of the far distance

// Eye distance over the far distance, from a window depth.
float linearDepth(float z)
{
    float n = camerarange.x;
    float f = camerarange.y;
    return (2.0 * n) / (f + n - z * (f - n));
}

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 texel = vec2(1.0) / screensize;
    float z = texture2D(texture0, uv).x;
    float centre = linearDepth(z);

    float occlusion = 0.0;
    for (int i = 0; i < DIRECTIONS; i++) {
        float angle = 3.14159265 * (float(i) + 0.5) / float(DIRECTIONS);
        float radius = 3.0 + 9.0 * fract(float(i) * 0.618034);
        vec2 offset = vec2(cos(angle), sin(angle)) * radius * texel;
        float z1 = texture2D(texture0, uv + offset).x;
        float z2 = texture2D(texture0, uv - offset).x;
        float mean = 0.5 * (z1 + z2);
        float gap = centre - linearDepth(mean);
        if (z - mean > MIN_STEP && gap < RANGE)
            occlusion += 1.0 - gap / RANGE;
    }
    float ao = 1.0 - STRENGTH * occlusion / float(DIRECTIONS);

    vec4 colour = texture2D(texture1, uv);
    gl_FragColor = vec4(colour.rgb * ao, 1.0);
}
