#version 330 core

// composenormalsamples.frag over a clear backdrop, the first layer composed
// into a cleared picture: the same arithmetic with the backdrop's zeros,
// without reading them. A software rasteriser pays a filtered read of the
// backdrop for every pixel.

out vec4 fragColor;

uniform sampler2DMS processedImage;
uniform int samples;
uniform float opacity;

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < samples; ++i)
        sum += texelFetch(processedImage, texel, i);
    vec4 s = roundEven(sum * (1.0 / float(samples)) * 255.0) * (1.0 / 255.0);
    float a = s.a * opacity;
    fragColor = vec4(s.rgb * a, a);
}
