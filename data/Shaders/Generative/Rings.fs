/*{
    "DESCRIPTION": "Concentric rings moving out from a centre",
    "CREDIT": "Orvane",
    "ISFVSN": "2",
    "CATEGORIES": ["Generator"],
    "INPUTS": [
        {"NAME": "center", "LABEL": "Center", "TYPE": "point2D", "DEFAULT": [0.5, 0.5], "MIN": [0.0, 0.0], "MAX": [1.0, 1.0]},
        {"NAME": "count", "LABEL": "Rings", "TYPE": "float", "DEFAULT": 12.0, "MIN": 1.0, "MAX": 40.0},
        {"NAME": "inverted", "LABEL": "Invert", "TYPE": "bool", "DEFAULT": false}
    ]
}*/

void main()
{
    vec2 p = isf_FragNormCoord - center;
    p.x *= RENDERSIZE.x / RENDERSIZE.y;
    float v = 0.5 + 0.5 * sin(length(p) * count * 6.2831853 - TIME * 3.0);
    if (inverted)
        v = 1.0 - v;
    gl_FragColor = vec4(vec3(v), 1.0);
}
