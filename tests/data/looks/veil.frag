#version 330 core
// A test look: the whole face in "color", dimmed by "mainOpacity".
in vec2 place;
uniform vec4 color;
uniform float mainOpacity;
out vec4 fragColor;

void main()
{
    fragColor = color * mainOpacity;
}
