#version 330 core

// Reads a texture holding frames of one pixel layout and writes RGBA8 texels
// in another. Layout numbers: 0 RGBA, 1 BGRA, 2 ARGB, 3 ABGR, 4 UYVY, 5 YUYV
// (packed 4:2:2, two pixels per texel), 6 NV12, 7 YUV420P, 8 P010,
// 9 YUV420P10 (planar 4:2:0: luma in processedImage, chroma in chromaImage,
// as Cb Cr pairs or Cb alone with Cr in crImage), 10 YUV422P, 11 YUV422P10
// (planar 4:2:2, chroma at half width only). yuvMatrix takes the planes'
// sampled values (Y, Cb, Cr, 1) to RGB: it holds the bit depth, the range and
// the colour matrix of the frame.

in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D processedImage;
uniform sampler2D chromaImage;
uniform sampler2D crImage;
uniform mat4 yuvMatrix;
uniform int srcFormat;
uniform int dstFormat;

const int RGBA = 0;
const int BGRA = 1;
const int ARGB = 2;
const int ABGR = 3;
const int UYVY = 4;
const int YUYV = 5;
const int NV12 = 6;
const int YUV420P = 7;
const int P010 = 8;
const int YUV420P10 = 9;
const int YUV422P = 10;
const int YUV422P10 = 11;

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
    if (srcFormat >= NV12 && srcFormat <= YUV422P10) {
        // Each pixel takes the chroma sample of its block (2x2, or 2x1 for
        // 4:2:2), as FFmpeg's own conversion to RGB does: no blur across
        // colour edges.
        ivec2 size = textureSize(processedImage, 0);
        ivec2 pixel = clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1);
        float y = texelFetch(processedImage, pixel, 0).r;
        ivec2 block = srcFormat >= YUV422P ? ivec2(pixel.x / 2, pixel.y) : pixel / 2;
        vec2 c = (srcFormat == NV12 || srcFormat == P010)
                     ? texelFetch(chromaImage, block, 0).rg
                     : vec2(texelFetch(chromaImage, block, 0).r, texelFetch(crImage, block, 0).r);
        return vec4(clamp((yuvMatrix * vec4(y, c, 1.0)).rgb, 0.0, 1.0), 1.0);
    }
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
