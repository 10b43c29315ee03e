/*{
    "ISFVSN": "2",
    "INPUTS": [{"NAME": "spectrum", "TYPE": "audioFFT"}]
}*/

void main()
{
    gl_FragColor = IMG_THIS_PIXEL(spectrum);
}
