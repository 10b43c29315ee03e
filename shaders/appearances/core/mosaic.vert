#version 330 core
// Each wedge's three vertices carry its tile number; the level walks
// through the table, one 0.4 step ahead per tile.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in float tileID;
layout(location = 2) in float isCenterPoint;
uniform mat4 P;
uniform float time;
uniform vec2 centroidPos;
uniform float rotationFrequency;
uniform float rotationPhaseOffset;
uniform bool rotationXActive;
uniform bool rotationYActive;
uniform bool rotationZActive;
uniform bool usesCustomRotationCenter;
uniform vec2 customCenter;

// The common turn of the looks: Z first, then Y, then X, about the custom
// centre or the centroid.
vec4 rotatedPosition(vec2 p)
{
    float theta = 6.28318530718 * fract(time * 0.001 * rotationFrequency + rotationPhaseOffset);
    float c = cos(theta);
    float s = sin(theta);
    vec2 centre = usesCustomRotationCenter ? customCenter : centroidPos;
    vec3 v = vec3(p - centre, 0.0);
    if (rotationZActive)
        v = vec3(v.x * c - v.y * s, v.x * s + v.y * c, 0.0);
    if (rotationYActive)
        v = vec3(v.x * c - v.z * s, v.y, v.x * s + v.z * c);
    if (rotationXActive)
        v = vec3(v.x, v.y * c + v.z * s, -v.y * s + v.z * c);
    return P * vec4(centre + v.xy, 0.0, 1.0);
}
uniform vec4 mosaicColor;
uniform float mosaicSparkleFrequency;
uniform float phaseOffset;
uniform float mainOpacity;
uniform bool usesCustomCenter;
uniform int tilesNumber;
out vec4 colour;

const float levels[8] = float[8](1.0, 0.8, 0.9, 0.5, 0.8, 0.7, 0.9, 0.7);

// The table of 96 levels is the eight above repeated; the index wraps into
// it whatever the sign of t or the number of tiles.
float level(float i)
{
    int k = int(mod(i, 96.0));
    return levels[k % 8];
}

void main()
{
    vec2 centre = usesCustomCenter ? customCenter : centroidPos;
    vec2 p = isCenterPoint > 0.0 ? centre : vertexPosition;
    float t = tileID * 0.4 + time * 0.001 * mosaicSparkleFrequency * 2.0 + phaseOffset;
    float i = floor(t);
    float x = smoothstep(0.0, 1.0, t - i);
    float l = mix(level(i), level(i + 1.0), x);
    colour = vec4(mosaicColor.rgb, mosaicColor.a * l * mainOpacity);
    gl_Position = rotatedPosition(p);
}
