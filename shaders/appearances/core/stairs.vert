#version 330 core
// The cell coordinates: the shape's extent about its centroid, turned by
// -stairsAngle radians, in 0..1 over the square that holds the shape.
layout(location = 0) in vec2 vertexPosition;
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
uniform vec4 stairsColor;
uniform float stairsAngle;
uniform float mainOpacity;
uniform float maxDistToCenter;
out vec2 stairsCoords;
out vec4 colour;

void main()
{
    float c = cos(stairsAngle);
    float s = sin(stairsAngle);
    vec2 d = (vertexPosition - centroidPos) / maxDistToCenter;
    stairsCoords = vec2(c * d.x + s * d.y, -s * d.x + c * d.y) * 0.5 + 0.5;
    colour = vec4(stairsColor.rgb, stairsColor.a * mainOpacity);
    gl_Position = rotatedPosition(vertexPosition);
}
