#version 330 core
in vec2 gradientCoord;
out vec4 fragColor;
uniform float colorsProportion;
uniform int gradientMode;
uniform int blendMode;
uniform vec4 gradientColor1;
uniform vec4 gradientColor2;
uniform float mainOpacity;
uniform float maxDistToCenter;

const float TAU = 6.28318530718;

vec3 rgbToOklabCone(vec3 c)
{
    vec3 lms = vec3(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b,
                    0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b,
                    0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
    return sign(lms) * pow(abs(lms), vec3(1.0 / 3.0));
}

vec3 oklabConeToRgb(vec3 l)
{
    vec3 lms = l * l * l;
    return vec3(4.0767416621 * lms.x - 3.3077115913 * lms.y + 0.2309699292 * lms.z,
                -1.2684380046 * lms.x + 2.6097574011 * lms.y - 0.3413193965 * lms.z,
                -0.0041960863 * lms.x - 0.7034186147 * lms.y + 1.7076147010 * lms.z);
}

vec3 rgbToHsv(vec3 c)
{
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

// Primaries smoothed (w^2 (3 - 2w)) before the mix with white.
vec3 hsvToRgbSmooth(vec3 c)
{
    vec3 w = clamp(abs(mod(c.x * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    w = w * w * (3.0 - 2.0 * w);
    return c.z * mix(vec3(1.0), w, c.y);
}

vec3 rgbToLab(vec3 c)
{
    vec3 xyz = mat3(0.4124564, 0.2126729, 0.0193339,
                    0.3575761, 0.7151522, 0.1191920,
                    0.1804375, 0.0721750, 0.9503041) * c;
    // White point (1, 1, 1): the sRGB white's XYZ normalised.
    xyz /= vec3(0.95047, 1.0, 1.08883);
    vec3 f = mix(xyz * 7.787037 + 16.0 / 116.0, pow(max(xyz, 0.0), vec3(1.0 / 3.0)), step(0.008856, xyz));
    return vec3(116.0 * f.y - 16.0, 500.0 * (f.x - f.y), 200.0 * (f.y - f.z));
}

vec3 labToRgb(vec3 lab)
{
    float fy = (lab.x + 16.0) / 116.0;
    vec3 f = vec3(fy + lab.y / 500.0, fy, fy - lab.z / 200.0);
    vec3 xyz = mix((f - 16.0 / 116.0) / 7.787037, f * f * f, step(0.206893, f));
    xyz *= vec3(0.95047, 1.0, 1.08883);
    return mat3(3.2404542, -0.9692660, 0.0556434,
                -1.5371385, 1.8760108, -0.2040259,
                -0.4985314, 0.0415560, 1.0572252) * xyz;
}

vec3 blendRgb(vec3 a, vec3 b, float t)
{
    if (blendMode == 1)
        return oklabConeToRgb(mix(rgbToOklabCone(a), rgbToOklabCone(b), t));
    if (blendMode == 2) {
        vec3 ha = rgbToHsv(a);
        vec3 hb = rgbToHsv(b);
        float dh = hb.x - ha.x;
        dh -= floor(dh + 0.5); // the shorter way round
        vec3 h = vec3(fract(ha.x + dh * t), mix(ha.yz, hb.yz, t));
        return hsvToRgbSmooth(h);
    }
    if (blendMode == 3) {
        vec3 la = rgbToLab(a);
        vec3 lb = rgbToLab(b);
        vec2 lc = mix(vec2(la.x, length(la.yz)), vec2(lb.x, length(lb.yz)), t);
        float ha = atan(la.z, la.y);
        float hb = atan(lb.z, lb.y);
        float dh = hb - ha;
        dh -= TAU * floor(dh / TAU + 0.5);
        float h = ha + dh * t;
        return labToRgb(vec3(lc.x, lc.y * cos(h), lc.y * sin(h)));
    }
    return mix(a, b, t);
}

vec4 blendColors(vec4 a, vec4 b, float t)
{
    return vec4(blendRgb(a.rgb, b.rgb, t), mix(a.a, b.a, t));
}

void main()
{
    vec2 c = gradientCoord;
    float x;
    if (gradientMode == 1) {
        x = length(c);
    } else if (gradientMode == 2) {
        float a = atan(c.y, c.x + 0.0001) / TAU + 0.5;
        float r = length(c);
        float k = abs(0.5 - colorsProportion) * 4.0;
        float w = 0.0015 * (1.0 + k * k) * (1.0 + 1.0 / maxDistToCenter);
        x = clamp(a - smoothstep(1.0 - w / r, 1.0, a), 0.0, 1.0);
    } else if (gradientMode == 3) {
        x = max(abs(c.x), abs(c.y));
    } else if (gradientMode == 4) {
        x = min(abs(c.x), abs(c.y));
    } else {
        x = c.x * 0.5 + 0.5;
    }
    x = clamp(x, 0.0, 1.0);
    float p = colorsProportion;
    vec4 colour;
    if (p < 0.5)
        colour = blendColors(gradientColor1, gradientColor2, pow(x, exp(5.0 - 10.0 * p)));
    else
        colour = blendColors(gradientColor2, gradientColor1, pow(1.0 - x, exp(10.0 * p - 5.0)));
    fragColor = vec4(colour.rgb, colour.a * mainOpacity);
}
