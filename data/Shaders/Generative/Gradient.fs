/*{
    "DESCRIPTION": "A gradient between two colours, turning slowly",
    "CREDIT": "Orvane",
    "ISFVSN": "2",
    "CATEGORIES": ["Generator"],
    "INPUTS": [
        {"NAME": "colorA", "LABEL": "Color A", "TYPE": "color", "DEFAULT": [0.05, 0.2, 0.9, 1.0]},
        {"NAME": "colorB", "LABEL": "Color B", "TYPE": "color", "DEFAULT": [0.95, 0.3, 0.1, 1.0]},
        {"NAME": "speed", "LABEL": "Speed", "TYPE": "float", "DEFAULT": 0.2, "MIN": 0.0, "MAX": 2.0}
    ]
}*/

void main()
{
    float angle = TIME * speed;
    vec2 p = isf_FragNormCoord - 0.5;
    float t = clamp(0.5 + dot(p, vec2(cos(angle), sin(angle))), 0.0, 1.0);
    gl_FragColor = mix(colorA, colorB, t);
}
