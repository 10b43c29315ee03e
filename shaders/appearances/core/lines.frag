#version 330 core
// The fade along the stroke: linePos^k from the head, or (1 - linePos)^-k
// for a negative fade.
in vec4 colour;
in float linePos;
out vec4 fragColor;
uniform float linesFade;

void main()
{
    float f = linesFade + 0.00001;
    float k = sign(f) * f * f;
    float p = clamp(linePos, 0.0, 1.0);
    float fade = f > 0.0 ? pow(p, k) : pow(1.0 - p, -k);
    // The stretches between dashes add nothing over what lies beneath.
    if (fade * colour.a < 0.001)
        discard;
    fragColor = vec4(colour.rgb, fade * colour.a);
}
