/*{
    "ISFVSN": "2",
    "DESCRIPTION": "A half-size target, a persistent accumulator, the output reading both",
    "INPUTS": [{"NAME": "level", "TYPE": "float", "DEFAULT": 1.0}],
    "PASSES": [
        {"TARGET": "halfSize", "WIDTH": "$WIDTH/2", "HEIGHT": "floor($HEIGHT/2)"},
        {"TARGET": "acc", "PERSISTENT": true},
        {}
    ]
}*/

void main()
{
    if (PASSINDEX == 0)
        gl_FragColor = vec4(RENDERSIZE / 16.0, 0.0, 1.0);
    else if (PASSINDEX == 1)
        gl_FragColor = IMG_THIS_PIXEL(acc) + vec4(0.0, 0.0, 0.25, 0.25);
    else
        gl_FragColor = vec4(IMG_THIS_PIXEL(halfSize).rg * level, IMG_THIS_PIXEL(acc).b, 1.0);
}
