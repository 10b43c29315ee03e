#version 330 core
// One dash per segment flipping over the segment's end onto the next one:
// its edges exchange places on the way.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in float vid;
layout(location = 2) in vec2 nextVertex;
layout(location = 3) in vec2 normal;
layout(location = 4) in vec2 nextNormal;
layout(location = 5) in float sinth;
layout(location = 6) in float nextSinth;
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
uniform vec4 color;
uniform float thickness;
uniform float speed;
uniform int strokes;
uniform float innerPhase;
uniform int path;
uniform float phaseOffset;
uniform float continuityOffset;
uniform int vertCount;

void main()
{
    int n = max(strokes, 1);
    int stroke = instanceID % n;
    int s = stroke - n / 2;
    float strokeOffset = float(s) / float(n) * innerPhase;
    float i = fract(speed * 0.001 * time + phaseOffset + continuityOffset + strokeOffset);
    if (path == 1)
        i = 1.0 - i;
    vec2 target = nextVertex + nextNormal * thickness / sinth;
    vec2 v = vertexPosition + i * (target - vertexPosition);
    if (int(vid) >= vertCount / 2) {
        vec2 nn = normalize(normal + i * (-nextNormal - normal));
        float w0 = thickness / sinth;
        float w1 = thickness / nextSinth;
        v += nn * (w0 + i * (w1 - w0));
    }
    gl_Position = rotatedPosition(v);
}
