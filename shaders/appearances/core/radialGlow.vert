#version 330 core
// One copy of the outline band per instance, grown from the centre (i = 0)
// to the outline (i = 1); strokes of a wave follow one another and fade
// toward the wave's ends.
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
uniform vec4 color;
uniform float thickness;
uniform float speed;
uniform int strokes;
uniform int waves;
uniform float innerPhase;
uniform float phaseOffset;
uniform float continuityOffset;
uniform bool usesCustomCenter;
uniform int vertCount;
out vec4 colour;

void main()
{
    vec2 c = usesCustomCenter ? customCenter : centroidPos;
    // Every copy comes from one instanced draw.
    int instanceID = gl_InstanceID;
    int n = max(strokes, 1);
    int wave = instanceID / n;
    int stroke = instanceID % n;
    int s = stroke - n / 2;
    float waveOffset = float(wave) * 0.5 * innerPhase;
    float strokeOffset = float(s) / float(n) * 0.5;
    float i = fract(speed * 0.001 * time + phaseOffset + continuityOffset + waveOffset + strokeOffset
                    + float(waves) * 0.00000001);
    colour = vec4(color.rgb, color.a * clamp(max(1.0 - abs(strokeOffset), 0.0), 0.0, 1.0));
    vec2 v = c + i * (vertexPosition - c);
    if (int(vid) >= vertCount / 2)
        v += normal * thickness / sinth;
    gl_Position = rotatedPosition(v);
}
