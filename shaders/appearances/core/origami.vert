#version 330 core
// The band folds on a triangle wave of time: f = 0 lies along the outline,
// f = 1 along the fold lines from the segment ends to the centroid. Even
// vertices are the band's inner edge, odd ones its outer edge.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in float vid;
layout(location = 2) in vec2 normal;
layout(location = 3) in float sinth;
layout(location = 4) in vec2 translatePosition;
layout(location = 5) in vec2 translateNormal;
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
uniform float thickness;
uniform float frequency;
uniform float phaseOffset;
uniform int instances;
uniform float innerOffset;
uniform float continuityOffset;

float tri(float x)
{
    return 1.0 - abs(2.0 * x - 1.0);
}

void main()
{
    float o = 2.0 * innerOffset * float(instanceID - 1) / float(max(instances, 1));
    float f = tri(fract(time * 0.001 * frequency + phaseOffset + o + continuityOffset));
    // A crease whose neighbour runs along it would push to infinity.
    float s = abs(sinth) < 0.00001 ? (sinth < 0.0 ? -0.00001 : 0.00001) : sinth;
    vec2 a = translatePosition - translateNormal * (thickness * 0.5) / s;
    vec2 v = mix(vertexPosition, a, f);
    if (int(vid) % 2 == 1) {
        vec2 direction = normalize(mix(normal, translateNormal, f));
        float width = mix(thickness, thickness * 0.5, f);
        v += direction * width / mix(1.0, s, f);
    }
    gl_Position = rotatedPosition(v);
}
