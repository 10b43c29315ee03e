#version 330 core
// An output's warp grid where a soft edge reaches, as projection.vert
// places it, each piece carrying the fade along u and along v as a cubic
// between the lines the mesh cut it along (projectionmesh.h).
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 textureCoordinates;
layout(location = 2) in vec4 fadeAcross;
layout(location = 3) in vec4 fadeDown;
// Where the piece's segment of u starts and the inverse of its width, then
// the same for v.
layout(location = 4) in vec4 fadeSpan;
uniform float rotationAngleRad;
uniform bool flipY;
// (left, bottom, right, top) of the drawn area, origin at the bottom left.
uniform vec4 drawnArea;
out vec2 texCoords;
// How far on the pixel lies in its segment of u and of v (0..1).
out vec2 segmentPosition;
flat out vec4 cubicAcross;
flat out vec4 cubicDown;

void main()
{
    float c = cos(rotationAngleRad);
    float s = sin(rotationAngleRad);
    vec2 p = vec2(vertexPosition.x * c + vertexPosition.y * s, -vertexPosition.x * s + vertexPosition.y * c);
    if (flipY)
        p.y = -p.y;
    gl_Position = vec4(p, 1.0, 1.0);
    texCoords = mix(drawnArea.xy, drawnArea.zw, textureCoordinates);
    segmentPosition = (textureCoordinates - fadeSpan.xz) * fadeSpan.yw;
    cubicAcross = fadeAcross;
    cubicDown = fadeDown;
}
