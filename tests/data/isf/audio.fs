/*{
    "ISFVSN": "2",
    "INPUTS": [{"NAME": "sound", "TYPE": "audio"}]
}*/

void main()
{
    gl_FragColor = IMG_THIS_PIXEL(sound);
}
