#version 330 core
// A test structure drawn in copies: copy "instanceID" is a band 0.1 wide
// laid 0.25 times its number inside the outline; the copies past strokes
// times waves are drawn out of sight.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in float vid;
layout(location = 2) in vec2 normal;
layout(location = 3) in float sinth;
uniform mat4 P;
uniform vec2 centroidPos;
uniform int vertCount;
uniform int instanceID;
uniform int strokes;
uniform int waves;

void main()
{
    vec2 inward = dot(normal, centroidPos - vertexPosition) > 0.0 ? normal : -normal;
    float inset = 0.25 * float(instanceID) + (int(vid) >= vertCount / 2 ? 0.1 : 0.0);
    vec2 v = vertexPosition + inward * inset / sinth;
    gl_Position = instanceID < max(strokes, 1) * max(waves, 1) ? P * vec4(v, 0.0, 1.0) : vec4(2.0, 2.0, 2.0, 1.0);
}
