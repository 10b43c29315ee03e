/*{
    "ISFVSN": "2",
    "DESCRIPTION": "The last pass is persistent: its target is the output",
    "PASSES": [
        {"TARGET": "step"},
        {"TARGET": "acc", "PERSISTENT": true}
    ]
}*/

void main()
{
    if (PASSINDEX == 0)
        gl_FragColor = vec4(0.25);
    else if (PASSINDEX == 1)
        gl_FragColor = IMG_THIS_PIXEL(acc) + IMG_THIS_PIXEL(step);
    else
        gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); // no such pass
}
