#version 330 core

// Last pass of every frame: optional FXAA, then the master opacity.

in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D processedImage;
uniform vec2 resolution;
uniform bool fxaa;
uniform float masterOpacity;

const float SPAN_MAX = 8.0;
const float REDUCE_MUL = 1.0 / 8.0;
const float REDUCE_MIN = 1.0 / 128.0;
const float SUBPIX_SHIFT = 1.0 / 8.0;
const vec3 LUMA = vec3(0.299, 0.587, 0.114);

vec3 antiAliased(vec2 uv, vec2 texel)
{
    // Corners of the pixel, shifted by the sub-pixel offset.
    vec2 nw = uv - texel * (0.5 + SUBPIX_SHIFT);
    vec3 rgbNW = texture(processedImage, nw).rgb;
    vec3 rgbNE = texture(processedImage, nw + vec2(texel.x, 0.0)).rgb;
    vec3 rgbSW = texture(processedImage, nw + vec2(0.0, texel.y)).rgb;
    vec3 rgbSE = texture(processedImage, nw + texel).rgb;
    vec3 rgbM = texture(processedImage, uv).rgb;

    float lumaNW = dot(rgbNW, LUMA);
    float lumaNE = dot(rgbNE, LUMA);
    float lumaSW = dot(rgbSW, LUMA);
    float lumaSE = dot(rgbSE, LUMA);
    float lumaM = dot(rgbM, LUMA);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));

    vec2 dir;
    dir.x = -((lumaNW + lumaNE) - (lumaSW + lumaSE));
    dir.y = ((lumaNW + lumaSW) - (lumaNE + lumaSE));
    float dirReduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * (0.25 * REDUCE_MUL), REDUCE_MIN);
    float rcpDirMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + dirReduce);
    dir = clamp(dir * rcpDirMin, vec2(-SPAN_MAX), vec2(SPAN_MAX)) * texel;

    vec3 rgbA = 0.5 * (texture(processedImage, uv + dir * (1.0 / 3.0 - 0.5)).rgb
                     + texture(processedImage, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 rgbB = rgbA * 0.5 + 0.25 * (texture(processedImage, uv - dir * 0.5).rgb
                                   + texture(processedImage, uv + dir * 0.5).rgb);
    float lumaB = dot(rgbB, LUMA);
    if (lumaB < lumaMin || lumaB > lumaMax)
        return rgbA;
    return rgbB;
}

void main()
{
    vec4 c = texture(processedImage, texCoords);
    if (fxaa)
        c.rgb = antiAliased(texCoords, 1.0 / resolution);
    fragColor = c * masterOpacity;
}
