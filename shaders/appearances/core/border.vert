#version 330 core
// The band along the outline: ring 1 (vid >= outlineSize) is pushed along
// the normal by the thickness over sinth where the band is visible; each
// instance is pulled toward the repeat centre and thinned.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in float vid;
layout(location = 2) in vec2 normal;
layout(location = 3) in float sinth;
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
uniform int instanceID;
uniform int curveResolution;
uniform int outlineSize;
uniform int borderMode;
uniform float borderThickness;
uniform float borderSwitchFrequency;
uniform float phaseOffset;
uniform float repeatDepth;
uniform float innerOffset;
uniform float repeatScaleFactor;
uniform int repeatInstancesNumber;
uniform bool usesCustomCenter;
out float visibility;

void main()
{
    vec2 repeatCentre = usesCustomCenter ? customCenter : centroidPos;
    float f = borderSwitchFrequency * 0.001;
    int size = max(outlineSize, 1);
    int k = int(vid) % size;
    float x = float(instanceID) / float(max(repeatInstancesNumber, 1));
    float b = 1.0;
    int segment = ((k - 1 + size) % size) / 2;
    int res = max(curveResolution, 1);
    if (borderMode == 1) {
        float phi = fract(time * f + phaseOffset + innerOffset * x);
        b = phi > 0.5 ? 1.0 : 0.0;
    } else if (borderMode == 2) {
        float phi = fract(time * f + phaseOffset + innerOffset * x);
        int m = segment + (phi < 0.5 ? 0 : res);
        b = (m % (2 * res)) < res ? 1.0 : 0.0;
    } else if (borderMode == 3) {
        float phi = fract(time * f * 0.5 + phaseOffset + innerOffset * x);
        int m = segment + int(phi / 0.25) * res;
        b = (m % (4 * res)) < res ? 1.0 : 0.0;
    }
    vec2 p = mix(vertexPosition, repeatCentre, clamp(x * repeatDepth, 0.0, 1.0));
    if (int(vid) >= outlineSize && b >= 0.5) {
        float s = repeatScaleFactor > 0.0 ? 1.0 - x * repeatScaleFactor : -x * repeatScaleFactor + repeatScaleFactor + 1.0;
        p += normal * borderThickness * s / sinth;
    }
    visibility = b;
    gl_Position = rotatedPosition(p);
}
