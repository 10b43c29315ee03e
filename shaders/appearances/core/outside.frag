#version 330 core
in vec4 colour;
in vec2 smoothCoord;
out vec4 fragColor;
uniform float outsideSmooth;

void main()
{
    fragColor = vec4(colour.rgb, colour.a * pow(smoothCoord.x, outsideSmooth));
}
