#version 330 core

// Lays one layer (source) over what lies below it (backdrop) with the normal
// blend mode and no edge correction: the arithmetic of compose.frag for that
// case alone. A software rasteriser runs every branch of a shader for every
// pixel, so the other modes' arithmetic would be paid here too.

in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D processedImage;
uniform sampler2D backdropTexture;
uniform float opacity;

void main()
{
    vec4 s = texture(processedImage, texCoords);
    vec4 b = texture(backdropTexture, texCoords);
    float a = s.a * opacity;
    vec3 rgb = mix(b.rgb, s.rgb, a);
    float alpha = b.a + a - b.a * a;
    fragColor = vec4(rgb, alpha);
}
