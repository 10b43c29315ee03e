#version 330 core
// The output's image, faded on its soft edges.
in vec2 texCoords;
in vec2 localCoords;
uniform sampler2D processedImage;
out vec4 fragColor;

// The soft edges, each side packed (bottom, left, top, right): a side's
// ramp rises from its edge over its overlapping ratio, S-shaped by its
// curve exponent; a pixel takes the smallest of the four, raised to the
// inverse of the gamma correction. The blitter draws the part of the grid
// that lies outside every band with the fade turned off.
uniform bool edgeBlendingEnabled;
uniform vec4 overlappingRatio;
uniform bvec4 edgeBlendingDirectionEnabled;
uniform vec4 edgeBlendingCurve;
uniform float gammaCorrection;

float edgeFade()
{
    // How far the pixel lies from each edge, in fractions of the output.
    vec4 x = vec4(localCoords.y, localCoords.x, 1.0 - localCoords.y, 1.0 - localCoords.x);
    // 0 on the edge and beyond it, 1 from the ratio on (a ratio of 0 too).
    vec4 t = clamp(x / max(overlappingRatio, vec4(1e-30)), 0.0, 1.0);
    vec4 a = 0.5 * pow(2.0 * min(t, 1.0 - t), edgeBlendingCurve);
    vec4 s = mix(a, 1.0 - a, step(0.5, t));
    s = mix(vec4(1.0), s, vec4(edgeBlendingDirectionEnabled));
    return pow(min(min(s.x, s.y), min(s.z, s.w)), 1.0 / gammaCorrection);
}

void main()
{
    vec4 texel = texture(processedImage, texCoords);
    if (edgeBlendingEnabled)
        texel.rgb *= edgeFade();
    fragColor = texel;
}
