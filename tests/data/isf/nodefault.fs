/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Inputs without DEFAULT start at the format's defaults",
    "INPUTS": [
        {"NAME": "amount", "TYPE": "float", "MIN": 0.0, "MAX": 1.0},
        {"NAME": "invert", "TYPE": "bool"},
        {"NAME": "steps", "TYPE": "long", "VALUES": [3, 5, 8], "LABELS": ["Three", "Five", "Eight"]},
        {"NAME": "shade", "TYPE": "color"},
        {"NAME": "where", "TYPE": "point2D"}
    ]
}*/

void main()
{
    gl_FragColor = vec4(amount + shade.r + where.x, invert ? 1.0 : 0.0, float(steps) / 10.0, 1.0);
}
