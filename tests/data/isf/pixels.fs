/*{
    "ISFVSN": "2",
    "DESCRIPTION": "The image functions over a 4 x 2 image: red green blue white above, black yellow cyan magenta below",
    "IMPORTED": {"picture": {"PATH": "quad.png"}}
}*/

void main()
{
    gl_FragColor = vec4(IMG_NORM_PIXEL(picture, vec2(0.125, 0.75)).r,
                        IMG_PIXEL(picture, vec2(2.5, 0.5)).g * IMG_PIXEL(picture, vec2(3.5, 1.5)).b,
                        IMG_SIZE(picture).x / 8.0,
                        IMG_SIZE(picture).y / 8.0);
}
