/*{
    "ISFVSN": "2",
    "DESCRIPTION": "A pass asking for a floating-point target",
    "PASSES": [
        {"TARGET": "fine", "FLOAT": true},
        {}
    ]
}*/

void main()
{
    if (PASSINDEX == 0)
        gl_FragColor = vec4(0.5, 0.25, 0.75, 1.0);
    else
        gl_FragColor = IMG_THIS_PIXEL(fine);
}
