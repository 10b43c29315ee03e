/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Target sizes from min, max and an input's value",
    "INPUTS": [
        {"NAME": "divider", "TYPE": "float", "MIN": 1.0, "MAX": 8.0, "DEFAULT": 2.0}
    ],
    "PASSES": [
        {"TARGET": "small", "WIDTH": "max($WIDTH/$divider, 1)", "HEIGHT": "min($HEIGHT, 2)"},
        {}
    ]
}*/

void main()
{
    if (PASSINDEX == 0)
        gl_FragColor = vec4(RENDERSIZE / 16.0, 0.0, 1.0);
    else
        gl_FragColor = IMG_THIS_PIXEL(small);
}
