#version 330 core
// A test look: the shape's fill mesh, passed on in frame coordinates.
layout(location = 0) in vec2 vertexPosition;
uniform mat4 P;
out vec2 place;

void main()
{
    place = vertexPosition;
    gl_Position = P * vec4(vertexPosition, 0.0, 1.0);
}
