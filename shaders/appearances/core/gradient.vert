#version 330 core
// Gradient coordinates: the offset from the centroid turned clockwise by
// the gradient's angle, scaled so the farthest outline point lies at 1.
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
uniform float gradientAngle;
uniform float maxDistToCenter;
out vec2 gradientCoord;

void main()
{
    float t = gradientAngle * 6.28318530718;
    vec2 d = vertexPosition - centroidPos;
    vec2 q = vec2(d.x * cos(t) + d.y * sin(t), -d.x * sin(t) + d.y * cos(t));
    gradientCoord = q / maxDistToCenter;
    gl_Position = rotatedPosition(vertexPosition);
}
