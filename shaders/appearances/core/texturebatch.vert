#version 330 core
// Texture looks drawn together: the texture look's vertex stage, with each
// look's place in its layer as the depth.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 textureCoordinates;
layout(location = 2) in float lookDepth;
uniform mat4 P;
out vec2 uv;
void main()
{
    uv = textureCoordinates;
    vec4 p = P * vec4(vertexPosition, 0.0, 1.0);
    gl_Position = vec4(p.xy, (2.0 * lookDepth - 1.0) * p.w, p.w);
}
