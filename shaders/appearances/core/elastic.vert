#version 330 core
// A smaller copy of the outline moves round the centre; with the string
// on, the anchors of each Bezier point stay on the unmoved outline and the
// joints meet the moving band. Flags: 1 outer, 2 bis, 4 inner, 8 outline.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 prevPosition;
layout(location = 2) in vec2 nextPosition;
layout(location = 3) in vec2 normal;
layout(location = 4) in float sinth;
layout(location = 5) in float flags;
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
uniform int type;
uniform float thickness;
uniform float speed;
uniform int instances;
uniform float innerPhase;
uniform float phaseOffset;
uniform float continuityOffset;
uniform bool usesCustomCenter;
uniform bool stringToggled;
uniform float rotateRadius;

const float PI = 3.141592654;

vec2 n;
float phase;
float swing;

float tri(float x)
{
    return 1.0 - abs(x);
}

// Turned by -a: clockwise by a.
vec2 turnedBy(vec2 v, float a)
{
    return vec2(v.x * cos(a) + v.y * sin(a), -v.x * sin(a) + v.y * cos(a));
}

vec2 moved(vec2 p, vec2 c)
{
    if (type == 0)
        return (p + c) * 0.5 + rotateRadius * vec2(cos(2.0 * PI * phase), sin(2.0 * PI * phase));
    if (type == 1)
        return c + turnedBy((p + c) * 0.5 - c, swing);
    if (type == 2)
        return p + (c - p) * (tri(2.0 * phase - 1.0) * 0.5 + 0.25);
    return p;
}

vec2 halfOffset(bool bis)
{
    return (bis ? 1.0 : -1.0) * vec2(n.y, -n.x) * thickness * 0.5;
}

// Where the string's side meets the band at v, toward the neighbour a.
vec2 joint(vec2 v, vec2 a, bool bis)
{
    const float eps = 0.00001;
    vec2 vm = v + 0.5 * n * thickness / sinth;
    vec2 q = vm + halfOffset(bis);
    if (curveResolution >= 8)
        return q;
    vec2 d = a - v;
    if (abs(n.x) > eps && abs(d.x) > eps) {
        float m1 = d.y / d.x;
        float m2 = n.y / n.x;
        if (abs(m1 - m2) <= eps)
            return a;
        float x = (q.y - v.y + m1 * v.x - m2 * q.x) / (m1 - m2);
        float y = v.y + m1 * (x - v.x);
        return vec2(clamp(x, min(v.x, a.x), max(v.x, a.x)), clamp(y, min(v.y, a.y), max(v.y, a.y)));
    }
    if (abs(n.x) > eps) {
        float y = q.y + (n.y / n.x) * (v.x - q.x);
        return vec2(v.x, clamp(y, min(v.y, a.y), max(v.y, a.y)));
    }
    return q;
}

void main()
{
    int bits = floatBitsToInt(flags);
    bool outer = (bits & 1) != 0;
    bool bis = (bits & 2) != 0;
    bool inner = (bits & 4) != 0;
    bool outline = (bits & 8) != 0;
    int count = max(instances, 1);
    int stroke = instanceID % count;
    int s = stroke - count / 2;
    float strokeOffset = float(s) / float(count) * innerPhase * 2.0;
    phase = fract(speed * 0.001 * time + phaseOffset + continuityOffset + strokeOffset);
    swing = PI / 6.0 + (-PI / 6.0 - PI / 6.0) * tri(2.0 * phase - 1.0);
    vec2 c = usesCustomCenter ? customCenter : centroidPos;
    vec2 v = moved(vertexPosition, c);
    vec2 nv = moved(nextPosition, c);
    vec2 pv = moved(prevPosition, c);
    n = type == 1 ? turnedBy(normal, swing) : normal;
    if (outer) {
        vec2 d = v - vertexPosition;
        if (length(d) > 0.0)
            n = normalize(d);
    }
    if (!inner && stringToggled)
        v = vertexPosition;
    if (outer && stringToggled) {
        vec2 a1n = bis ? pv : nv;
        vec2 a2n = bis ? nv : pv;
        vec2 ja = joint(v, a1n, bis);
        vec2 jb = joint(v, a2n, !bis);
        if (distance(ja, jb) < 0.001)
            v = inner ? joint(v, a1n, !bis) : v - halfOffset(bis);
        else
            v = inner ? ja : v + halfOffset(bis);
    }
    if (outline)
        v += n * thickness / sinth;
    gl_Position = rotatedPosition(v);
}
