#version 330 core
// Five vertices per outline sample and ring. A vertex may slide along its
// segment (forward: from its sample toward the next one; backward: from
// the previous sample toward its own) so that a stroke can end anywhere;
// its colour and its place along the stroke (linePos) go to the fragment
// stage. Ring 1 (vid > outlineSize) is pushed along the normals.
layout(location = 0) in vec2 prevPos;
layout(location = 1) in vec2 curPos;
layout(location = 2) in vec2 nextPos;
layout(location = 3) in vec2 prevNormal;
layout(location = 4) in vec2 curNormal;
layout(location = 5) in vec2 nextNormal;
layout(location = 6) in float prevSinth;
layout(location = 7) in float curSinth;
layout(location = 8) in float nextSinth;
layout(location = 9) in float vid;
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
uniform float continuityOffset;
uniform float linesThickness;
uniform float linesLength;
uniform float linesRevolutionFrequency;
uniform vec4 linesColor;
uniform float phaseOffset;
uniform float repeatDepth;
uniform float repeatScaleFactor;
uniform int repeatInstancesNumber;
uniform int linesDashesNumber;
uniform float linesRepeatDephase;
uniform int linesMode;
uniform bool linesClockwisePath;
uniform bool usesCustomCenter;
out vec4 colour;
out float linePos;

const vec4 transparent = vec4(0.0);

vec2 pos;
vec2 nrm;
float sth;

void slideForward(float t, float n)
{
    float x = fract(t * n);
    pos = mix(curPos, nextPos, x);
    nrm = mix(curNormal, nextNormal, x);
    sth = mix(curSinth, nextSinth, x);
}

void slideBackward(float t, float n)
{
    float x = fract(t * n);
    pos = mix(prevPos, curPos, x);
    nrm = mix(prevNormal, curNormal, x);
    sth = mix(prevSinth, curSinth, x);
}

float tri(float p)
{
    return max(1.0 - abs(2.0 * p - 1.0), 0.0);
}

// Keeps a phase off an exact sample and off 0.
float offSample(float p, float invN)
{
    if (mod(p, invN) < 0.001)
        p += 0.001;
    if (p >= 1.0)
        p = 0.001;
    return p;
}

// Dashes travelling round the outline; returns the repeat position.
float travellingDashes(float omega, bool cw)
{
    int D = max(linesDashesNumber, 1);
    float N = float(max(outlineSize / 5, 1));
    float invN = 1.0 / N;
    int g = int(vid) - 1;
    float u = float((g / 5) % int(N)) / N;
    int j = g % 5;
    float L = abs(linesLength) / float(D);
    float phi = fract(time * 0.001 * omega + phaseOffset + continuityOffset);
    phi = fract(phi + (float(instanceID % D) + linesRepeatDephase * float(instanceID / D)) / float(D));
    phi = phi * 0.999 + 0.0005;
    float psi = fract(phi - L);
    psi = offSample(psi, invN);
    phi = offSample(phi, invN);
    linePos = phi > u ? 1.0 + (u - phi) / L : 1.0 - (1.0 - (u - phi)) / L;
    if (!cw)
        linePos = 1.0 - linePos;
    bool lit = (phi > L && phi - u < L && u < phi) || (phi < L && (u < phi || 1.0 - u < L - phi));
    colour = lit ? linesColor : transparent;
    bool headHere = u < phi && phi < u + invN;
    bool tailHere = u < psi && psi < u + invN;
    float before = fract(u - invN);
    bool headBefore = phi > before && (phi < u || before + 0.0001 > 1.0 - invN);
    bool tailBefore = psi > before && (psi < u || before + 0.0001 > 1.0 - invN);
    bool front = j == 3 || j == 4;
    bool back = j == 0 || j == 1;
    if (L > invN && L < 1.0 - invN) {
        if (headHere && front) {
            slideForward(phi, N);
            linePos = cw ? 1.0 : 0.0;
            if (j == 4)
                colour = transparent;
        } else if (tailHere && front) {
            slideForward(psi, N);
            linePos = cw ? 0.0 : 1.0;
            colour = j == 3 ? transparent : linesColor;
        }
    } else if (L >= 1.0 - invN && L > invN) {
        if (headHere && front) {
            slideForward(phi, N);
            linePos = cw ? 1.0 : 0.0;
            if (j == 4)
                colour = transparent;
        } else if (tailBefore && back) {
            slideBackward(psi, N);
            linePos = cw ? 0.0 : 1.0;
            if (j == 0)
                colour = transparent;
        }
    } else {
        if (tailHere && front) {
            slideForward(psi, N);
            linePos = cw ? 0.0 : 1.0;
            colour = j == 3 ? transparent : linesColor;
        } else if (headBefore && back) {
            slideBackward(phi, N);
            linePos = cw ? 1.0 : 0.0;
            colour = j == 1 ? transparent : linesColor;
        }
    }
    return float(instanceID / D) / float(max(repeatInstancesNumber, 1));
}

// A stroke running forth and back inside every Bezier segment.
float segmentStroke(float omega)
{
    int span = max(curveResolution, 1);
    int g = int(vid - 1.0);
    int unit = (g / 5) % span;
    int j = g % 5;
    // The first vertices of a segment's first sample close the segment
    // before it.
    if (unit == 0 && (j == 0 || j == 1)) {
        unit = span;
        j += 5;
    }
    float up = float(unit) / float(span);
    float step = 1.0 / float(span);
    float x = float(instanceID) / float(max(repeatInstancesNumber, 1));
    if (abs(linesLength) < 0.00001) {
        pos = vec2(0.0);
        colour = transparent;
        linePos = 0.0;
        return x;
    }
    float phase = time * omega * 0.001 + phaseOffset + continuityOffset + linesRepeatDephase * float(instanceID);
    float p0 = fract(phase) * 0.999 + 0.0005;
    float p1 = fract(phase - linesLength * 0.5) * 0.999 + 0.0005;
    if (p0 == 0.5)
        p0 += 0.0001;
    if (p1 == 0.5)
        p1 += 0.0001;
    float t0 = tri(p0);
    float t1 = tri(p1);
    bool forth = p0 < 0.5 && p1 < 0.5;
    bool back = p0 > 0.5 && p1 > 0.5;
    bool headFirst = t0 >= t1;
    bool frontHead = up <= t0 && t0 <= up + step;
    bool frontTail = up <= t1 && t1 <= up + step;
    bool backTail = up - step <= t1 && t1 <= up;
    bool frontRole = j == 3 || j == 4;
    bool backRole = j == 0 || j == 1;
    bool extraRole = j == 5 || j == 6;
    float w = fract(t0 * float(span));
    colour = transparent;
    linePos = 0.0;
    if (forth && frontHead && frontRole) {
        slideForward(t0, float(span));
        colour = j == 3 ? linesColor : transparent;
        linePos = j == 3 ? 1.0 : 0.0;
    } else if (forth && frontTail && frontRole) {
        slideForward(t1, float(span));
        colour = j == 4 ? linesColor : transparent;
    } else if (forth && frontHead && frontTail) {
        slideForward(t1, float(span));
        colour = j == 2 ? linesColor : transparent;
    } else if (back && frontHead && frontRole) {
        slideForward(t0, float(span));
        colour = j == 4 ? linesColor : transparent;
        linePos = j == 4 ? 1.0 : 0.0;
    } else if (back && backTail && (backRole || extraRole)) {
        slideBackward(t1, float(span));
        colour = (j == 0 || j == 5) ? linesColor : transparent;
    } else if ((forth && t0 >= up && t1 <= up) || (back && t0 <= up && t1 >= up)) {
        colour = linesColor;
        linePos = forth ? 1.0 - (t0 - up) / linesLength : 1.0 - (up - t0) / linesLength;
    } else if (p0 < 0.5 && p1 > 0.5 && (up < t0 || up < t1 || (!headFirst && backTail && backRole))) {
        colour = linesColor;
        linePos = up < t0 ? 1.0 - (t0 - up) / linesLength : 1.0 - ((up - t0) + 2.0 * t0) / linesLength;
        if (frontHead && frontRole) {
            slideForward(t0, float(span));
            if (headFirst) {
                colour = j == 3 ? linesColor : transparent;
                linePos = j == 3 ? 1.0 : 0.0;
            } else {
                linePos = j == 3 ? 1.0 : 1.0 - ((up + step * w - t0) + 2.0 * t0) / linesLength;
            }
        } else if (!headFirst && backTail && backRole) {
            slideBackward(t1, float(span));
            colour = j == 0 ? linesColor : transparent;
            linePos = 0.0;
        } else if (!headFirst && frontTail && (backRole || unit == span - 1)) {
            slideForward(t1, float(span));
            colour = j == 0 ? linesColor : transparent;
            linePos = 0.0;
        }
    } else if (p0 > 0.5 && p1 < 0.5
               && (up > t0 || up > t1 || (frontHead && frontRole) || (frontHead && frontTail && headFirst)
                   || (headFirst && frontTail && frontRole))) {
        colour = linesColor;
        linePos = up > t0 ? 1.0 - (up - t0) / linesLength : 1.0 - ((t0 - up) + 2.0 * (1.0 - t0)) / linesLength;
        if (frontHead && !headFirst && frontRole) {
            slideForward(t0, float(span));
            if (j == 4) {
                linePos = 1.0;
            } else {
                colour = transparent;
                linePos = 0.0;
            }
        } else if (frontHead && headFirst && frontRole) {
            slideForward(t0, float(span));
            linePos = j == 4 ? 1.0 : 1.0 - ((t0 - (up + step * w)) + 2.0 * (1.0 - t0)) / linesLength;
        } else if (frontHead && frontTail && headFirst) {
            slideForward(t1, float(span));
            if (j != 2)
                colour = transparent;
            linePos = 0.0;
        } else if (headFirst && frontTail && frontRole) {
            slideForward(t1, float(span));
            if (j != 4)
                colour = transparent;
            linePos = 0.0;
        }
    }
    return x;
}

// Every Bezier segment filled from its start up to a point running forth
// and back.
float segmentFill(float omega, bool cw)
{
    int span = max(curveResolution, 1);
    int g = int(vid - 1.0);
    int unit = (g / 5) % span;
    int j = g % 5;
    if (unit == 0 && (j == 0 || j == 1)) {
        unit = span;
        j += 5;
    }
    float up = float(unit) / float(span);
    float step = 1.0 / float(span);
    float t = tri(fract(time * omega * 0.001 + phaseOffset + continuityOffset
                        + linesRepeatDephase * float(instanceID))) * 0.999 + 0.0005;
    if (t == 0.5)
        t += 0.0001;
    linePos = 1.0 - max((t - up) * (cw ? 1.0 : -1.0), 0.0);
    vec4 insideColour = cw ? linesColor : transparent;
    vec4 outsideColour = cw ? transparent : linesColor;
    if (up <= t) {
        bool here = t <= up + step;
        colour = (j == 4 && here) ? outsideColour : insideColour;
        if (here && j >= 3) {
            slideForward(t, float(span));
            linePos = 1.0;
        }
    } else {
        colour = outsideColour;
    }
    return float(instanceID) / float(max(repeatInstancesNumber, 1));
}

void main()
{
    pos = curPos;
    nrm = curNormal;
    sth = curSinth;
    bool cw = linesClockwisePath;
    float omega = cw ? linesRevolutionFrequency : -linesRevolutionFrequency;
    float x;
    if (linesMode == 1)
        x = segmentStroke(omega);
    else if (linesMode == 2)
        x = segmentFill(omega, cw);
    else
        x = travellingDashes(omega, cw);
    vec2 centre = usesCustomCenter ? customCenter : centroidPos;
    pos = mix(pos, centre, clamp(x * repeatDepth, 0.0, 1.0));
    if (int(vid) >= outlineSize + 1 && colour != transparent) {
        float s = repeatScaleFactor > 0.0 ? 1.0 - x * repeatScaleFactor : -x * repeatScaleFactor + repeatScaleFactor + 1.0;
        // The backend keeps sinth above 1e-5; a mix of two such values too.
        pos += nrm * linesThickness * s / max(sth, 0.00001);
    }
    gl_Position = rotatedPosition(pos);
}
