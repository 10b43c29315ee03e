#version 330 core
// Plain colour looks drawn together: each vertex carries its look's colour
// and the centre its look turns about, and lies where the look's own
// vertex stage puts it while the look does not turn.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 turnCentre;
layout(location = 2) in vec4 lookColour;
uniform mat4 P;
out vec4 colour;

void main()
{
    colour = lookColour;
    vec3 v = vec3(vertexPosition - turnCentre, 0.0);
    gl_Position = P * vec4(turnCentre + v.xy, 0.0, 1.0);
}
