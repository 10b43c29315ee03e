#version 330 core
in float swipeCoord;
in vec4 colour;
out vec4 fragColor;
uniform float fillPercentage;
uniform float swipeSmooth;

void main()
{
    float alpha = colour.a * smoothstep(1.0 - fillPercentage, 1.0 - fillPercentage + swipeSmooth, swipeCoord);
    if (alpha < 0.001)
        discard;
    fragColor = vec4(colour.rgb, alpha);
}
