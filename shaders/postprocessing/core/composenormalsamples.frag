#version 330 core

// composenormal.frag's compose of a layer read straight from its
// multisampled image: each texel is the mean of its samples, rounded to the
// eight bits a resolve into the layer's texture would store, so that the
// result is that of the resolve and the normal compose after it, with no
// resolved copy written and read again.

in vec2 texCoords;
out vec4 fragColor;

uniform sampler2DMS processedImage;
uniform sampler2D backdropTexture;
uniform int samples;
uniform float opacity;

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < samples; ++i)
        sum += texelFetch(processedImage, texel, i);
    // Rounded to the nearest, ties to even, as the rasteriser stores a
    // colour; read back as a texel of eight bits reads.
    vec4 s = roundEven(sum * (1.0 / float(samples)) * 255.0) * (1.0 / 255.0);
    vec4 b = texture(backdropTexture, texCoords);
    float a = s.a * opacity;
    vec3 rgb = mix(b.rgb, s.rgb, a);
    float alpha = b.a + a - b.a * a;
    fragColor = vec4(rgb, alpha);
}
