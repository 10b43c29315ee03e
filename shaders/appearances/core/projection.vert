#version 330 core
// An output's warp grid in normalised device coordinates: turned by the
// output's rotation (a positive angle turns clockwise on screen), optionally
// flipped, sampling the drawn part of the rendered image.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 textureCoordinates;
uniform float rotationAngleRad;
uniform bool flipY;
// (left, bottom, right, top) of the drawn area, origin at the bottom left.
uniform vec4 drawnArea;
// The soft edges, as projection.frag takes them.
uniform vec4 overlappingRatio;
uniform bvec4 edgeBlendingDirectionEnabled;
uniform vec4 edgeBlendingCurve;
uniform float gammaCorrection;
out vec2 texCoords;
out vec2 localCoords;
// The soft-edge fade at this vertex, for the pieces of the grid cut so
// finely across their band that it may be interpolated between vertices.
out float vertexFade;

float edgeFade(vec2 q)
{
    vec4 x = vec4(q.y, q.x, 1.0 - q.y, 1.0 - q.x);
    vec4 t = clamp(x / max(overlappingRatio, vec4(1e-30)), 0.0, 1.0);
    vec4 a = 0.5 * pow(2.0 * min(t, 1.0 - t), edgeBlendingCurve);
    vec4 s = mix(a, 1.0 - a, step(0.5, t));
    // A side without a band leaves its edge too at 1: the vertices on it
    // stand for the pixels next to it.
    s = mix(vec4(1.0), s, vec4(edgeBlendingDirectionEnabled) * vec4(greaterThan(overlappingRatio, vec4(0.0))));
    return pow(min(min(s.x, s.y), min(s.z, s.w)), 1.0 / gammaCorrection);
}

void main()
{
    float c = cos(rotationAngleRad);
    float s = sin(rotationAngleRad);
    vec2 p = vec2(vertexPosition.x * c + vertexPosition.y * s, -vertexPosition.x * s + vertexPosition.y * c);
    if (flipY)
        p.y = -p.y;
    gl_Position = vec4(p, 1.0, 1.0);
    texCoords = mix(drawnArea.xy, drawnArea.zw, textureCoordinates);
    localCoords = textureCoordinates;
    vertexFade = edgeFade(textureCoordinates);
}
