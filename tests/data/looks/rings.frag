#version 330 core
// A test structure: its bands in one "color".
uniform vec4 color;
out vec4 fragColor;

void main()
{
    fragColor = color;
}
