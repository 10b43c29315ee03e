#version 330 core
// Cells counted row by row; the fill covers the first fillPercentage of
// them, with a soft front, a soft top edge per row and a shade inside rows.
in vec2 stairsCoords;
in vec4 colour;
out vec4 fragColor;
uniform vec2 resolution;
uniform float stairsStepsNumber;
uniform float stairsSmooth;
uniform float fillPercentage;

void main()
{
    float n = stairsStepsNumber;
    float row = fract(stairsCoords.y * n);
    float stair = stairsCoords.x * n + floor(stairsCoords.y * n) * n;
    float area = fillPercentage * n * n;
    float aa = 35.0 / resolution.y;
    float upper = abs(stair + n * 0.5 - area) < n * 0.5 ? 1.0 : 0.0;
    float a = smoothstep(-area - aa, -area + aa, -stair);
    a *= 1.0 - 0.5 * (stairsSmooth + upper) * smoothstep(1.0 - aa, 1.0, row);
    a *= mix(1.0, 0.5 * row + 0.5, stairsSmooth);
    float alpha = colour.a * a;
    if (alpha < 0.001)
        discard;
    fragColor = vec4(colour.rgb, alpha);
}
