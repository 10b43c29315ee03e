/* A Shadertoy shader: a plain comment, mainImage and the i-names. */

const float iTime = 0.0;
vec3 iResolution = vec3(1.0);

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    fragColor = vec4(fragCoord / iResolution.xy, iTime, 1.0);
}
