#version 330 core
// Band b lies at x = ((b + 1) / 2 - 2) / bandsNb of the way to the centre,
// less the flowing phase; bands 2k - 1 and 2k share a ring, so each strip
// between bands 2k and 2k + 1 is coloured when k is odd.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in float bandId;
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
uniform bool usesCustomCenter;
uniform float bandsNb;
uniform float curve;
uniform float phaseOffset;
uniform vec4 color;
uniform float frequency;
uniform float mainOpacity;
out vec4 colour;

void main()
{
    vec2 centre = usesCustomCenter ? customCenter : centroidPos;
    int b = int(bandId);
    float alpha = (b / 2) % 2 == 0 ? 0.0 : color.a;
    float x = float((b + 1) / 2 - 2) / bandsNb;
    if (b != 0)
        x -= fract(time * frequency * 0.001 + phaseOffset) / (bandsNb * 0.5);
    x = clamp(x, 0.0, 1.0);
    if (curve > 0.0)
        x = mix(x, sin(acos(1.0 - x)), curve);
    else
        x = mix(x, 1.0 - sin(acos(x)), -curve);
    colour = vec4(color.rgb, alpha * mainOpacity);
    gl_Position = rotatedPosition(mix(vertexPosition, centre, x));
}
