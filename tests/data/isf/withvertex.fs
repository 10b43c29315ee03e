/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Reads what its own vertex shader passes on"
}*/

in vec2 flipped;

void main()
{
    gl_FragColor = vec4(flipped, 0.0, 1.0);
}
