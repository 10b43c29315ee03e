/*{
    "DESCRIPTION": "Never leaves its loop",
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "limit", "TYPE": "float", "DEFAULT": 2.0, "MIN": 1.0, "MAX": 4.0}
    ]
}*/
void main()
{
    // The way out compares a value that stays in [0, 1) with an input the
    // compiler cannot know, so no turn leaves the loop: a software rasteriser
    // runs it to its own limit of turns, for every pixel.
    vec4 c = IMG_THIS_PIXEL(inputImage);
    float v = c.r + isf_FragNormCoord.x;
    while (true) {
        v = fract(v * 1.7 + 0.31);
        if (v > limit)
            break;
    }
    gl_FragColor = vec4(c.rgb * v, c.a);
}
