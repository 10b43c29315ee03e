/*{
    "DESCRIPTION": "The first version of the format: persistent buffers listed apart, vv_ names, varying",
    "PERSISTENT_BUFFERS": ["acc"],
    "PASSES": [
        {"TARGET": "acc"},
        {}
    ]
}*/

varying vec2 shifted;

void main()
{
    if (PASSINDEX == 0)
        gl_FragColor = texture2D(acc, vv_FragNormCoord) + vec4(0.25);
    else
        gl_FragColor = vec4(texture2D(acc, vv_FragNormCoord).r, shifted, 1.0);
}
