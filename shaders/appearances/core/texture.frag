#version 330 core
in vec2 uv;
uniform sampler2D processedImage;
uniform bool allowedToDiscardIfTransparent;
out vec4 fragColor;
void main()
{
    vec4 texel = texture(processedImage, uv);
    if (allowedToDiscardIfTransparent && texel.a < 0.001)
        discard;
    fragColor = texel;
}
