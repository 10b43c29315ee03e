/*{
    "ISFVSN": "2",
    "DESCRIPTION": "The normalised coordinate and the render size"
}*/

void main()
{
    gl_FragColor = vec4(isf_FragNormCoord, RENDERSIZE.x / 16.0, RENDERSIZE.y / 32.0);
}
