#version 330 core
// The output's image where no soft edge reaches: the image alone. A program
// of its own rather than a branch of projection.frag, since a software
// rasteriser pays for both sides of a branch.
in vec2 texCoords;
uniform sampler2D processedImage;
out vec4 fragColor;

void main()
{
    fragColor = texture(processedImage, texCoords);
}
