/*{
    "ISFVSN": "2",
    "DESCRIPTION": "Names a variable with a word later GLSL versions keep for themselves"
}*/

void main()
{
    vec4 sample = vec4(0.25, 0.5, 0.75, 1.0);
    gl_FragColor = sample;
}
