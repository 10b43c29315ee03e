#version 330 core
// The swipe coordinate runs from swipeSmooth on the +x side of the frame
// turned by swipeAngle to 1 on its -x side: over the shape's own extent, or
// over the whole output in global mode.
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
uniform vec2 resolution;
uniform vec4 swipeColor;
uniform float swipeAngle;
uniform bool swipeGlobal;
uniform float swipeSmooth;
uniform float mainOpacity;
uniform float maxDistToCenter;
out float swipeCoord;
out vec4 colour;

void main()
{
    mat2 rot = mat2(cos(swipeAngle), -sin(swipeAngle), sin(swipeAngle), cos(swipeAngle));
    float scale = 0.5 - swipeSmooth * 0.5;
    float base = 0.5 + swipeSmooth * 0.5;
    if (swipeGlobal) {
        vec2 n = rot * vertexPosition;
        float ratio = max(resolution.x, resolution.y) / min(resolution.x, resolution.y);
        swipeCoord = -n.x / sqrt(1.0 + ratio * ratio) * scale + base;
    } else {
        vec2 n = rot * (vertexPosition - centroidPos);
        swipeCoord = (-n.x / maxDistToCenter) * scale + base;
    }
    colour = vec4(swipeColor.rgb, swipeColor.a * mainOpacity);
    gl_Position = rotatedPosition(vertexPosition);
}
