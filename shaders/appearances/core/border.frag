#version 330 core
in float visibility;
out vec4 fragColor;
uniform vec4 borderColor;

void main()
{
    fragColor = visibility < 0.0000001 ? vec4(0.0) : borderColor;
}
