#version 330 core
// Shape vertices in canvas space, optionally turned about the rotation centre.
layout(location = 0) in vec2 position;
uniform mat4 P;
uniform bool doRotation;
uniform float rotation;
uniform vec2 customCenter;
void main()
{
    vec2 p = position;
    if (doRotation) {
        float c = cos(rotation);
        float s = sin(rotation);
        vec2 d = p - customCenter;
        p = customCenter + vec2(c * d.x - s * d.y, s * d.x + c * d.y);
    }
    gl_Position = P * vec4(p, 0.0, 1.0);
}
