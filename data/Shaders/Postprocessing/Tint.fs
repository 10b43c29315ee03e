/*{
    "DESCRIPTION": "Tints the image with a colour, keeping its brightness",
    "CREDIT": "Orvane",
    "ISFVSN": "2",
    "CATEGORIES": ["Color Effect"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "tint", "LABEL": "Tint", "TYPE": "color", "DEFAULT": [1.0, 0.6, 0.2, 1.0]},
        {"NAME": "mode", "LABEL": "Mode", "TYPE": "long", "VALUES": [0, 1], "LABELS": ["Multiply", "Screen"], "DEFAULT": 0},
        {"NAME": "strength", "LABEL": "Strength", "TYPE": "float", "DEFAULT": 0.7, "MIN": 0.0, "MAX": 1.0}
    ]
}*/

void main()
{
    vec4 c = IMG_THIS_PIXEL(inputImage);
    vec3 tinted = mode == 0 ? c.rgb * tint.rgb : vec3(1.0) - (vec3(1.0) - c.rgb) * (vec3(1.0) - tint.rgb);
    gl_FragColor = vec4(mix(c.rgb, tinted, strength), c.a);
}
