#version 330 core

// Lays one layer (source) over what lies below it (backdrop) with one of the
// blend modes of a render group.

in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D processedImage;
uniform sampler2D backdropTexture;
uniform int blendMode;
uniform float opacity;
uniform bool msaaCorrection;
uniform vec2 resolution;

const float EPS = 0.00000001;

vec3 rgbToHsl(vec3 c)
{
    float mx = max(c.r, max(c.g, c.b));
    float mn = min(c.r, min(c.g, c.b));
    float l = (mx + mn) * 0.5;
    float d = mx - mn;
    if (d < EPS)
        return vec3(0.0, 0.0, l);
    float s = l < 0.5 ? d / (mx + mn + EPS) : d / (2.0 - mx - mn + EPS);
    float h;
    if (mx == c.r)
        h = (c.g - c.b) / (d + EPS) + (c.g < c.b ? 6.0 : 0.0);
    else if (mx == c.g)
        h = (c.b - c.r) / (d + EPS) + 2.0;
    else
        h = (c.r - c.g) / (d + EPS) + 4.0;
    return vec3(h / 6.0, s, l);
}

float hueToRgb(float p, float q, float t)
{
    t = fract(t);
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

vec3 hslToRgb(vec3 hsl)
{
    if (hsl.y < EPS)
        return vec3(hsl.z);
    float q = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.z * hsl.y;
    float p = 2.0 * hsl.z - q;
    return vec3(hueToRgb(p, q, hsl.x + 1.0 / 3.0), hueToRgb(p, q, hsl.x), hueToRgb(p, q, hsl.x - 1.0 / 3.0));
}

float colourBurn(float s, float b) { return b >= 1.0 ? 1.0 : (s <= 0.0 ? 0.0 : 1.0 - min(1.0, (1.0 - b) / s)); }
float colourDodge(float s, float b) { return b < 0.0 ? 0.0 : (s >= 1.0 ? 1.0 : min(1.0, b / (1.0 - s))); }
float overlay(float s, float b) { return b < 0.5 ? 2.0 * s * b : 1.0 - 2.0 * (1.0 - s) * (1.0 - b); }
float hardLight(float s, float b) { return s < 0.5 ? 2.0 * s * b : 1.0 - 2.0 * (1.0 - s) * (1.0 - b); }
float softLight(float s, float b)
{
    if (s < 0.5)
        return b - (1.0 - 2.0 * s) * b * (1.0 - b);
    if (b < 0.25)
        return b + (2.0 * s - 1.0) * b * ((16.0 * b - 12.0) * b + 3.0);
    return b + (2.0 * s - 1.0) * (sqrt(b) - b);
}
float vividLight(float s, float b)
{
    if (s < 0.5)
        return s <= 0.0 ? 0.0 : max(0.0, 1.0 - min(1.0, (1.0 - b) / (2.0 * s)));
    return s >= 1.0 ? 1.0 : min(1.0, b / (2.0 * (1.0 - s)));
}
float pinLight(float s, float b)
{
    if (2.0 * s - 1.0 >= b)
        return max(0.0, 2.0 * s - 1.0);
    return s >= b * 0.5 ? b : 2.0 * s;
}

#define PER_CHANNEL(f) vec3(f(s.r, b.r), f(s.g, b.g), f(s.b, b.b))

vec3 blend(int mode, vec3 s, vec3 b)
{
    switch (mode) {
    case 0: return s;
    case 1: return min(s, b);
    case 2: return s * b;
    case 3: return PER_CHANNEL(colourBurn);
    case 4: return clamp(s + b - 1.0, 0.0, 1.0);
    case 5: return max(s, b);
    case 6: return s + b - s * b;
    case 7: return PER_CHANNEL(colourDodge);
    case 8: return clamp(s + b, 0.0, 1.0);
    case 9: return PER_CHANNEL(overlay);
    case 10: return PER_CHANNEL(softLight);
    case 11: return PER_CHANNEL(hardLight);
    case 12: return PER_CHANNEL(vividLight);
    case 13: return clamp(2.0 * s + b - 1.0, 0.0, 1.0);
    case 14: return PER_CHANNEL(pinLight);
    case 15: return step(1.0, s + b);
    case 16: return abs(b - s);
    case 17: return b + s - 2.0 * b * s;
    case 18: return b - s;
    case 19: return b / max(s, vec3(EPS));
    case 20: return 1.0 - b;
    case 21: return s * (1.0 - b);
    case 22: { vec3 hb = rgbToHsl(b); return hslToRgb(vec3(rgbToHsl(s).x, hb.y, hb.z)); }
    case 23: { vec3 hb = rgbToHsl(b); return hslToRgb(vec3(hb.x, rgbToHsl(s).y, hb.z)); }
    case 24: { vec3 hs = rgbToHsl(s); return hslToRgb(vec3(hs.x, hs.y, rgbToHsl(b).z)); }
    case 25: { vec3 hb = rgbToHsl(b); return hslToRgb(vec3(hb.x, hb.y, rgbToHsl(s).z)); }
    }
    return vec3(0.0);
}

bool alphaFromBackdrop(int mode)
{
    switch (mode) {
    case 1: case 2: case 3: case 4: case 7: case 9: case 10: case 12:
    case 15: case 18: case 19: case 22: case 23: case 24:
        return true;
    }
    return false;
}

// Multisampled edges leave darkened texels next to empty ones: such a texel
// takes the brightest colour of its neighbours.
vec4 correctedSource(vec4 s)
{
    vec2 texel = 1.0 / resolution;
    int empty = 0;
    int filled = 0;
    vec3 brightest = vec3(0.0);
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            if (x == 0 && y == 0)
                continue;
            vec4 n = texture(processedImage, texCoords + vec2(x, y) * texel);
            if (n == vec4(0.0))
                ++empty;
            else
                ++filled;
            brightest = max(brightest, n.rgb);
        }
    }
    if (empty >= 1 && filled >= 2)
        s.rgb = brightest;
    return s;
}

void main()
{
    vec4 s = texture(processedImage, texCoords);
    vec4 b = texture(backdropTexture, texCoords);
    if (msaaCorrection)
        s = correctedSource(s);
    float a = s.a * opacity;
    vec3 rgb = mix(b.rgb, blend(blendMode, s.rgb, b.rgb), a);
    float alpha = alphaFromBackdrop(blendMode) ? b.a : b.a + a - b.a * a;
    fragColor = vec4(rgb, alpha);
}
