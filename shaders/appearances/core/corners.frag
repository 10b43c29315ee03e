#version 330 core
in vec4 colour;
out vec4 fragColor;
uniform float cornersSmooth;

void main()
{
    fragColor = vec4(colour.rgb, colour.a + cornersSmooth * 0.00001);
}
