#version 330 core

layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 textureCoordinates;

uniform bool hFlip;
uniform bool vFlip;

out vec2 texCoords;

void main()
{
    vec2 t = textureCoordinates;
    if (hFlip)
        t.x = 1.0 - t.x;
    if (vFlip)
        t.y = 1.0 - t.y;
    texCoords = t;
    gl_Position = vec4(vertexPosition, 1.0, 1.0);
}
