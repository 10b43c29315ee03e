#version 330 core
// An image laid on a warp grid: positions in canvas space, one texture
// coordinate per vertex, no rotation.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 textureCoordinates;
uniform mat4 P;
out vec2 uv;
void main()
{
    uv = textureCoordinates;
    gl_Position = P * vec4(vertexPosition, 0.0, 1.0);
}
