#version 330 core

// Reads a texture holding frames of one pixel layout and writes RGBA8 texels
// in another. Layout numbers: 0 RGBA, 1 BGRA, 2 ARGB, 3 ABGR, 4 UYVY, 5 YUYV
// (the last two packed 4:2:2, two pixels per texel).

in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D processedImage;
uniform int srcFormat;
uniform int dstFormat;

const int RGBA = 0;
const int BGRA = 1;
const int ARGB = 2;
const int ABGR = 3;
const int UYVY = 4;
const int YUYV = 5;

vec4 yuvToRgba(float y, float u, float v)
{
    float yy = 1.1643 * (y - 0.0625);
    float uu = u - 0.5;
    float vv = v - 0.5;
    return vec4(yy + 1.5958 * vv,
                yy - 0.39173 * uu - 0.81290 * vv,
                yy + 2.017 * uu,
                1.0);
}

vec4 decode(vec2 uv)
{
    if (srcFormat == UYVY || srcFormat == YUYV) {
        vec2 macro = uv * vec2(textureSize(processedImage, 0));
        vec4 t = texelFetch(processedImage, ivec2(floor(macro)), 0);
        float u, v, y0, y1;
        if (srcFormat == UYVY) {
            u = t.r; y0 = t.g; v = t.b; y1 = t.a;
        } else {
            y0 = t.r; u = t.g; y1 = t.b; v = t.a;
        }
        float y = fract(macro.x) < 0.4 ? y0 : y1;
        return yuvToRgba(y, u, v);
    }
    vec4 s = texture(processedImage, uv);
    if (srcFormat == BGRA)
        return s.bgra;
    if (srcFormat == ABGR)
        return s.abgr;
    if (srcFormat == ARGB)
        return s.gbar;
    return s;
}

vec4 encode(vec4 c)
{
    if (dstFormat == BGRA)
        return c.bgra;
    if (dstFormat == ABGR)
        return c.abgr;
    if (dstFormat == ARGB)
        return c.argb;
    return c;
}

void main()
{
    fragColor = encode(decode(texCoords));
}
