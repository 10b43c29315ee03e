#version 330 core
// Two sets of window-space stripes; a fragment shows where either has one.
in vec4 colour;
out vec4 fragColor;
uniform vec2 resolution;
uniform float time;
uniform float width1;
uniform float width2;
uniform float spacing1;
uniform float spacing2;
uniform float angle1;
uniform float angle2;
uniform float speed1;
uniform float speed2;
uniform float phaseOffset;
uniform float continuityOffset1;
uniform float continuityOffset2;

float stripe(vec2 uv, float aa, float width, float spacing, float angle, float speed, float offset)
{
    float y = -uv.x * sin(angle) + uv.y * cos(angle);
    float period = width + spacing;
    float r = y + time * speed * 0.001 * period;
    r = period * fract(r / period + offset + phaseOffset) - width;
    return smoothstep((width - aa) * 0.5, (width + aa) * 0.5, abs(r + (width - aa) * 0.5));
}

void main()
{
    vec2 uv = (2.0 * gl_FragCoord.xy - resolution) / resolution.y;
    float aa = 6.0 / resolution.y;
    if (width1 < 0.001 || width2 < 0.001) {
        fragColor = vec4(colour.rgb, 0.0);
        return;
    }
    if (spacing1 < aa || spacing2 < aa) {
        fragColor = colour;
        return;
    }
    float c1 = stripe(uv, aa, width1, spacing1, angle1, speed1, continuityOffset1);
    float c2 = stripe(uv, aa, width2, spacing2, angle2, speed2, continuityOffset2);
    float alpha = colour.a * (1.0 - min(c1, c2));
    if (alpha < 0.001)
        discard;
    fragColor = vec4(colour.rgb, alpha);
}
