#version 330 core
// The output's generated test card, faded on its soft edges like the image
// (the same fade as projection.frag).
in vec2 texCoords;
in vec2 localCoords;
uniform vec3 testGridColor;
uniform vec2 resolution;
out vec4 fragColor;

// The soft edges, each side packed (bottom, left, top, right): a side's
// ramp rises from its edge over its overlapping ratio, S-shaped by its
// curve exponent; a pixel takes the smallest of the four, raised to the
// inverse of the gamma correction. The blitter draws the part of the grid
// that lies outside every band with the fade turned off.
uniform bool edgeBlendingEnabled;
uniform vec4 overlappingRatio;
uniform bvec4 edgeBlendingDirectionEnabled;
uniform vec4 edgeBlendingCurve;
uniform float gammaCorrection;

float edgeFade()
{
    // How far the pixel lies from each edge, in fractions of the output.
    vec4 x = vec4(localCoords.y, localCoords.x, 1.0 - localCoords.y, 1.0 - localCoords.x);
    // 0 on the edge and beyond it, 1 from the ratio on (a ratio of 0 too).
    vec4 t = clamp(x / max(overlappingRatio, vec4(1e-30)), 0.0, 1.0);
    vec4 a = 0.5 * pow(2.0 * min(t, 1.0 - t), edgeBlendingCurve);
    vec4 s = mix(a, 1.0 - a, step(0.5, t));
    s = mix(vec4(1.0), s, vec4(edgeBlendingDirectionEnabled));
    return pow(min(min(s.x, s.y), min(s.z, s.w)), 1.0 / gammaCorrection);
}

// Rectangles in quarters of the cell's width and fifths of its height.
float inRect(vec2 q, vec4 r)
{
    return (q.x >= r.x && q.x <= r.z && q.y >= r.y && q.y <= r.w) ? 1.0 : 0.0;
}

float glyph(int g, vec2 cell)
{
    vec2 q = vec2(cell.x * 4.0, cell.y * 5.0);
    float s = 0.0;
    if (g == 0) s = inRect(q, vec4(0, 0, 3, 5)) + inRect(q, vec4(1, 1, 2, 4));
    else if (g == 1) s = inRect(q, vec4(1, 0, 2, 5));
    else if (g == 2) s = inRect(q, vec4(0, 0, 3, 5)) + inRect(q, vec4(0, 3, 2, 4)) + inRect(q, vec4(1, 1, 3, 2));
    else if (g == 3) s = inRect(q, vec4(0, 0, 3, 5)) + inRect(q, vec4(0, 3, 2, 4)) + inRect(q, vec4(0, 1, 2, 2));
    else if (g == 4) s = inRect(q, vec4(0, 1, 2, 5)) + inRect(q, vec4(1, 2, 2, 5)) + inRect(q, vec4(2, 0, 3, 3));
    else if (g == 5) s = inRect(q, vec4(0, 0, 3, 5)) + inRect(q, vec4(1, 3, 3, 4)) + inRect(q, vec4(0, 1, 2, 2));
    else if (g == 6) s = inRect(q, vec4(0, 0, 3, 5)) + inRect(q, vec4(1, 3, 3, 4)) + inRect(q, vec4(1, 1, 2, 2));
    else if (g == 7) s = inRect(q, vec4(0, 0, 3, 5)) + inRect(q, vec4(0, 0, 2, 4));
    else if (g == 8) s = inRect(q, vec4(0, 0, 3, 5)) + inRect(q, vec4(1, 1, 2, 2)) + inRect(q, vec4(1, 3, 2, 4));
    else if (g == 9) s = inRect(q, vec4(0, 0, 3, 5)) + inRect(q, vec4(1, 3, 2, 4)) + inRect(q, vec4(0, 1, 2, 2));
    else if (g == 10) s = inRect(q, vec4(1, 0, 2, 1)); // decimal point
    else if (g == 11) s = inRect(q, vec4(0, 2, 3, 3)); // minus
    return mod(s, 2.0);
}

// The integer part of value, its units digit in the character right of
// origin; larger numbers extend to the left.
float printValue(vec2 p, vec2 origin, vec2 size, float value)
{
    const float maxDigits = 1.0;
    vec2 c = (p - origin) / size;
    if (c.y < 0.0 || c.y >= 1.0)
        return 0.0;
    float position = maxDigits - floor(c.x);
    float v = abs(value);
    float highest = v >= 1.0 ? floor(log(v) / log(10.0) + 0.0001) : 0.0;
    int g = -1;
    if (position > highest) {
        if (value < 0.0 && position == highest + 1.0)
            g = 11;
    } else if (position >= 0.0) {
        g = int(mod(floor(0.0001 + v / pow(10.0, position)), 10.0));
    }
    if (g < 0)
        return 0.0;
    return glyph(g, vec2(fract(c.x), c.y));
}

float crossShape(vec2 p, float w, float r)
{
    vec2 a = abs(p);
    return length(a - min(a.x + a.y, w) * 0.5) - r;
}

vec3 testCard(vec2 tc)
{
    if (tc.x < 0.0 || tc.y < 0.0 || tc.x > 1.0 || tc.y > 1.0)
        return vec3(0.0);
    vec2 res = max(resolution, vec2(1.0));
    vec2 uv = 2.0 * tc - 1.0;
    uv.x *= res.x / res.y;
    float thk = 4.001 / res.y;
    float aa = thk * 0.5;
    float radius = 0.5 - aa;

    vec2 c = fract(0.5 * uv - vec2(0.5)) - vec2(0.5);
    float circles = 1.0 - smoothstep(0.0, aa, abs(length(c) - radius) - thk * 0.1);

    vec2 q = 2.0 * tc - 1.0;
    float diag1 = 1.0 - smoothstep(0.0, 2.0 * aa, abs(q.x + q.y) - thk * 0.25);
    float diag2 = 1.0 - smoothstep(0.0, 2.0 * aa, abs(q.y - q.x) - thk * 0.25);

    vec2 thick = smoothstep(vec2(0.0), vec2(aa), abs(fract(uv) - 0.5) - (0.5 - thk));
    vec2 fine2 = smoothstep(vec2(0.0), vec2(4.0 * aa), abs(fract(4.0 * uv) - 0.5) - (0.5 - 2.0 * thk));
    float fine = fine2.x + fine2.y;

    vec2 glyphSize = vec2(0.05, 0.05);
    float digits = printValue(uv, vec2(-0.2, 0.5), glyphSize, res.x) + printValue(uv, vec2(0.2, 0.5), glyphSize, res.y);
    float x = 1.0 - smoothstep(0.0, aa, crossShape(uv - vec2(0.0, 0.515), 0.03, 0.003));

    float tiles = step(0.5, fract(2.0 * uv.x + 0.5 * floor(4.0 * uv.y)));
    vec3 background = vec3(0.89 * (1.0 - 0.075 * tiles));
    vec3 colour = background - vec3(circles + digits + x + diag1 + diag2);
    return mix(colour, testGridColor, clamp(fine * 0.666 + thick.x + thick.y, 0.0, 1.0));
}

void main()
{
    vec4 texel = vec4(testCard(texCoords), 1.0);
    if (edgeBlendingEnabled)
        texel.rgb *= edgeFade();
    fragColor = texel;
}
