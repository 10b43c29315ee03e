#version 330 core
// The output's image, faded on its soft edges.
in vec2 texCoords;
in vec2 localCoords;
uniform bool edgeBlendingEnabled;
// The soft edges as two ramps, gamma applied: one across the output's
// width (its left and right edges), one across its height (bottom and
// top), a texel per output pixel. The fade of a pixel is the smaller of
// the two.
uniform sampler2D edgeBlendingRampU;
uniform sampler2D edgeBlendingRampV;
uniform sampler2D processedImage;
out vec4 fragColor;

float edgeFade()
{
    return min(texture(edgeBlendingRampU, vec2(localCoords.x, 0.5)).r,
               texture(edgeBlendingRampV, vec2(localCoords.y, 0.5)).r);
}

void main()
{
    vec4 texel = texture(processedImage, texCoords);
    if (edgeBlendingEnabled)
        texel.rgb *= edgeFade();
    fragColor = texel;
}
