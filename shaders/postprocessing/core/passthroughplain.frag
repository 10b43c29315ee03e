#version 330 core

// The pass-through program's picture of a 2D texture, without its branch for
// rectangle textures: a software rasteriser pays for both sides of a branch,
// a second texture read for every pixel.

in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D processedImage;

void main()
{
    fragColor = texture(processedImage, texCoords);
}
