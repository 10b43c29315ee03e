#version 330 core
// The output's image where a soft edge reaches: the fade is the smaller of
// the two cubics the piece carries, one along u and one along v, each
// within a fraction of a level of the formula (projection.frag) over the
// piece. One fetch and a few products a pixel.
in vec2 texCoords;
in vec2 segmentPosition;
flat in vec4 cubicAcross;
flat in vec4 cubicDown;
uniform sampler2D processedImage;
out vec4 fragColor;

float cubic(vec4 c, float s)
{
    return c.x + s * (c.y + s * (c.z + s * c.w));
}

void main()
{
    vec4 texel = texture(processedImage, texCoords);
    float fade = clamp(min(cubic(cubicAcross, segmentPosition.x), cubic(cubicDown, segmentPosition.y)), 0.0, 1.0);
    fragColor = vec4(texel.rgb * fade, texel.a);
}
