#version 330 core
// Stripes in window space moving across by time x speed; "phaseOffset"
// carries the continuity of speed changes.
in vec4 colour;
out vec4 fragColor;
uniform vec2 resolution;
uniform float time;
uniform float width;
uniform float spacing;
uniform float angle;
uniform float speed;
uniform float phaseOffset;

void main()
{
    vec2 uv = (2.0 * gl_FragCoord.xy - resolution) / resolution.y;
    float aa = 6.0 / resolution.y;
    if (width < 0.001) {
        fragColor = vec4(colour.rgb, 0.0);
        return;
    }
    if (spacing < aa) {
        fragColor = colour;
        return;
    }
    float y = -uv.x * sin(angle) + uv.y * cos(angle);
    float period = width + spacing;
    float r = y + time * speed * 0.001 * period;
    r = period * fract(r / period + phaseOffset) - width;
    float c = smoothstep((width - aa) * 0.5, (width + aa) * 0.5, abs(r + (width - aa) * 0.5));
    float alpha = colour.a * (1.0 - c);
    if (alpha < 0.001)
        discard;
    fragColor = vec4(colour.rgb, alpha);
}
