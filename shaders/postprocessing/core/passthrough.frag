#version 330 core

in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D processedImage;
uniform sampler2DRect processedImageRect;
uniform bool rectangle;
uniform vec2 resolution;

void main()
{
    if (rectangle)
        fragColor = texture(processedImageRect, texCoords * resolution);
    else
        fragColor = texture(processedImage, texCoords);
}
