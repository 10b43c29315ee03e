/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Each input in one channel of the output",
    "CREDIT": "Orvane tests",
    "CATEGORIES": ["Test"],
    "INPUTS": [
        {"NAME": "flash", "TYPE": "event"},
        {"NAME": "on", "TYPE": "bool", "DEFAULT": true},
        {"NAME": "mode", "TYPE": "long", "VALUES": [0, 1, 2], "LABELS": ["Zero", "One", "Two"], "DEFAULT": 1},
        {"NAME": "level", "TYPE": "float", "MIN": 0.0, "MAX": 1.0, "DEFAULT": 0.5},
        {"NAME": "spot", "TYPE": "point2D", "DEFAULT": [0.25, 0.75]},
        {"NAME": "tint", "TYPE": "color", "DEFAULT": [1.0, 0.5, 0.0, 1.0]}
    ]
}*/

void main()
{
    gl_FragColor = vec4(on ? level : 0.0, float(mode) / 4.0, spot.x * tint.g, flash ? 1.0 : 0.5);
}
