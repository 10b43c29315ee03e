#version 330 core
// An output's warp grid in normalised device coordinates: turned by the
// output's rotation (a positive angle turns clockwise on screen), optionally
// flipped, sampling the drawn part of the rendered image.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 textureCoordinates;
uniform float rotationAngleRad;
uniform bool flipY;
// (left, bottom, right, top) of the drawn area, origin at the bottom left.
uniform vec4 drawnArea;
out vec2 texCoords;
out vec2 localCoords;

void main()
{
    float c = cos(rotationAngleRad);
    float s = sin(rotationAngleRad);
    vec2 p = vec2(vertexPosition.x * c + vertexPosition.y * s, -vertexPosition.x * s + vertexPosition.y * c);
    if (flipY)
        p.y = -p.y;
    gl_Position = vec4(p, 1.0, 1.0);
    texCoords = mix(drawnArea.xy, drawnArea.zw, textureCoordinates);
    localCoords = textureCoordinates;
}
