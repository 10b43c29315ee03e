#version 330 core
// One colour over the shape, turned by the common rotation of the looks.
layout(location = 0) in vec2 vertexPosition;
uniform mat4 P;
uniform float time;
uniform vec2 centroidPos;
uniform vec4 plainColor;
uniform float mainOpacity;
uniform float rotationFrequency;
uniform float rotationPhaseOffset;
uniform bool rotationXActive;
uniform bool rotationYActive;
uniform bool rotationZActive;
uniform bool usesCustomRotationCenter;
uniform vec2 customCenter;
out vec4 colour;

vec2 rotated(vec2 p)
{
    float theta = 6.28318530718 * fract(time * 0.001 * rotationFrequency + rotationPhaseOffset);
    float c = cos(theta);
    float s = sin(theta);
    vec2 centre = usesCustomRotationCenter ? customCenter : centroidPos;
    vec3 v = vec3(p - centre, 0.0);
    // Z first, then Y, then X, on a column vector.
    if (rotationZActive)
        v = vec3(v.x * c - v.y * s, v.x * s + v.y * c, 0.0);
    if (rotationYActive)
        v = vec3(v.x * c - v.z * s, v.y, v.x * s + v.z * c);
    if (rotationXActive)
        v = vec3(v.x, v.y * c + v.z * s, -v.y * s + v.z * c);
    return centre + v.xy;
}

void main()
{
    colour = vec4(plainColor.rgb, plainColor.a * mainOpacity);
    gl_Position = P * vec4(rotated(vertexPosition), 0.0, 1.0);
}
