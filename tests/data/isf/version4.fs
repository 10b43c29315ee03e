/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Uses a function that GLSL has from version 4.00 on"
}*/

void main()
{
    gl_FragColor = vec4(fma(0.25, 2.0, 0.0), 0.0, 0.0, 1.0);
}
