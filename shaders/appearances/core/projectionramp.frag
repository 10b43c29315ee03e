#version 330 core
// The output's image where one soft edge alone reaches, on the pieces of the
// grid cut across the band finely enough that the fade computed at their
// vertices, interpolated, stays within a fraction of a level of the fade at
// each pixel: one fetch and one product a pixel.
in vec2 texCoords;
in float vertexFade;
uniform sampler2D processedImage;
out vec4 fragColor;

void main()
{
    vec4 texel = texture(processedImage, texCoords);
    fragColor = vec4(texel.rgb * vertexFade, texel.a);
}
