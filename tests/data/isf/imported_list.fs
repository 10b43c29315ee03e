/*{
    "ISFVSN": "2",
    "DESCRIPTION": "An image imported from beside the shader, as a list",
    "IMPORTED": [{"NAME": "picture", "PATH": "./quad.png"}]
}*/

void main()
{
    gl_FragColor = IMG_NORM_PIXEL(picture, vec2(0.125, 0.75));
}
