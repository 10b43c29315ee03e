/*{
    "ISFVSN": "2",
    "IMPORTED": {"picture": {"PATH": "nowhere.png"}}
}*/

void main()
{
    gl_FragColor = IMG_NORM_PIXEL(picture, isf_FragNormCoord);
}
