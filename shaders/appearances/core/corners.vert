#version 330 core
// A vertex of a corner zone (its curve parameter farther than
// fillPercentage / 2 from the segment's middle) moves onto the chord that
// joins the segment before its nearest Bezier point, at 0.5 + p / 2, to the
// segment after it, at 0.5 - p / 2.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 leftBezier_p0;
layout(location = 2) in vec2 leftBezier_p1;
layout(location = 3) in vec2 leftBezier_p2;
layout(location = 4) in vec2 leftBezier_p3;
layout(location = 5) in vec2 rightBezier_p0;
layout(location = 6) in vec2 rightBezier_p1;
layout(location = 7) in vec2 rightBezier_p2;
layout(location = 8) in vec2 rightBezier_p3;
layout(location = 9) in float smoothValue;
layout(location = 10) in float bezierParametricT;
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
uniform vec4 cornersColor;
uniform float fillPercentage;
uniform float mainOpacity;
out vec4 colour;

vec2 bezier(vec2 p0, vec2 p1, vec2 p2, vec2 p3, float s)
{
    float r = 1.0 - s;
    return r * r * r * p0 + 3.0 * r * r * s * p1 + 3.0 * r * s * s * p2 + s * s * s * p3;
}

void main()
{
    vec2 p = vertexPosition;
    if (smoothValue > 0.5) {
        p = centroidPos;
    } else if (abs(bezierParametricT - 0.5) > fillPercentage * 0.5) {
        float f = clamp(fillPercentage, 0.001, 0.999);
        vec2 lp = bezier(leftBezier_p0, leftBezier_p1, leftBezier_p2, leftBezier_p3, 0.5 + f * 0.5);
        vec2 rp = bezier(rightBezier_p0, rightBezier_p1, rightBezier_p2, rightBezier_p3, 0.5 - f * 0.5);
        vec2 d = normalize(rp - lp);
        p = lp + d * abs(dot(d, vertexPosition - lp));
    }
    colour = vec4(cornersColor.rgb, cornersColor.a * mainOpacity + 0.00001);
    gl_Position = rotatedPosition(p);
}
