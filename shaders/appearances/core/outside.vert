#version 330 core
// A band from the outline (ring 1, opaque) to the inner ring pulled toward
// the centre by the fill percentage (transparent).
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 smoothVector;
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
uniform vec4 outsideColor;
uniform float fillPercentage;
uniform float mainOpacity;
uniform bool usesCustomCenter;
out vec4 colour;
out vec2 smoothCoord;

void main()
{
    vec2 centre = usesCustomCenter ? customCenter : centroidPos;
    colour = vec4(outsideColor.rgb, outsideColor.a * mainOpacity);
    vec2 p = smoothVector.x > 0.5 ? vertexPosition : mix(vertexPosition, centre, fillPercentage);
    smoothCoord = smoothVector;
    gl_Position = rotatedPosition(p);
}
