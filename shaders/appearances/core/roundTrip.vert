#version 330 core
// Copies travel from the outline (scaled by depth) to the centre and back,
// spinning once round the vertical axis and tilting up to 30 degrees.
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
uniform vec4 color;
uniform float thickness;
uniform float depth;
uniform float speed;
uniform int strokes;
uniform int waves;
uniform float innerPhase;
uniform int path;
uniform float phaseOffset;
uniform float continuityOffset;
uniform bool usesCustomCenter;
uniform int vertCount;
out vec4 colour;

float tri(float x)
{
    return max(1.0 - abs(x), 0.0);
}

// Rz turns counter-clockwise by az; Ry squeezes x by cos ay.
vec2 turn(vec2 v, float az, float ay)
{
    v.x *= cos(ay);
    return vec2(v.x * cos(az) - v.y * sin(az), v.x * sin(az) + v.y * cos(az));
}

void main()
{
    const float M_PI = 3.141592654;
    vec2 c = usesCustomCenter ? customCenter : centroidPos;
    int n = max(strokes, 1);
    int wave = instanceID / n;
    int stroke = instanceID % n;
    float waveOffset = float(wave) * 0.5 * innerPhase;
    float strokeOffset = float(stroke) / float(n) * 0.5;
    float p = speed * 0.001 * time + phaseOffset + continuityOffset + waveOffset + strokeOffset
              + float(waves) * 0.00000001;
    float i = tri(2.0 * fract(p) - 1.0);
    colour = vec4(color.rgb, color.a * clamp(tri(strokeOffset), 0.0, 1.0));
    float az = (30.0 * M_PI / 180.0) * tri(2.0 * i - 1.0);
    float ay = 2.0 * M_PI * i;
    if (path == 1) {
        az = -az;
        ay = -ay;
    }
    vec2 v = c + turn((1.0 - i) * depth * (vertexPosition - c), az, ay);
    if (int(vid) >= vertCount / 2)
        v += turn(normal * thickness / sinth, az, ay);
    gl_Position = rotatedPosition(v);
}
