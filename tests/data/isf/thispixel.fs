/*{
    "ISFVSN": "2",
    "DESCRIPTION": "The picture stretched over the output",
    "IMPORTED": {"picture": {"PATH": "quad.png"}}
}*/

void main()
{
    gl_FragColor = isf_FragNormCoord.x < 0.5 ? IMG_THIS_PIXEL(picture) : IMG_THIS_NORM_PIXEL(picture);
}
