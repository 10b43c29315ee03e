#version 330 core
// A test structure: the shape's outline drawn as a band "thickness" wide
// inside the shape: the ring band's outer ring moves along the normals
// towards the centroid.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in float vid;
layout(location = 2) in vec2 normal;
layout(location = 3) in float sinth;
uniform mat4 P;
uniform vec2 centroidPos;
uniform int vertCount;
uniform float thickness;

void main()
{
    vec2 v = vertexPosition;
    vec2 inward = dot(normal, centroidPos - vertexPosition) > 0.0 ? normal : -normal;
    if (int(vid) >= vertCount / 2)
        v += inward * thickness / sinth;
    gl_Position = P * vec4(v, 0.0, 1.0);
}
