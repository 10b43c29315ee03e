#version 330 core
in vec4 colour;
out vec4 fragColor;

void main()
{
    if (colour.a < 0.001)
        discard;
    fragColor = colour;
}
