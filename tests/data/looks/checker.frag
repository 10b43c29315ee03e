#version 330 core
// A test look: squares of "cells" per unit alternate "color" and clear.
in vec2 place;
uniform vec4 color;
uniform float cells;
out vec4 fragColor;

void main()
{
    vec2 cell = floor((place + 1.0) * 0.5 * cells);
    fragColor = mod(cell.x + cell.y, 2.0) < 1.0 ? color : vec4(0.0);
}
